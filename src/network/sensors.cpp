#include "network/sensors.hpp"

namespace velmora {

// Sensors, point-mode blocks and the track-to-block map are not derived yet. Until the sensor and
// occupancy module is in place these steps leave their tables and the listener untouched.
void assign_sensors(Infrastructure&) {}

void compute_blocks(Infrastructure&) {}

void rebuild_track_to_block(Infrastructure&) {}

}  // namespace velmora
