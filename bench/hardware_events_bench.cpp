#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "events/event_listener.hpp"
#include "generated_layouts.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "trains/hardware_event_thread.hpp"

namespace velmora {
namespace {

using namespace bench;

constexpr int trains = 100;

// The 5,000-track sensor ring in Normal and Auto, with a train of a locomotive and a long wagon
// reserving every tenth block and standing in the block before it.
struct Operation {
    ProjectHandle handle;
    std::vector<HardwareEvent> burst;  // every sensor reporting active once
    std::vector<NetworkPosition> starts;
    std::size_t bytes = 0;

    Operation() {
        SensorRing ring = make_sensor_ring(5000);
        Project project = Project::make_new();
        project.infra = std::move(ring.infra);
        rebuild_infrastructure(project.infra);
        project.simulation = false;
        project.interaction_mode = InteractionMode::Auto;
        for (int k = 0; k < trains; ++k) {
            const std::size_t unit = static_cast<std::size_t>(k) * 10 + 1;
            Locomotive locomotive;
            locomotive.name = fmt::format("L{}", k);
            locomotive.length_mm = 180.0;
            const LocomotiveID id = project.locomotives.add(std::move(locomotive));
            Train train;
            train.name = fmt::format("T{}", k);
            train.composition = {LocomotiveVehicle{id, false}, Wagon{VehicleRepresentation{}, 220.0, false}};
            train.position = {project.infra.blocks.find(ring.blocks[unit - 1])->to.track, straight_path, 50.0};
            train.target_speed = 60.0;
            train.speed = 60.0;
            train.status = TrainStatus::running();
            starts.push_back(train.position);
            project.infra.blocks.find(ring.blocks[unit])->reserved_by = project.trains.add(std::move(train));
        }
        for (SensorID sensor : ring.sensors) {
            burst.push_back(HardwareEvent{project.infra.sensors.find(sensor)->address, true, EventOrigin::Hardware});
        }
        project.infra.listener =
            std::make_shared<UiProjectListener>([this](std::string_view, std::string payload) { bytes += payload.size(); });
        handle = make_shared_project(std::move(project));
    }

    // Back to where the burst found the layout: sensors off, trains before their blocks and not
    // yet seen by any sensor.
    void reset() {
        Project& project = handle->project;
        for (auto& [id, sensor] : project.infra.sensors.entities) sensor.state = false;
        for (TrainID id = 0; id < trains; ++id) {
            Train& train = *project.trains.find(id);
            train.position = starts[id];
            train.recent_sensors.clear();
        }
    }

    int trains_moved() {
        int moved = 0;
        for (TrainID id = 0; id < trains; ++id) moved += handle->project.trains.find(id)->position != starts[id];
        return moved;
    }
};

// A station coming online reports every input at once: 1,000 reports through the channel to
// the event thread, which stores each and relocates the 100 trains their sensors detect.
void BM_HardwareEventBurst(benchmark::State& state) {
    Operation operation;
    for (auto _ : state) {
        state.PauseTiming();
        operation.reset();
        auto [tx, rx] = make_channel<HardwareEvent>();
        for (const HardwareEvent& event : operation.burst) (void)tx.send(event);
        { auto closed = std::move(tx); }
        state.ResumeTiming();
        hardware_event_thread_main(std::move(rx), operation.handle);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(operation.burst.size()));
    state.counters["trains_moved"] = operation.trains_moved();
    state.counters["bytes_per_report"] = static_cast<double>(operation.bytes) /
                                         static_cast<double>(state.iterations() * operation.burst.size());
}
BENCHMARK(BM_HardwareEventBurst)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
