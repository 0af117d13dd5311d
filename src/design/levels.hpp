#pragma once

// Levels: named altitudes on which tracks lie. A level's tracks are found again from the port
// altitudes each time, within the level tolerance.

#include <vector>

#include <nlohmann/json.hpp>

#include "design/ramps.hpp"
#include "model/project.hpp"

namespace velmora {

// Two altitudes match a level when they differ by at most this many mm.
inline constexpr double level_tolerance = 0.5;

// |a - b| <= 0.5; never true when either is not a number.
bool altitudes_match(double a, double b);

// {"next_id", "entities": {"ID": {"id", "name", "altitude"}}}.
nlohmann::json levels_value(const EntityManager<Level>& levels);
// Publishes the table as "infra.levels".
void level_serialize_entities(const Infrastructure& infra);

// The placed tracks with at least one port at the level's altitude, ascending; empty for an
// unknown level.
std::vector<TrackID> tracks_on_level(const Infrastructure& infra, LevelID level);

// Whether every two consecutive ports of the track match; a track with fewer than two ports, or
// an unknown one, is flat.
bool is_flat_track(const Infrastructure& infra, TrackID track);

// The ramp that leaves `track` through the path at `port`: up to a port at a level's altitude
// (at the ground when there are no levels), a dead end, a flat track (not included) or a track
// already walked. Changes nothing.
std::vector<RampSegment> follow_ramp(const Infrastructure& infra, PortID port, TrackID track);

// Moves the tracks standing at `from` to `to`, re-spreads the ramps that leave them (keeping each
// ramp's far end) and publishes the changed tracks in one notification.
void move_level(Infrastructure& infra, double from, double to);

// Moves the scenery objects not on the terrain that stand at `from` (points of outlines and lines
// one by one) to `to` rounded to 0.1, and publishes each moved object, ascending.
void move_scenery_with_level(Project& project, double from, double to);

}  // namespace velmora
