#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "network/connectivity.hpp"
#include "platform/decimal_text.hpp"
#include "network/geometry_queries.hpp"
#include "network/sensors.hpp"
#include "project/infrastructure.hpp"
#include "generated_layouts.hpp"

namespace velmora {
namespace {

using namespace bench;

struct Layout {
    Infrastructure infra;
    std::vector<TrackID> block_starts;  // the first track of each block
    std::vector<SensorID> sensors;
};

// A ring of units of five tracks: a turnout with a spur on its diverging leg, then a block of a
// straight, a curve and a straight with one sensor across its first two tracks. Every block and
// every fourth straight has a speed limit.
Layout generated_layout(int tracks) {
    Layout layout;
    Infrastructure& infra = layout.infra;
    define_straight(infra);
    define_curve(infra);
    define_turnout(infra);
    const int units = tracks / 5;
    std::optional<PortReference> previous_exit, first_entry;
    for (int u = 0; u < units; ++u) {
        const TrackID turnout = place(infra, turnout_def, turnout_straight_path);
        const TrackID spur = place(infra, straight_def, straight_path);
        const TrackID s1 = place(infra, straight_def, straight_path);
        const TrackID c = place(infra, curve_def, curve_path);
        const TrackID s2 = place(infra, straight_def, straight_path);
        if (previous_exit) connect(infra, *previous_exit, {turnout, turnout_common});
        if (!first_entry) first_entry = PortReference{turnout, turnout_common};
        connect(infra, {turnout, turnout_diverging}, {spur, straight_a});
        connect(infra, {turnout, turnout_straight}, {s1, straight_a});
        connect(infra, {s1, straight_b}, {c, curve_a});
        connect(infra, {c, curve_b}, {s2, straight_a});
        previous_exit = PortReference{s2, straight_b};

        Block block;
        block.name = "B";
        block.name += decimal_text(static_cast<std::uint64_t>(u));
        block.from = {s1, straight_a};
        block.to = {s2, straight_b};
        const BlockID b = infra.blocks.add(std::move(block));
        Sensor sensor;
        sensor.address = SensorAddress::s88(static_cast<std::uint8_t>(u / 16), static_cast<std::uint8_t>(u % 16));
        sensor.from = {s1, straight_path, 10.0};
        sensor.to = {c, curve_path, 120.0};
        sensor.block_id = b;
        layout.sensors.push_back(infra.sensors.add(std::move(sensor)));
        layout.block_starts.push_back(s1);
        infra.speed_limits.blocks[b] = 60.0;
        if (u % 4 == 0) infra.speed_limits.tracks[s1] = 40.0;
    }
    if (previous_exit && first_entry) connect(infra, *previous_exit, *first_entry);
    return layout;
}

// The whole rebuild, with the sensor, point-mode and track-to-block steps.
void BM_SensorRebuildInfrastructure(benchmark::State& state) {
    Layout layout = generated_layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rebuild_infrastructure(layout.infra);
        benchmark::DoNotOptimize(layout.infra.network.track_to_block.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SensorRebuildInfrastructure)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();

// The three sensor steps alone.
void BM_SensorSteps(benchmark::State& state) {
    Layout layout = generated_layout(static_cast<int>(state.range(0)));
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
    Layout layout = generated_layout(4000);
    rebuild_infrastructure(layout.infra);
    std::size_t k = 0;
    for (auto _ : state) {
        const NetworkPosition start{layout.block_starts[k], straight_path, 50.0};
        auto spans = trace_spans(layout.infra, start, true, 2000.0);
        benchmark::DoNotOptimize(spans.data());
        k = (k + 1) % layout.block_starts.size();
    }
}
BENCHMARK(BM_SensorTraceSpans2m);

void BM_SensorTrackSpeedLimit(benchmark::State& state) {
    Layout layout = generated_layout(4000);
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
    Layout layout = generated_layout(4000);
    rebuild_infrastructure(layout.infra);
    bool active = true;
    for (auto _ : state) {
        set_sensor_state(layout.infra, layout.sensors.front(), active, std::nullopt);
        active = !active;
    }
}
BENCHMARK(BM_SensorReport);

}  // namespace
}  // namespace velmora
