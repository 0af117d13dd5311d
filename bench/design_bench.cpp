#include <benchmark/benchmark.h>

#include <vector>

#include "design/baseboard.hpp"
#include "design/ramps.hpp"
#include "design/terrain.hpp"
#include "generated_layouts.hpp"
#include "network/connectivity.hpp"

namespace velmora {
namespace {

using namespace bench;

// The largest grid: 1000 x 1000 samples 10 mm apart, every sample set, a free flag on every
// seventh.
Terrain full_terrain() {
    Terrain terrain = *terrain_new(1000, 1000, Point{0, 0}, 10.0);
    for (std::size_t i = 0; i < terrain.heights.size(); ++i) terrain.heights[i] = static_cast<std::int16_t>(i);
    terrain.free.assign(terrain.heights.size(), false);
    for (std::size_t i = 0; i < terrain.free.size(); i += 7) terrain.free[i] = true;
    return terrain;
}

// The anchor: one plain copy of the grid's samples and flags.
void BM_CopyFullTerrain(benchmark::State& state) {
    const Terrain terrain = full_terrain();
    for (auto _ : state) {
        Terrain copy = terrain;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyFullTerrain)->Unit(benchmark::kMillisecond);

// A new baseboard moved by half the grid each way: the refit is again 1000 x 1000, sharing a
// quarter of its samples with the old grid.
void BM_RefitFullTerrain(benchmark::State& state) {
    Project project = Project::make_new();
    project.scenery.terrain = full_terrain();
    Baseboard proposal;
    proposal.outline = {{5000, 5000}, {14990, 5000}, {14990, 14990}, {5000, 14990}};
    for (auto _ : state) {
        auto change = validate_baseboard(project, proposal);
        if (!change || !change->terrain || change->terrain->cols != 1000) state.SkipWithError("refit failed");
        benchmark::DoNotOptimize(change);
    }
}
BENCHMARK(BM_RefitFullTerrain)->Unit(benchmark::kMillisecond);

// `count` straights joined end to end, their links built.
Infrastructure straight_chain(int count, std::vector<TrackID>& ids) {
    Infrastructure infra;
    define_straight(infra);
    for (int i = 0; i < count; ++i) {
        ids.push_back(place(infra, straight_def, straight_path));
        if (i > 0) connect(infra, {ids[i - 1], straight_b}, {ids[i], straight_a});
    }
    rebuild_port_links(infra);
    return infra;
}

// The anchor of the ramps: storing one altitude on every port of the chain.
void BM_SetEveryPortOfAChain(benchmark::State& state) {
    std::vector<TrackID> ids;
    Infrastructure infra = straight_chain(1000, ids);
    double altitude = 1.0;
    for (auto _ : state) {
        for (TrackID id : ids) {
            TrackInstance& track = *infra.tracks.find(id);
            track.port_altitudes[straight_a] = altitude;
            track.port_altitudes[straight_b] = altitude;
        }
        altitude += 1.0;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetEveryPortOfAChain)->Unit(benchmark::kMicrosecond);

// What a ramp command does over 1,000 tracks: order the selection into a chain, then spread.
void BM_RampOverAChain(benchmark::State& state) {
    std::vector<TrackID> ids;
    Infrastructure infra = straight_chain(1000, ids);
    std::vector<TrackID> selection(ids.rbegin(), ids.rend());
    for (auto _ : state) {
        auto chain = order_ramp_chain(infra, selection);
        if (!chain) state.SkipWithError("no chain");
        benchmark::DoNotOptimize(apply_ramp(infra, *chain, 0.0, 400.0));
    }
}
BENCHMARK(BM_RampOverAChain)->Unit(benchmark::kMicrosecond);

void BM_OrderRampChain(benchmark::State& state) {
    std::vector<TrackID> ids;
    const Infrastructure infra = straight_chain(1000, ids);
    for (auto _ : state) benchmark::DoNotOptimize(order_ramp_chain(infra, ids));
}
BENCHMARK(BM_OrderRampChain)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
