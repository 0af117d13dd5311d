#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "network/connectivity.hpp"
#include "network/tracks.hpp"
#include "project/infrastructure.hpp"

namespace velmora {
namespace {

// Catalogue entries of the generated layouts: a straight, a curve and a turnout with a motor.
constexpr DefinitionID straight_def = 1, curve_def = 2, turnout_def = 3;
constexpr PortID straight_a = 11, straight_b = 12, curve_a = 21, curve_b = 22;
constexpr PortID turnout_common = 31, turnout_straight = 32, turnout_diverging = 33;
constexpr PathID straight_path = 13, curve_path = 23, turnout_straight_path = 34, turnout_diverging_path = 35;

void define(Infrastructure& infra, DefinitionID id, TrackType type, std::vector<PortID> ports,
            std::vector<TrackPath> paths) {
    TrackDefinition definition;
    definition.id = id;
    definition.reference = "P";
    definition.reference += std::to_string(id);
    definition.track_type = type;
    definition.ports = std::move(ports);
    for (TrackPath& path : paths) {
        definition.paths.push_back(path.id);
        infra.catalogue.paths.emplace(path.id, std::move(path));
    }
    infra.catalogue.definitions.emplace(id, std::move(definition));
}

TrackID place(Infrastructure& infra, DefinitionID definition, PathID active) {
    TrackInstance track;
    track.definition = definition;
    track.active_path_id = active;
    return infra.tracks.add(std::move(track));
}

void connect(Infrastructure& infra, PortReference a, PortReference b) { infra.connectivities.add({0, a, b}); }

// A ring of units of four tracks (a turnout with a spur on its diverging leg, a straight and a
// curve), every turnout driven by one motor, half of them thrown.
Infrastructure generated_layout(int tracks) {
    Infrastructure infra;
    define(infra, straight_def, TrackType::Fixed, {straight_a, straight_b},
           {{straight_path, straight_a, straight_b, 100.0, {}}});
    define(infra, curve_def, TrackType::Fixed, {curve_a, curve_b}, {{curve_path, curve_a, curve_b, 157.0, {}}});
    define(infra, turnout_def, TrackType::Turnout, {turnout_common, turnout_straight, turnout_diverging},
           {{turnout_straight_path, turnout_common, turnout_straight, 100.0, {{"Motor", "Straight"}}},
            {turnout_diverging_path, turnout_common, turnout_diverging, 104.0, {{"Motor", "Thrown"}}}});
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
