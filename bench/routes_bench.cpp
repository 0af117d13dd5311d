#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "network/connectivity.hpp"
#include "network/routes.hpp"
#include "network/travel_route.hpp"
#include "model/infrastructure.hpp"
#include "generated_layouts.hpp"

namespace velmora {
namespace {

using namespace bench;

constexpr int lines = 5;
constexpr int block_straights = 16;

struct Junction {
    TrackID facing;    // points towards the block behind it
    TrackID trailing;  // points towards the block ahead
};

// `lines` parallel rings of blocks. A block is a run of 16 straights; between two blocks of a ring
// a junction of two turnouts and two straights, whose diverging legs join the next ring: from
// every block a train goes on along its ring or over to the next ring, 20 tracks per block.
Infrastructure generated_layout(int blocks) {
    Infrastructure infra;
    define_straight(infra);
    define_turnout(infra);
    const int per_line = blocks / lines;
    std::vector<std::vector<TrackID>> first(lines), last(lines);
    std::vector<std::vector<Junction>> junctions(lines);
    for (int j = 0; j < lines; ++j) {
        for (int i = 0; i < per_line; ++i) {
            TrackID previous = 0;
            for (int k = 0; k < block_straights; ++k) {
                const TrackID track = place(infra, straight_def, straight_path);
                if (k == 0) first[j].push_back(track);
                if (k > 0) connect(infra, {previous, straight_b}, {track, straight_a});
                previous = track;
            }
            last[j].push_back(previous);
            Block block;
            block.name = "L";
            block.name += std::to_string(j);
            block.name += 'B';
            block.name += std::to_string(i);
            block.from = {first[j].back(), straight_a};
            block.to = {previous, straight_b};
            infra.blocks.add(std::move(block));

            const Junction junction{place(infra, turnout_def, turnout_straight_path),
                                    place(infra, turnout_def, turnout_straight_path)};
            for (TrackID turnout : {junction.facing, junction.trailing}) {
                Actuator motor;
                motor.track_id = turnout;
                motor.role = "Motor";
                motor.state = "Straight";
                infra.actuators.add(std::move(motor));
            }
            const TrackID between = place(infra, straight_def, straight_path);
            const TrackID after = place(infra, straight_def, straight_path);
            connect(infra, {previous, straight_b}, {junction.facing, turnout_common});
            connect(infra, {junction.facing, turnout_straight}, {between, straight_a});
            connect(infra, {between, straight_b}, {junction.trailing, turnout_straight});
            connect(infra, {junction.trailing, turnout_common}, {after, straight_a});
            junctions[j].push_back(junction);
            last[j].back() = after;  // the junction's exit, joined to the next block below
        }
    }
    for (int j = 0; j < lines; ++j) {
        for (int i = 0; i < per_line; ++i) {
            connect(infra, {last[j][i], straight_b}, {first[j][(i + 1) % per_line], straight_a});
            if (j + 1 < lines) {
                connect(infra, {junctions[j][i].facing, turnout_diverging},
                        {junctions[j + 1][i].trailing, turnout_diverging});
            }
        }
    }
    return infra;
}

// The whole rebuild after an edit, with the route table.
void BM_RebuildWithRoutes(benchmark::State& state) {
    Infrastructure infra = generated_layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rebuild_infrastructure(infra);
        benchmark::DoNotOptimize(infra.network.routes.size());
    }
    state.counters["tracks"] = static_cast<double>(infra.tracks.size());
    state.counters["routes"] = static_cast<double>(infra.network.routes.size());
}
BENCHMARK(BM_RebuildWithRoutes)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The whole rebuild with routes and one sensor on the first two tracks of every block, from
// 1,000 to 64,000 tracks: each step has four times the tracks, and its time should grow by
// about as much.
void BM_RebuildRoutesAndSensors(benchmark::State& state) {
    Infrastructure infra = generated_layout(static_cast<int>(state.range(0)));
    std::vector<std::pair<BlockID, TrackID>> starts;
    for (const auto& [id, block] : infra.blocks.entities) starts.emplace_back(id, block.from.track);
    std::sort(starts.begin(), starts.end());
    for (const auto& [block, first] : starts) {
        const auto n = static_cast<std::uint32_t>(infra.sensors.size());
        infra.sensors.add(Sensor{0, SensorAddress::s88(static_cast<std::uint8_t>(n / 16 % 256), static_cast<std::uint8_t>(n % 16)),
                                 false, NetworkPosition{first, straight_path, 1.0},
                                 NetworkPosition{first + 1, straight_path, 10.0}, block, false});
    }
    for (auto _ : state) {
        rebuild_infrastructure(infra);
        benchmark::DoNotOptimize(infra.network.routes.size());
    }
    state.counters["tracks"] = static_cast<double>(infra.tracks.size());
    state.counters["routes"] = static_cast<double>(infra.network.routes.size());
    state.counters["sensors"] = static_cast<double>(infra.sensors.size());
}
BENCHMARK(BM_RebuildRoutesAndSensors)->Arg(50)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond);

// The route table alone, as the editing commands run it.
void BM_ComputeRoutes(benchmark::State& state) {
    Infrastructure infra = generated_layout(static_cast<int>(state.range(0)));
    rebuild_infrastructure(infra);
    for (auto _ : state) {
        compute_routes(infra);
        benchmark::DoNotOptimize(infra.network.routes.size());
    }
}
BENCHMARK(BM_ComputeRoutes)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// A travel from the first block of the first ring to the middle of the last ring.
void BM_FindTravelRoute(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    Infrastructure infra = generated_layout(blocks);
    rebuild_infrastructure(infra);
    std::vector<Route> routes = collect_routes(infra.network.routes);
    std::sort(routes.begin(), routes.end(), [](const Route& a, const Route& b) { return a.id < b.id; });
    EntityManager<Train> trains;
    TravelRouteRequest request;
    const std::vector<BlockID> ids = infra.blocks.sorted_ids();
    const int per_line = blocks / lines;
    request.start_block = ids.front();
    request.target_block = ids[static_cast<std::size_t>((lines - 1) * per_line + per_line / 2)];
    request.routes = routes;
    request.trains = &trains;
    request.train_length = 500.0;
    request.check_occupancy = true;
    std::size_t chain = 0;
    for (auto _ : state) {
        auto result = find_travel_route(infra, request);
        chain = result ? result->routes.size() : 0;
        benchmark::DoNotOptimize(chain);
    }
    state.counters["chain"] = static_cast<double>(chain);
}
BENCHMARK(BM_FindTravelRoute)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
