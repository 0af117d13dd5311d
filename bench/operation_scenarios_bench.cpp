// The random operation scenarios of the tests at length: 1,000 seeded scenarios of 3,000 ticks
// (two and a half minutes of simulated time each). The counters give the number of broken safety
// rules (it must be 0), the scenarios, ticks, commands and travels completed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>

#include "fixtures/operation_scenarios.hpp"

namespace velmora {
namespace {

constexpr std::uint64_t scenario_count = 1000;
constexpr std::uint64_t ticks_per_scenario = 3000;

void BM_OperationScenarios(benchmark::State& state) {
    for (auto _ : state) {
        std::uint64_t ticks = 0, commands = 0, started = 0, completed = 0, violations = 0;
        for (std::uint64_t seed = 1; seed <= scenario_count; ++seed) {
            const auto outcome = fixture::run_operation_scenario(seed, ticks_per_scenario);
            ticks += outcome.ticks;
            commands += outcome.commands;
            started += outcome.travels_started;
            completed += outcome.travels_completed;
            violations += outcome.violation_count;
            for (const auto& text : outcome.violations) std::cerr << "seed " << seed << ": " << text << '\n';
        }
        state.counters["violations"] = static_cast<double>(violations);
        state.counters["scenarios"] = static_cast<double>(scenario_count);
        state.counters["ticks"] = static_cast<double>(ticks);
        state.counters["commands"] = static_cast<double>(commands);
        state.counters["travels_started"] = static_cast<double>(started);
        state.counters["travels_completed"] = static_cast<double>(completed);
    }
}
BENCHMARK(BM_OperationScenarios)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace velmora
