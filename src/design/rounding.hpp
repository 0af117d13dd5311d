#pragma once

#include <cmath>

namespace velmora {

// `value` on the nearest multiple of 1 / `steps_per_unit`, halves away from zero: the one
// rounding of every stored altitude, corner, position and origin. A value so large that scaling
// it overflows is already far coarser than the step and comes back as it is, never as an
// infinity.
inline double round_to_step(double value, double steps_per_unit) {
    const double scaled = value * steps_per_unit;
    if (!std::isfinite(scaled)) return value;
    return std::round(scaled) / steps_per_unit;
}

inline double round_to_tenth(double value) { return round_to_step(value, 10.0); }
inline double round_to_thousandth(double value) { return round_to_step(value, 1000.0); }

}  // namespace velmora
