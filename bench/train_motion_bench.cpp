#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_set>
#include <vector>

#include "generated_layouts.hpp"
#include "network/connectivity.hpp"
#include "network/sensors.hpp"
#include "trains/train_detection.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_motion.hpp"

namespace velmora {
namespace {

using namespace bench;
using namespace std::chrono_literals;

// Twenty trains of a locomotive and two wagons, spread over the 4,000-track sensor ring.
struct Traffic {
    SensorRing layout = make_sensor_ring(4000);
    EntityManager<Train> trains;
    EntityManager<Locomotive> locomotives;
    Traffic() {
        rebuild_infrastructure(layout.infra);
        Locomotive loco;
        loco.length_mm = 80.0;
        const std::size_t spacing = layout.block_starts.size() / 20;
        for (std::size_t i = 0; i < 20; ++i) {
            Train train;
            train.composition = {LocomotiveVehicle{locomotives.add(loco), false}, Wagon{{}, 120.0, true},
                                 Wagon{{}, 120.0, false}};
            train.position = {layout.block_starts[i * spacing] + 2, straight_path, 50.0};  // on the unit's s2
            train.status = TrainStatus::running();
            const TrainID id = trains.add(train);
            train_refresh_extent(*trains.find(id), layout.infra, locomotives);
        }
    }
};

// One motion and detection step of the execution tick in Simulation: move every train, set the
// sensors their triggering vehicles cover, and bring the train-covered blocks up to date. The
// trains shuttle 5 mm forwards and back so that every step moves them the same way.
void BM_DetectionStep20Trains(benchmark::State& state) {
    Traffic traffic;
    HoldTable holds;
    const MonotonicTime now{};
    double speed = 100.0;
    for (auto _ : state) {
        for (auto& [_, train] : traffic.trains.entities) train.speed = train.target_speed = speed;
        speed = -speed;
        const auto records = train_motion_pass(traffic.trains, traffic.layout.infra, traffic.locomotives,
                                               ExecutionMode::Simulation, InteractionMode::Manual, 50ms, now, holds);
        for (SensorID sensor : traffic.layout.infra.sensors.sorted_ids()) {
            const auto spans = sensor_spans(traffic.layout.infra, sensor);
            bool covered = false;
            for (const MotionRecord& record : records) covered = covered || any_spans_meet(spans, record.covered_after);
            if (covered != traffic.layout.infra.sensors.find(sensor)->state) {
                const auto direction = sensor_trigger_direction(traffic.layout.infra, sensor, spans, records, true);
                set_sensor_state(traffic.layout.infra, sensor, covered, direction);
            }
        }
        update_train_occupied_blocks(traffic.layout.infra, traffic.trains);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_DetectionStep20Trains)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
