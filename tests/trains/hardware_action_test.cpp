/*
 * Checks three conversions that commands pass through on their way to the hardware: a speed step
 * into its DCC speed code, an actuator state into an output number, and a scheduled action into
 * text. The first two tests run tables of cases in which no row depends on another. SCOPED_TRACE
 * names the failing row, and EXPECT lets the rows after it still run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "trains/hardware_action.hpp"

namespace velmora {
namespace {

// DCC keeps code 1 for the emergency stop, so moving steps start at 2. With 14 or 128 steps the
// code is step + 1, held at 15 or 127. With 28 steps the low bit of step + 3 moves to bit 4: step
// 2 gives 5, binary 101, hence 2 + 16 = 18. For the counts 0 and 255 the step passes through
// unchanged.
TEST(EncodeDccSpeed, ByTheDecodersStepCount) {
    struct Case {
        int step;
        int steps;
        int expected;
    };
    const std::vector<Case> cases{
        {0, 14, 0},  {1, 14, 2},   {14, 14, 15}, {20, 14, 15},   {0, 28, 0},   {1, 28, 2},  {2, 28, 18},
        {3, 28, 3},  {28, 28, 31}, {0, 128, 0},  {1, 128, 2},    {126, 128, 127}, {127, 128, 127},
        {9, 0, 9},   {9, 255, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " of " + std::to_string(c.steps));
        EXPECT_EQ(encode_dcc_speed(static_cast<std::uint8_t>(c.step), static_cast<std::uint16_t>(c.steps)),
                  c.expected);
    }
}

// A mapping entry is taken before the state's own meaning, and a binary actuator is inverted after
// that. Inversion compares with zero and flips no bits: a mapped 5 becomes 0 and a mapped 0
// becomes 1. The inverted discrete actuator keeps its 7. Unmapped text must be a decimal number
// from end to end, or the output is 0.
TEST(ActuatorOutput, MappingThenBinaryThenTheStateAsANumber) {
    struct Case {
        const char* name;
        ActuatorKind kind;
        bool inverted;
        std::unordered_map<std::string, std::uint32_t> mapping;
        std::string state;
        std::uint32_t expected;
    };
    const std::vector<Case> cases{
        {"binary straight", ActuatorKind::Binary, false, {}, "Straight", 0},
        {"binary thrown", ActuatorKind::Binary, false, {}, "Thrown", 1},
        {"inverted binary straight", ActuatorKind::Binary, true, {}, "Straight", 1},
        {"inverted binary thrown", ActuatorKind::Binary, true, {}, "Thrown", 0},
        {"mapped binary", ActuatorKind::Binary, false, {{"Thrown", 0}}, "Thrown", 0},
        {"mapped inverted binary, 0", ActuatorKind::Binary, true, {{"Thrown", 0}}, "Thrown", 1},
        {"mapped inverted binary, 5", ActuatorKind::Binary, true, {{"Thrown", 5}}, "Thrown", 0},
        {"mapped discrete", ActuatorKind::Discrete, true, {{"left", 7}}, "left", 7},
        {"discrete with a plus", ActuatorKind::Discrete, false, {}, "+3", 3},
        {"discrete word", ActuatorKind::Discrete, false, {}, "left", 0},
        {"a sign alone", ActuatorKind::Mapping, false, {}, "+", 0},
        {"empty", ActuatorKind::Mapping, false, {}, "", 0},
        {"negative", ActuatorKind::Mapping, false, {}, "-2", 0},
        {"trailing text", ActuatorKind::Mapping, false, {}, "2a", 0},
        {"largest", ActuatorKind::Mapping, false, {}, "4294967295", 4294967295u},
        {"beyond 32 bits", ActuatorKind::Mapping, false, {}, "4294967296", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actuator actuator;
        actuator.kind = c.kind;
        actuator.is_inverted = c.inverted;
        actuator.mapping = c.mapping;
        EXPECT_EQ(actuator_output(actuator, c.state), c.expected);
    }
}

TEST(ScheduledActionText, EveryVariantWithItsFieldsInOrder) {
    // 1500 ms appears in the text as 1500 x 1,000,000 = 1500000000ns. The strings are compared
    // whole, so spacing, names and field order all count.
    const MonotonicTime at{std::chrono::milliseconds(1500)};
    EXPECT_EQ(scheduled_action_text({at, hardware::Actuator{12, 1, true}}),
              "ScheduledAction { time: Instant(1500000000ns), action: Actuator { address: 12, output: 1, activate: "
              "true } }");
    EXPECT_EQ(scheduled_action_text({at, hardware::Locomotive{LocomotiveDrive{3, 128, true, 41}}}),
              "ScheduledAction { time: Instant(1500000000ns), action: Locomotive(LocomotiveDrive { address: 3, "
              "speed_steps: 128, forward: true, speed: 41 }) }");
    EXPECT_EQ(scheduled_action_text({at, hardware::LocomotiveFunction{3, 4, LocoFunctionAction::Off}}),
              "ScheduledAction { time: Instant(1500000000ns), action: LocomotiveFunction { address: 3, index: 4, "
              "value: Off } }");
}

}  // namespace
}  // namespace velmora
