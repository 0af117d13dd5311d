#pragma once

// Port altitudes of placed tracks: each port of a track carries its own altitude in mm, kept in a
// sparse map (a port without an entry stands at 0).

#include <expected>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/infrastructure.hpp"

namespace velmora {

// Rounds to 1/1000 mm and stores the result; an exact 0 removes the port's entry. Nothing happens
// for an unknown track, or for a value that is not finite (the model never holds one). The port
// is not checked against the piece.
void set_port_altitude(Infrastructure& infra, TrackID track, PortID port, double altitude);

// The piece's ports in its own order; empty when the track or its piece is unknown.
std::vector<PortID> track_ports(const Infrastructure& infra, TrackID track);

// Length in mm of a path as a ramp measures it: the real-length factor times the usable extent,
// never below 0; 0 when the extent is unknown.
double ramp_path_length(const Infrastructure& infra, TrackID track, PathID path);

// The first path of the piece (in its own order) joining `a` and `b` in either direction, with its
// ramp length; nothing when the track, its piece or such a path is unknown.
std::optional<std::pair<PathID, double>> path_between_ports(const Infrastructure& infra, TrackID track, PortID a,
                                                            PortID b);

// The track's ports, in the piece's order, whose link leads to another track of `tracks`.
std::vector<PortID> ports_linked_within(const Infrastructure& infra, TrackID track, const std::set<TrackID>& tracks);

// The altitude of the port the given one is linked to, or of the port itself when it is free:
// what a ramp ending there has to meet.
double outer_port_altitude(const Infrastructure& infra, PortID port, TrackID track);

// The members of the set in its own (ascending) order.
std::vector<TrackID> collect_id_set(std::set<TrackID> ids);

// Puts every port of every listed track at `altitude`, after checking that every id names a
// placed track ("Track not found: N" for the first that does not, before any change). The
// distinct tracks are then published, ascending, in one notification. An empty list does nothing.
std::expected<void, std::string> set_tracks_altitude(Infrastructure& infra, const std::vector<TrackID>& tracks,
                                                     double altitude);

// Publishes one track as changed; nothing when it does not exist.
void changed_tracks(const Infrastructure& infra, TrackID track);

// Publishes the tracks of `ids` that exist, in the given order, in one notification.
void publish_tracks(const Infrastructure& infra, const std::vector<TrackID>& ids);

// "Track not found: N".
std::string track_not_found_error(TrackID track);

}  // namespace velmora
