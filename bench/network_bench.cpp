#include <benchmark/benchmark.h>

#include <optional>

#include "network/connectivity.hpp"
#include "network/tracks.hpp"
#include "model/infrastructure.hpp"
#include "generated_layouts.hpp"

namespace velmora {
namespace {

using namespace bench;

// A ring of units of four tracks (a turnout with a spur on its diverging leg, a straight and a
// curve), every turnout driven by one motor, half of them thrown.
Infrastructure generated_layout(int tracks) {
    Infrastructure infra;
    define_straight(infra);
    define_curve(infra);
    define_turnout(infra);
    const int units = tracks / 4;
    std::optional<PortReference> previous_exit, first_entry;
    for (int u = 0; u < units; ++u) {
        const TrackID turnout = place(infra, turnout_def, turnout_straight_path);
        const TrackID spur = place(infra, straight_def, 0);
        const TrackID straight = place(infra, straight_def, 0);
        const TrackID curve = place(infra, curve_def, 0);
        Actuator motor;
        motor.track_id = turnout;
        motor.role = "Motor";
        motor.state = u % 2 == 0 ? "Straight" : "Thrown";
        infra.actuators.add(std::move(motor));
        if (previous_exit) connect(infra, *previous_exit, {turnout, turnout_common});
        if (!first_entry) first_entry = PortReference{turnout, turnout_common};
        connect(infra, {turnout, turnout_diverging}, {spur, straight_a});
        connect(infra, {turnout, turnout_straight}, {straight, straight_a});
        connect(infra, {straight, straight_b}, {curve, curve_a});
        previous_exit = PortReference{curve, curve_b};
    }
    if (previous_exit && first_entry) connect(infra, *previous_exit, *first_entry);
    return infra;
}

// The whole rebuild, with whatever route and sensor steps it runs.
void BM_RebuildInfrastructure(benchmark::State& state) {
    Infrastructure infra = generated_layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rebuild_infrastructure(infra);
        benchmark::DoNotOptimize(infra.network.port_links.size());
    }
}
BENCHMARK(BM_RebuildInfrastructure)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The rebuild's own steps, without the route table and the sensor steps: port links, active
// paths of every track, publication of the links.
void BM_RebuildLinksAndActivePaths(benchmark::State& state) {
    Infrastructure infra = generated_layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rebuild_port_links(infra);
        sync_all_active_paths(infra);
        publish_connections(infra);
        benchmark::DoNotOptimize(infra.network.port_links.size());
    }
}
BENCHMARK(BM_RebuildLinksAndActivePaths)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
