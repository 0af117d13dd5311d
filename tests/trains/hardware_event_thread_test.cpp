/*
 * Follows a sensor report from its arrival to its effects: the sensor's state, the occupancy of
 * its block, and the position of the train that reserved the block. The tests before the thread
 * tests call apply_hardware_event on a Layout they own, without a lock. The thread tests move the
 * project into a shared handle, send reports through a channel, and read the results under the
 * project's mutex. A RecordingListener attached to the infrastructure shows what was published.
 * The last test takes a report from the WIO board, where it waits until a station is built.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "stations/station_factory.hpp"
#include "stations/wio/wio_server.hpp"
#include "trains/hardware_event_thread.hpp"
#include "trains/sensor_relocation.hpp"

namespace velmora {
namespace {

using namespace fixture;

const SensorAddress sensor_address = SensorAddress::s88(1, 2);

// Unless triggers is set, the wagon is not a sensing vehicle, and the place of the locomotive in
// the train decides where relocation puts the front.
Wagon wagon(double length, bool triggers = false) { return Wagon{VehicleRepresentation{}, length, triggers}; }

// Six straights t0..t5 in a ring (or an open line ending at t0's a port); block "B" over t2, t3
// and t4 with one sensor on t3 from 10 to 30 mm; a 40 mm locomotive and a 60 mm wagon that
// reserved "B", standing on t1 at 50 mm and heading for t2.
struct Layout {
    Project project = Project::make_new();
    std::vector<TrackID> t;
    BlockID block = 0;
    SensorID sensor = 0;
    LocomotiveID locomotive = 0;
    TrainID train_id = 0;
    // Shared ownership keeps the records readable after the project has been moved out of the
    // layout.
    std::shared_ptr<RecordingListener> listener;

    explicit Layout(bool ring = true, bool block_reversed = false) {
        NetworkBuilder net;
        t = net.chain(6);
        // The closing joint lets a train going backwards from t1 pass t0 and t5 and still reach
        // the sensor, from the t4 side.
        if (ring) net.connect(at(t[5], straight_b), at(t[0], straight_a));
        // Both forms cover the same three tracks. Swapping the ends turns the block's own
        // direction, which is the reference for the sign of travel_direction_hint.
        block = block_reversed ? net.block("B", at(t[4], straight_b), at(t[2], straight_a))
                               : net.block("B", at(t[2], straight_a), at(t[4], straight_b));
        Sensor s;
        s.address = sensor_address;
        s.from = {t[3], straight_path, 10.0};
        s.to = {t[3], straight_path, 30.0};
        s.block_id = block;
        sensor = net.infra.sensors.add(s);
        project.infra = std::move(net.infra);
        // Runs once the block and the sensor are in place. Tests that later add blocks or change
        // the sensor's address call it again before they rely on the change.
        rebuild_infrastructure(project.infra);

        Locomotive loco;
        loco.name = "L";
        loco.length_mm = 40.0;
        locomotive = project.locomotives.add(loco);
        Train train;
        train.name = "T";
        train.composition = {LocomotiveVehicle{locomotive, false}, wagon(60.0)};
        // A straight is 100 mm long, so the front is 50 + 100 + 10 = 160 mm short of the sensor's
        // near edge.
        train.position = {t[1], straight_path, 50.0};
        train.forward_direction = true;
        train.target_speed = 50.0;
        train.speed = 50.0;
        train.status = TrainStatus::running();
        train_id = project.trains.add(train);
        // Ties the train to the sensor by way of the sensor's block. Without the reservation
        // travel_direction_hint has no train to ask about and returns nothing.
        project.infra.blocks.find(block)->reserved_by = train_id;

        project.simulation = false;
        project.interaction_mode = InteractionMode::Auto;
        // Attached last, so the setup leaves no records behind and a test can require an empty
        // event list.
        listener = record(project.infra);
    }

    Train& train() { return *project.trains.find(train_id); }
    const Sensor& stored_sensor() { return *project.infra.sensors.find(sensor); }
    // Applies the event on the calling thread, with no channel in between, so its effects can be
    // checked as soon as the call returns.
    void report(bool active, EventOrigin origin = EventOrigin::Hardware) {
        apply_hardware_event(project, HardwareEvent{sensor_address, active, origin});
    }
    bool train_published() const {
        // The path must match exactly: the train has to be published as a whole, and a longer path
        // to one of its fields does not count.
        for (const auto& [path, value] : listener->values) {
            if (path == "trains.entities." + std::to_string(train_id)) return true;
        }
        return false;
    }
};

NetworkPosition on(TrackID track, double abscissa) { return {track, straight_path, abscissa}; }

TEST(HardwareEvent, ModeOriginAndStateDecideWhatChanges) {
    struct Case {
        const char* name;
        bool simulation;
        InteractionMode interaction;
        EventOrigin origin;
        bool active;
        bool sensor_active;
        bool train_moved;
    };
    // Two decisions are crossed here. In Simulation a hardware report is dropped before it reaches
    // the sensor, while a simulated one counts in both modes. An accepted report then updates the
    // sensor and its block, but moves the train only if the interaction mode is Auto and the
    // sensor turns on.
    const std::vector<Case> cases{
        {"Normal, Auto, hardware on", false, InteractionMode::Auto, EventOrigin::Hardware, true, true, true},
        {"Normal, Auto, simulated on", false, InteractionMode::Auto, EventOrigin::Simulated, true, true, true},
        {"Simulation ignores the layout", true, InteractionMode::Auto, EventOrigin::Hardware, true, false, false},
        {"Simulation takes a toggle", true, InteractionMode::Auto, EventOrigin::Simulated, true, true, true},
        {"Manual moves no train", false, InteractionMode::Manual, EventOrigin::Hardware, true, true, false},
        {"Edit moves no train", true, InteractionMode::Edit, EventOrigin::Simulated, true, true, false},
        {"a sensor turning off moves no train", false, InteractionMode::Auto, EventOrigin::Hardware, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.project.simulation = c.simulation;
        layout.project.interaction_mode = c.interaction;
        // The sensor starts out off, so it is set first; otherwise a report of off would leave
        // nothing to see.
        if (!c.active) layout.project.infra.sensors.find(layout.sensor)->state = true;
        const NetworkPosition before = layout.train().position;

        layout.report(c.active, c.origin);

        EXPECT_EQ(layout.stored_sensor().state, c.sensor_active);
        EXPECT_EQ(layout.project.infra.blocks.find(layout.block)->occupied, c.sensor_active)
            << "the sensor's block follows it";
        EXPECT_EQ(layout.train().position != before, c.train_moved);
        EXPECT_EQ(layout.train_published(), c.train_moved);
    }
}

TEST(HardwareEvent, AnUnknownAddressChangesNothing) {
    Layout layout;
    apply_hardware_event(layout.project, HardwareEvent{SensorAddress::wio(9, 9), true, EventOrigin::Hardware});
    EXPECT_TRUE(layout.listener->events.empty());
    EXPECT_FALSE(layout.stored_sensor().state);
}

// Where the train's front ends up when the sensor sees it. Going backwards the train stands on
// t5 facing t0, so it reaches the sensor from t4.
TEST(SensorRelocation, TheSensingVehicleIsPutAtTheSensorEdge) {
    struct Case {
        const char* name;
        std::vector<Vehicle> wagons_after_locomotive;  // the locomotive leads unless `wagon_first`
        bool wagon_first;
        bool no_sensing_vehicle;
        bool backwards;
        // track_id is an index into Layout::t here, because the table is built before any layout
        // exists. The check at the end of the loop turns it into the real id.
        NetworkPosition front;
        bool forward_direction;
    };
    // Forwards, the front of the first sensing vehicle goes to the sensor's edge at 10: behind a
    // 60 mm wagon that puts the train's front at 10 + 60 = 70. Backwards, the rear of the last
    // sensing vehicle goes to the edge at 30. The 40 mm locomotive gives 30 + 40 = 70, and the
    // sensing wagon gives 30 + 20 + 60 + 40 = 150, which is 50 on t4.
    const std::vector<Case> cases{
        {"the locomotive leads", {wagon(60.0)}, false, false, false, on(3, 10.0), true},
        {"a wagon ahead of the locomotive", {}, true, false, false, on(3, 70.0), true},
        {"no vehicle senses: the front at the edge", {}, false, true, false, on(3, 10.0), true},
        {"backwards: the rear of the last sensing vehicle", {wagon(60.0)}, false, false, true, on(3, 70.0), true},
        {"backwards, a sensing wagon last", {wagon(60.0), wagon(20.0, true)}, false, false, true, on(4, 50.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        Train& train = layout.train();
        if (c.no_sensing_vehicle) {
            train.composition = {wagon(60.0), wagon(40.0)};
        } else if (c.wagon_first) {
            train.composition = {wagon(60.0), LocomotiveVehicle{layout.locomotive, false}};
        } else {
            train.composition = {LocomotiveVehicle{layout.locomotive, false}};
            train.composition.insert(train.composition.end(), c.wagons_after_locomotive.begin(),
                                     c.wagons_after_locomotive.end());
        }
        if (c.backwards) {
            train.position = on(layout.t[5], 50.0);
            // A negative target speed means backwards; forward_direction stays as it is, since the
            // train still faces the same way.
            train.target_speed = -50.0;
        }
        layout.report(true);
        EXPECT_EQ(layout.train().position, (NetworkPosition{layout.t[c.front.track_id], straight_path, c.front.abscissa}));
        EXPECT_EQ(layout.train().forward_direction, c.forward_direction);
        EXPECT_FALSE(layout.train().position_lost);
    }
}

TEST(SensorRelocation, BehindADeadEndTheTrainGoesToTheSensorFrom) {
    // Without the ring, the way from t1 through t0 ends before it meets the sensor. There is then
    // no direction from which to place a vehicle, so the front itself goes to the sensor's from
    // position.
    Layout layout(/*ring=*/false);
    Train& train = layout.train();
    train.forward_direction = false;  // heading for t0 and the end of the line
    layout.report(true);
    EXPECT_EQ(layout.train().position, on(layout.t[3], 10.0));
    EXPECT_FALSE(layout.train().forward_direction) << "off the walk, the train keeps its facing";
}

