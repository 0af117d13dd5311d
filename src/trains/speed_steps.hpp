#pragma once

#include <cstdint>

#include "model/rolling_stock.hpp"

namespace velmora {

// The highest step a decoder of this many speed steps can be given (step 0 is the stop).
std::uint8_t top_speed_step(std::uint16_t speed_steps);

// The decoder step for a speed in mm/s, either way: from the calibration table when there is one
// (interpolated between its points, the last point's step above them), else in proportion to
// the maximum speed. Below 0.1 mm/s the step is 0.
std::uint8_t locomotive_speed_to_step(const Locomotive& locomotive, double speed);

}  // namespace velmora
