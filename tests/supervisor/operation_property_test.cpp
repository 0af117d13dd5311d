// Random layouts (some turnouts without a motor), trains and commands in simulation: automatic
// operation never runs a train into another, off its route or over a speed limit, never leaves a
// reservation behind, and every travel ends. The benchmark program runs the same scenarios at length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fixtures/operation_scenarios.hpp"

namespace velmora {
namespace {

TEST(OperationProperty, RandomScenariosKeepEveryTrainSafe) {
    std::uint64_t travels = 0;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const auto outcome = fixture::run_operation_scenario(seed, 1000);
        travels += outcome.travels_completed;
        std::string found;
        for (const std::string& text : outcome.violations) found += "\n  " + text;
        EXPECT_EQ(outcome.violation_count, 0u) << "seed " << seed << ":" << found;
    }
    EXPECT_GE(travels, 4u) << "the scenarios must drive travels to their end";
}

}  // namespace
}  // namespace velmora