TEST(SensorRelocation, OneMovePerWindowAndDirection) {
    Layout layout;
    layout.report(true);
    ASSERT_EQ(layout.train().position, on(layout.t[3], 10.0));
    // The extent covers 100 mm, so the window is 2 x 100 + 100.
    const double window = 300.0;

    // Puts the train back on t1 and reports the sensor again, which is already on. The distance
    // grows by hand, because neither this reset nor a relocation adds to distance_travelled. A
    // result of true means the report moved the train off the reset position.
    const auto moved_again = [&](double travelled, double target_speed) {
        Train& train = layout.train();
        train.position = on(layout.t[1], 50.0);
        train.distance_travelled += travelled;
        train.target_speed = target_speed;
        layout.report(true);
        return layout.train().position != on(layout.t[1], 50.0);
    };
    EXPECT_FALSE(moved_again(window, 50.0)) << "a repeat within the window is the same passage";
    // The distance is now 301 since the recorded passage, one more than the window. The move
    // records a new passage at 301, and the next call is measured from there.
    EXPECT_TRUE(moved_again(1.0, 50.0)) << "beyond the window it is a new passage";
    EXPECT_EQ(layout.train().recent_sensors.size(), 1u) << "one entry per sensor";
    EXPECT_TRUE(moved_again(0.0, -50.0)) << "the other way round is a new passage";
    // The entry was replaced and not added to: its distance is 300 + 1, and false marks the
    // passage as made backwards.
    EXPECT_EQ(layout.train().recent_sensors.back(), (SensorPassage{window + 1.0, layout.sensor, false}));
}

