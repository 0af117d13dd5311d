/*
 * Checks how a speed in mm/s becomes a decoder step: by the calibration table if there is one,
 * otherwise by the maximum speed, and within the top step of the decoder's setting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "trains/speed_steps.hpp"

namespace velmora {
namespace {

Locomotive locomotive(std::uint16_t steps, double max_speed, std::vector<CalibrationEntry> table = {}) {
    Locomotive l;
    l.speed_steps = steps;
    l.max_speed = max_speed;
    l.calibration_table = std::move(table);
    return l;
}

// 14 and 28 are their own top and 128 gives 126. The other counts give one less, held at 255, and
// 0 stays 0 instead of wrapping round.
TEST(SpeedSteps, TopStepOfEachSetting) {
    const std::vector<std::pair<std::uint16_t, int>> cases{{0, 0}, {14, 14}, {28, 28}, {128, 126},
                                                           {64, 63}, {256, 255}, {1000, 255}, {1, 0}};
    for (auto [steps, top] : cases) EXPECT_EQ(top_speed_step(steps), top) << steps;
}

// The sign of the speed is dropped, and 900.0 is held at the top step. Half speed gives 64, so the
// step is not a plain share of 126, which would be 63.
TEST(SpeedSteps, InProportionToTheMaximumSpeed) {
    struct Case {
        std::uint16_t steps;
        double speed;
        int expected;
    };
    const std::vector<Case> cases{
        {128, 0.05, 0}, {128, 0.1, 1}, {128, 100.0, 64}, {128, -100.0, 64},
        {128, 200.0, 126}, {128, 900.0, 126}, {28, 1.0, 1}, {0, 100.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locomotive_speed_to_step(locomotive(c.steps, 200.0), c.speed), c.expected) << c.speed;
    }
}

TEST(SpeedSteps, FromTheCalibrationTable) {
    struct Case {
        std::vector<CalibrationEntry> table;
        std::uint16_t steps;
        double speed;
        int expected;
    };
    // 15.0 is halfway between the two speeds, so its step is halfway between 5 and 15, namely 10.
    // Below the first entry the line starts from zero, and above the last entry that entry's step
    // is kept.
    const std::vector<CalibrationEntry> rising{{15, 20.0}, {5, 10.0}};  // sorted by speed first
    const std::vector<Case> cases{
        {rising, 128, 5.0, 3},   // 2.5 rounds away from zero
        {rising, 128, 15.0, 10},
        {rising, 128, 30.0, 15},
        {rising, 14, 30.0, 14},  // never above the top step
        {{{12, 10.0}, {8, 20.0}}, 128, 15.0, 10},
        {rising, 128, 0.05, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locomotive_speed_to_step(locomotive(c.steps, 200.0, c.table), c.speed), c.expected) << c.speed;
    }
}

}  // namespace
}  // namespace velmora
