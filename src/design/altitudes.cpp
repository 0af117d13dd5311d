/*
 * Sets port altitudes on placed tracks, supplies the measurements a ramp needs, and announces
 * changed tracks. Writing and announcing are separate: set_port_altitude changes the model
 * silently, and the caller publishes afterwards, as set_tracks_altitude does with a single
 * notification for its whole list. Queries on unknown tracks or pieces give empty or zero results
 * instead of failing.
 */
#include "design/altitudes.hpp"

#include <algorithm>
#include <cmath>

#include "design/rounding.hpp"
#include "model/network_types.hpp"
#include "network/geometry_queries.hpp"
#include "network/tracks.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/track_values.hpp"

namespace velmora {

void set_port_altitude(Infrastructure& infra, TrackID track_id, PortID port, double altitude) {
    TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr || !std::isfinite(altitude)) return;
    const double rounded = round_to_thousandth(altitude);
    // Tested after rounding, so 0.0004 becomes 0 and removes the entry. This keeps zero from being
    // stored explicitly, and a negative zero compares equal too.
    if (rounded == 0.0) {
        track->port_altitudes.erase(port);
    } else {
        insert_port_value(track->port_altitudes, port, rounded);
    }
}

std::vector<PortID> track_ports(const Infrastructure& infra, TrackID track_id) {
    const TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return {};
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    // A track whose piece is not in the catalogue has no known ports, so set_tracks_altitude
    // leaves its altitudes alone.
    if (definition == nullptr) return {};
    return definition->ports;
}

double ramp_path_length(const Infrastructure& infra, TrackID track, PathID path) {
    const auto extent = path_extent(infra, track, path);
    if (!extent) return 0.0;
    // An extent from 10 to 210 with a factor of 1 gives 200; one whose end lies before its start
    // counts as 0.
    return real_length_factor(infra, track, path) * std::max(0.0, extent->second - extent->first);
}

std::optional<std::pair<PathID, double>> path_between_ports(const Infrastructure& infra, TrackID track_id, PortID a,
                                                            PortID b) {
    const TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return std::nullopt;
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return std::nullopt;
    for (PathID id : definition->paths) {
        const TrackPath* path = find_path(infra.catalogue, id);
        if (path == nullptr) continue;
        const bool joins = (path->from_port == a && path->to_port == b) || (path->from_port == b && path->to_port == a);
        if (!joins) continue;
        // Separates an unknown extent from a real length of 0, which ramp_path_length alone would
        // both report as 0. The first joining path decides; later ones are not tried.
        if (!path_extent(infra, track_id, id)) return std::nullopt;
        return std::pair{id, ramp_path_length(infra, track_id, id)};
    }
    return std::nullopt;
}

std::vector<PortID> ports_linked_within(const Infrastructure& infra, TrackID track, const std::set<TrackID>& tracks) {
    std::vector<PortID> linked;
    for (PortID port : track_ports(infra, track)) {
        auto it = infra.network.port_links.find(PortReference{track, port});
        if (it == infra.network.port_links.end()) continue;
        const TrackID other = it->second.track;
        // A link from the track back to itself does not count, even when the track is in the set.
        if (other != track && tracks.contains(other)) linked.push_back(port);
    }
    return linked;
}

// Takes the port before the track, the reverse of set_port_altitude.
double outer_port_altitude(const Infrastructure& infra, PortID port, TrackID track) {
    auto it = infra.network.port_links.find(PortReference{track, port});
    if (it != infra.network.port_links.end()) return port_altitude(infra, it->second.track, it->second.port);
    return port_altitude(infra, track, port);
}

std::vector<TrackID> collect_id_set(std::set<TrackID> ids) { return {ids.begin(), ids.end()}; }

std::string track_not_found_error(TrackID track) { return "Track not found: " + decimal_text(track); }

std::expected<void, std::string> set_tracks_altitude(Infrastructure& infra, const std::vector<TrackID>& tracks,
                                                     double altitude) {
    if (tracks.empty()) return {};
    // A complete pass before the first write, so an unknown id late in the list cannot leave
    // earlier tracks already moved.
    for (TrackID id : tracks) {
        if (infra.tracks.find(id) == nullptr) return std::unexpected(track_not_found_error(id));
    }
    for (TrackID id : tracks) {
        for (PortID port : track_ports(infra, id)) set_port_altitude(infra, id, port, altitude);
    }
    // Passing through a set drops repeats: the list 7, 3, 7 is published as 3, 7.
    publish_tracks(infra, collect_id_set({tracks.begin(), tracks.end()}));
    return {};
}

void changed_tracks(const Infrastructure& infra, TrackID track) {
    // publish_tracks would still send a notification with an empty list, so an unknown track has
    // to stop here.
    if (infra.tracks.find(track) == nullptr) return;
    publish_tracks(infra, {track});
}

void publish_tracks(const Infrastructure& infra, const std::vector<TrackID>& ids) {
    // The notification receives copies of the tracks as they are now, so altitudes must be written
    // before this is called.
    std::vector<TrackInstance> updated;
    updated.reserve(ids.size());
    for (TrackID id : ids) {
        if (const TrackInstance* track = infra.tracks.find(id)) updated.push_back(*track);
    }
    infra.notify().tracks_changed(std::move(updated), {});
}

}  // namespace velmora
