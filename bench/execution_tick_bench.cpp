#include <benchmark/benchmark.h>

#include <chrono>

#include "generated_layouts.hpp"
#include "model/pending_orders.hpp"
#include "network/connectivity.hpp"
#include "platform/decimal_text.hpp"
#include "trains/execution_manager.hpp"
#include "trains/train_extent.hpp"

namespace velmora {
namespace {

using namespace bench;
using namespace std::chrono_literals;

// The 500-track sensor ring with a second sensor in every other block (150 sensors), and twenty
// running trains of a locomotive and two wagons, in the Manual interaction mode.
Project make_running_project(ExecutionMode mode) {
    SensorRing layout = make_sensor_ring(500);
    for (std::size_t u = 0; u < layout.blocks.size(); u += 2) {
        const TrackID s2 = layout.block_starts[u] + 2;
        Sensor sensor;
        sensor.address = SensorAddress::s88(static_cast<std::uint8_t>(10 + u / 32), static_cast<std::uint8_t>(u / 2 % 16));
        sensor.from = {s2, straight_path, 60.0};
        sensor.to = {s2, straight_path, 90.0};
        sensor.block_id = layout.blocks[u];
        layout.infra.sensors.add(std::move(sensor));
    }
    rebuild_infrastructure(layout.infra);

    Project project = Project::make_new();
    project.infra = std::move(layout.infra);
    project.simulation = mode == ExecutionMode::Simulation;
    project.interaction_mode = InteractionMode::Manual;
    const std::size_t spacing = layout.block_starts.size() / 20;
    for (std::size_t i = 0; i < 20; ++i) {
        Locomotive loco;
        loco.name = "L";  // appended, not concatenated: GCC 12 misreads the concatenation here
        loco.name += decimal_text(i);
        loco.address = static_cast<std::uint16_t>(i + 1);
        loco.length_mm = 80.0;
        loco.max_speed = 200.0;
        Train train;
        train.composition = {LocomotiveVehicle{project.locomotives.add(loco), false}, Wagon{{}, 120.0, true},
                             Wagon{{}, 120.0, false}};
        train.position = {layout.block_starts[i * spacing] + 2, straight_path, 50.0};  // on the unit's s2
        train.status = TrainStatus::running();
        const TrainID id = project.trains.add(train);
        train_refresh_extent(*project.trains.find(id), project.infra, project.locomotives);
    }
    return project;
}

// One whole tick. The trains shuttle 5 mm forwards and back so that every tick moves them the same
// way, and every one is republished; in the Normal mode each also gets a speed order that goes
// out to the station at once.
void run_ticks(benchmark::State& state, ExecutionMode mode) {
    Project project = make_running_project(mode);
    MonotonicTime now = project.last_tick;
    ExecutionManager manager(now);
    double speed = 100.0;
    for (auto _ : state) {
        for (auto& [id, train] : project.trains.entities) {
            train.speed = train.target_speed = speed;
            if (mode == ExecutionMode::Normal) queue_pending_order(project, TrainSpeed{id, speed});
        }
        speed = -speed;
        now += 50ms;
        manager.tick(project, now);
        benchmark::DoNotOptimize(manager.published_trains.size());
    }
}

void BM_ExecutionTick20TrainsSimulation(benchmark::State& state) { run_ticks(state, ExecutionMode::Simulation); }
BENCHMARK(BM_ExecutionTick20TrainsSimulation)->Unit(benchmark::kMicrosecond);

void BM_ExecutionTick20TrainsNormal(benchmark::State& state) { run_ticks(state, ExecutionMode::Normal); }
BENCHMARK(BM_ExecutionTick20TrainsNormal)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
