#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/rolling_stock.hpp"

namespace velmora {

// Usable (start, end) abscissae of a path on a placed track: the port offsets trimmed off both
// ends of its length (a flexible track's own laid length, else the catalogue length). Nothing when
// the track or the path is unknown.
std::optional<std::pair<double, double>> path_extent(const Infrastructure& infra, TrackID track, PathID path);

// Measured length per drawn length of a path on a placed track; 1.0 unless the track has a
// positive real length and the path a usable extent.
double real_length_factor(const Infrastructure& infra, TrackID track, PathID path);

// Makes the active path of one placed track agree with the states of its actuators, and publishes
// the track when its active path changed.
void sync_active_path(Infrastructure& infra, TrackID track);

// The same for every placed track; the actuators are gathered per track once, so this stays
// linear in the size of the layout.
void sync_all_active_paths(Infrastructure& infra);

// Stores a new state text on an actuator, publishes the actuator and re-derives the active path of
// its track. The step runs even when the text equals the old state.
void set_actuator_state(Infrastructure& infra, ActuatorID actuator, std::string state);

// The name of a train (or "#" and its id when it has none) that stands on the actuator's track on
// a path needing another state of that actuator than `requested`; nothing when switching is safe.
std::optional<std::string> train_blocking_actuator(const Infrastructure& infra, const EntityManager<Train>& trains,
                                                   ActuatorID actuator, std::string_view requested);

}  // namespace velmora
