#pragma once

#include "project/infrastructure.hpp"

namespace velmora {

// Rebuilds the sensor address index and each sensor's track segments.
void assign_sensors(Infrastructure& infra);

// Rebuilds the point-mode records of the blocks and the roles of their sensors.
void compute_blocks(Infrastructure& infra);

// Rebuilds the map from each track to its block and publishes it as "infra.trackToBlock".
void rebuild_track_to_block(Infrastructure& infra);

}  // namespace velmora
