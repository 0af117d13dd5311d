/*
 * Turns a speed into a decoder step by one of two routes, a calibration table or a share of the
 * maximum speed. Both drop the sign first and cap the result at the decoder's top step.
 */
#include "trains/speed_steps.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <vector>

namespace velmora {
namespace {

constexpr double standstill_speed = 0.1;

std::uint8_t held_to_byte(double value) {
    // The negated test also sends a value that is not a number to 0; the cap keeps the cast within
    // range.
    if (!(value > 0.0)) return 0;
    return static_cast<std::uint8_t>(std::min(value, 255.0));
}

// Needs a table with at least one entry; it is a copy because it gets sorted.
double calibrated_step(std::vector<CalibrationEntry> table, double speed) {
    // A total order, so that a point that is not a number cannot break the sort.
    std::stable_sort(table.begin(), table.end(), [](const CalibrationEntry& a, const CalibrationEntry& b) {
        return std::strong_order(a.mm_s, b.mm_s) < 0;
    });
    auto next = std::find_if(table.begin(), table.end(), [&](const CalibrationEntry& e) { return e.mm_s >= speed; });
    if (next == table.end()) return table.back().dcc_step;
    // Below the first point the line runs from zero: with step 10 at 100 mm/s, 50 mm/s gives 5.
    if (next == table.begin()) return std::round(next->dcc_step * speed / next->mm_s);
    const CalibrationEntry& before = *std::prev(next);
    const double steps = static_cast<double>(next->dcc_step) - before.dcc_step;
    // Between step 10 at 100 mm/s and step 30 at 200, 150 mm/s gives 10 + 20 * 50 / 100 = 20.
    return std::round(before.dcc_step + steps * (speed - before.mm_s) / (next->mm_s - before.mm_s));
}

}  // namespace

std::uint8_t top_speed_step(std::uint16_t speed_steps) {
    switch (speed_steps) {
        case 0: return 0;
        case 14: return 14;
        case 28: return 28;
        case 128: return 126;
        default: return speed_steps > 255 ? 255 : static_cast<std::uint8_t>(speed_steps - 1);
    }
}

std::uint8_t locomotive_speed_to_step(const Locomotive& locomotive, double speed) {
    const double v = std::abs(speed);
    if (!(v >= standstill_speed)) return 0;
    const std::uint8_t top = top_speed_step(locomotive.speed_steps);
    if (!locomotive.calibration_table.empty()) {
        return std::min(held_to_byte(calibrated_step(locomotive.calibration_table, v)), top);
    }
    if (top == 0) return 0;
    const double share = std::min(v / locomotive.max_speed, 1.0);
    // Spreads the share over 1 to top, leaving 0 for the stop: with top 126, half speed gives
    // round(125 * 0.5 + 1) = 64.
    const double step = std::round((top - 1) * share + 1.0);
    if (!(step >= 1.0)) return 1;
    return static_cast<std::uint8_t>(std::min(step, static_cast<double>(top)));
}

}  // namespace velmora