TEST(SensorRelocation, FreesTheReservedBlocksTheTrainHasLeft) {
    // "A" over t0 and t1, where the train stood, reserved and occupied by it; "C" over t5,
    // occupied by another train. A 100 mm train at the sensor has left "A", a 190 mm one has not.
    for (const auto& [wagon_length, a_still_occupied] : {std::pair{60.0, false}, std::pair{150.0, true}}) {
        // With the front at 10 on t3, a train of 40 + 60 = 100 mm ends at 10 on t2, clear of "A".
        // One of 40 + 150 = 190 mm ends at 20 on t1 and still stands in "A".
        SCOPED_TRACE(wagon_length);
        Layout layout;
        auto& blocks = layout.project.infra.blocks;
        const BlockID a = blocks.add(Block{0, "A", at(layout.t[0], straight_a), at(layout.t[1], straight_b), {}, false});
        const BlockID c = blocks.add(Block{0, "C", at(layout.t[5], straight_a), at(layout.t[5], straight_b), {}, false});
        rebuild_infrastructure(layout.project.infra);
        blocks.find(a)->reserved_by = layout.train_id;
        blocks.find(a)->occupied = true;
        // The train does not stand on "C" in either run, so it is the reservation by another id
        // that keeps this block occupied.
        blocks.find(c)->reserved_by = 99;
        blocks.find(c)->occupied = true;
        layout.train().composition = {LocomotiveVehicle{layout.locomotive, false}, wagon(wagon_length)};

        layout.report(true);

        EXPECT_EQ(blocks.find(a)->occupied, a_still_occupied);
        EXPECT_EQ(blocks.find(a)->reserved_by, layout.train_id) << "only occupancy is given back";
        EXPECT_TRUE(blocks.find(layout.block)->occupied) << "the detecting block stays";
        EXPECT_TRUE(blocks.find(c)->occupied) << "another train's block stays";
    }
}

