#pragma once

#include <optional>

#include "project/infrastructure_types.hpp"

namespace velmora {

struct Project;

// The way the train that reserved the sensor's block is heading through that block: +1 from the
// block's start end towards its end end, -1 the other way; nothing when the sensor has no block,
// the block no reserving train, the train no target speed, or its path is not in the block.
std::optional<double> travel_direction_hint(const Project& project, SensorID sensor);

// Moves every train that the now active sensor has just detected to the sensor: the trains that
// reserved the blocks the sensor bounds or lies in. A train already placed there by this sensor,
// moving the same way and not having travelled further than about twice its length since, stays.
// Each moved train is published, and the blocks it reserved and no longer covers are freed.
void relocate_detected_trains(Project& project, SensorID sensor);

}  // namespace velmora
