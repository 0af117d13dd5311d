/*
 * Times the sensor side of the network on a generated ring of tracks: the whole rebuild, the
 * sensor steps alone, and single span, speed-limit and sensor-report calls. Each benchmark makes
 * its own ring before its loop. Those that do not time the rebuild run it once beforehand, so that
 * the timed calls find the network tables filled.
 */
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "network/connectivity.hpp"
#include "network/geometry_queries.hpp"
#include "network/sensors.hpp"
#include "model/infrastructure.hpp"
#include "generated_layouts.hpp"

namespace velmora {
namespace {

using namespace bench;

// The whole rebuild, with the sensor, point-mode and track-to-block steps.
void BM_SensorRebuildInfrastructure(benchmark::State& state) {
    SensorRing layout = make_sensor_ring(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rebuild_infrastructure(layout.infra);
        benchmark::DoNotOptimize(layout.infra.network.track_to_block.size());
    }
    // The track count is the N of the fit: Complexity() fits a growth curve to the times at 1000
    // and 4000, where linear cost shows as about four times the time.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SensorRebuildInfrastructure)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();

// The three sensor steps alone.
void BM_SensorSteps(benchmark::State& state) {
    SensorRing layout = make_sensor_ring(static_cast<int>(state.range(0)));
    rebuild_infrastructure(layout.infra);
    for (auto _ : state) {
        assign_sensors(layout.infra);
        compute_blocks(layout.infra);
        rebuild_track_to_block(layout.infra);
        benchmark::DoNotOptimize(layout.infra.network.sensor_segments.size());
    }
}
BENCHMARK(BM_SensorSteps)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The extent of a 2 m train, traced from the start of each block in turn.
void BM_SensorTraceSpans2m(benchmark::State& state) {
    SensorRing layout = make_sensor_ring(4000);
    rebuild_infrastructure(layout.infra);
    std::size_t k = 0;
    for (auto _ : state) {
        const NetworkPosition start{layout.block_starts[k], straight_path, 50.0};
        auto spans = trace_spans(layout.infra, start, true, 2000.0);
        benchmark::DoNotOptimize(spans.data());
        // Wraps after the last block, so the average covers starts all round the ring: with 3
        // starts, k runs 0, 1, 2, 0.
        k = (k + 1) % layout.block_starts.size();
    }
}
BENCHMARK(BM_SensorTraceSpans2m);

// The speed limit at one point, 30 mm along the start track of each block in turn.
void BM_SensorTrackSpeedLimit(benchmark::State& state) {
    SensorRing layout = make_sensor_ring(4000);
    rebuild_infrastructure(layout.infra);
    std::size_t k = 0;
    for (auto _ : state) {
        auto limit = track_speed_limit(layout.infra, layout.block_starts[k], straight_path, 30.0);
        benchmark::DoNotOptimize(limit);
        k = (k + 1) % layout.block_starts.size();
    }
}
BENCHMARK(BM_SensorTrackSpeedLimit);

// One sensor report that changes the state, and with it the block's occupancy.
void BM_SensorReport(benchmark::State& state) {
    SensorRing layout = make_sensor_ring(4000);
    rebuild_infrastructure(layout.infra);
    bool active = true;
    for (auto _ : state) {
        set_sensor_state(layout.infra, layout.sensors.front(), active, std::nullopt);
        // Flipped on each pass, because repeating the last value would be no change of state and
        // would time another case.
        active = !active;
    }
}
BENCHMARK(BM_SensorReport);

}  // namespace
}  // namespace velmora