TEST(TravelDirectionHint, FollowsTheTrainThroughItsBlock) {
    struct Case {
        const char* name;
        bool block_reversed;
        bool forward_direction;
        double target_speed;
        std::optional<double> hint;
    };
    // The sign is the product of three: the train's facing, the sign of its target speed, and the
    // way the block is laid. Facing along the block at -50.0 gives 1 x -1 x 1 = -1. A target speed
    // of zero has no sign, so there is no hint.
    const std::vector<Case> cases{
        {"facing along the block, forwards", false, true, 50.0, 1.0},
        {"facing against the block, forwards", false, false, 50.0, -1.0},
        {"facing along the block, backwards", false, true, -50.0, -1.0},
        {"a block laid the other way", true, true, 50.0, -1.0},
        {"standing", false, true, 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout(true, c.block_reversed);
        Train& train = layout.train();
        train.position = on(layout.t[2], 50.0);
        train.forward_direction = c.forward_direction;
        train.target_speed = c.target_speed;
        EXPECT_EQ(travel_direction_hint(layout.project, layout.sensor), c.hint);
    }
    // Holding the reservation is not enough, as the front is still on t1. The second check has the
    // train inside the block but takes the reservation away, so each condition is seen to fail by
    // itself.
    Layout outside;  // the train has not entered its block yet
    EXPECT_EQ(travel_direction_hint(outside.project, outside.sensor), std::nullopt);
    outside.project.infra.blocks.find(outside.block)->reserved_by.reset();
    outside.train().position = on(outside.t[2], 50.0);
    EXPECT_EQ(travel_direction_hint(outside.project, outside.sensor), std::nullopt) << "no reserving train";
}

TEST(HardwareEventThread, AppliesEveryReportInOrderAndEndsWithItsSenders) {
    Layout layout;
    // In Manual no train moves, which leaves the sensor records as the thing to compare.
    layout.project.interaction_mode = InteractionMode::Manual;
    auto handle = make_shared_project(std::move(layout.project));
    auto [tx, rx] = make_channel<HardwareEvent>();
    ASSERT_TRUE(tx.send(HardwareEvent{sensor_address, true, EventOrigin::Hardware}).has_value());
    ASSERT_TRUE(tx.send(HardwareEvent{sensor_address, false, EventOrigin::Hardware}).has_value());
    ASSERT_TRUE(tx.send(HardwareEvent{sensor_address, true, EventOrigin::Simulated}).has_value());
    { auto gone = std::move(tx); }

    // The three reports were queued before the thread started, and the block above destroyed the
    // sender. With a sender still alive, the join below would not return.
    std::thread consumer(hardware_event_thread_main, std::move(rx), handle);
    consumer.join();  // returns once the last sender is gone and the queue is drained

    std::lock_guard lock(handle->mutex);
    std::vector<bool> states;
    // Each record holds the sensor as it was when published, so the list shows the order of the
    // reports and not just the final state.
    for (const auto& [sensor, segments] : layout.listener->sensors) states.push_back(sensor.state);
    EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
}

TEST(HardwareEventThread, TheStartedThreadAppliesReports) {
    Layout layout;
    auto listener = layout.listener;
    auto handle = make_shared_project(std::move(layout.project));
    auto [tx, rx] = make_channel<HardwareEvent>();
    // This thread cannot be joined from here, so the test polls for its effect. The sender lives
    // until the end of the test, so the thread goes on waiting for reports meanwhile.
    start_hardware_event_thread(std::move(rx), handle);
    ASSERT_TRUE(tx.send(HardwareEvent{sensor_address, true, EventOrigin::Hardware}).has_value());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool applied = false;
    while (!applied && std::chrono::steady_clock::now() < deadline) {
        {
            // The other thread fills the listener while it applies a report, so the list is read
            // under the project's mutex. The lock ends before the sleep, or the thread could
            // hardly get its turn.
            std::lock_guard lock(handle->mutex);
            applied = !listener->sensors.empty();
        }
        if (!applied) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(applied);
}

// A WIO node reports a pin only when it changes, and its server outlives projects and modes:
// what it reported before the project opened, or in Simulation, is applied when the station is
// built for the real layout (a project opening, the switch out of Simulation).
TEST(HardwareEvent, WioStatesReportedWhileNotListeningAreAppliedWhenTheRealLayoutIsDriven) {
    Layout layout;
    layout.project.infra.sensors.find(layout.sensor)->address = SensorAddress::wio(40, 41);
    // Reports find their sensor by address, so the infrastructure is rebuilt after the address
    // changes.
    rebuild_infrastructure(layout.project.infra);
    layout.project.interaction_mode = InteractionMode::Manual;
    WioReportBoard& board = *wio_report_board();
    const std::uint64_t node = board.join();
    // The report goes to the board and not to the project: nothing changes in the sensor until a
    // command station is built.
    board.report(node, 40, 41, true);

    layout.project.simulation = true;
    rebuild_command_station(layout.project);
    EXPECT_FALSE(layout.stored_sensor().state) << "Simulation ignores the layout";

    layout.project.simulation = false;
    rebuild_command_station(layout.project);
    // The node leaves after the station is built, so its report is still on the board when the
    // station looks for it.
    board.leave(node);
    EXPECT_TRUE(layout.stored_sensor().state);
    EXPECT_TRUE(layout.project.infra.blocks.find(layout.block)->occupied);
}

}  // namespace
}  // namespace velmora
