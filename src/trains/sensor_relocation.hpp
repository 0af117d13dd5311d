#pragma once

#include <optional>

#include "model/infrastructure_types.hpp"
#include "network/sensors.hpp"

namespace velmora {

struct Project;

// Moves every train that the now active sensor has just detected to the sensor: the trains that
// reserved the blocks the sensor bounds or lies in. A train already placed there by this sensor,
// moving the same way and not having travelled further than about twice its length since, stays.
// Each moved train is published, and the blocks it reserved and no longer covers are freed.
void relocate_detected_trains(Project& project, SensorID sensor);

}  // namespace velmora
