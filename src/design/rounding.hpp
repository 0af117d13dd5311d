#pragma once

#include <cmath>

namespace velmora {

// `value` on the nearest multiple of 1 / `steps_per_unit`, halves away from zero: the one
// rounding of every stored altitude, corner, position and origin.
inline double round_to_step(double value, double steps_per_unit) {
    return std::round(value * steps_per_unit) / steps_per_unit;
}

inline double round_to_tenth(double value) { return round_to_step(value, 10.0); }
inline double round_to_thousandth(double value) { return round_to_step(value, 1000.0); }

}  // namespace velmora
