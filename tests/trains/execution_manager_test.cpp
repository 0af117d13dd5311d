/*
 * Drives the ExecutionManager tick by tick against a recorded command station and a hand-moved
 * clock. A test queues orders or changes the project in a Rig, calls tick or tick_at, and compares
 * three outcomes: the orders the station received with their times, the values the listener saw,
 * and the state of the model. Time passes only where a test sets it, so pacing can be checked to
 * the millisecond. Execution and interaction mode together decide whether the model follows the
 * trains and whether the station is addressed, which is why several tests switch them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/log_mark.hpp"
#include "fixtures/network_fixtures.hpp"
#include "model/pending_orders.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "trains/execution_manager.hpp"
#include "trains/train_extent.hpp"

namespace velmora {
namespace {

using namespace fixture;
using namespace std::chrono_literals;
using nlohmann::json;

// Every order the tick gives the station, as text, with the test clock's time of the call.
struct StationCall {
    std::string order;
    std::chrono::milliseconds at;
    bool operator==(const StationCall&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StationCall. Without it a failed comparison would print the raw bytes of the calls.
void PrintTo(const StationCall& call, std::ostream* out) { *out << call.order << " at " << call.at.count() << "ms"; }

// Stands in for the real station: orders are turned into text and stamped, and the queries return
// whatever the test has put into the public members.
class RecordingStation final : public CommandStation {
public:
    // Keeps a reference to the caller's clock, not a copy, so each call is stamped with the time
    // of the tick that is running. The clock has to stay at its address for as long as orders may
    // arrive.
    explicit RecordingStation(const MonotonicTime& clock) : clock_(clock) {}

    std::vector<StationCall> calls;
    std::map<std::string, ConnectionState> statuses;
    std::map<std::string, TrackPower> powers;
    std::map<std::string, StationDetails> details;
    // Without a value the station does not know its locomotives, and none is reported missing. An
    // empty set is a real answer: it makes a locomotive with address 3 missing.
    std::optional<std::set<std::uint16_t>> known;
    std::set<std::uint16_t> taken;
    std::uint16_t max_address = 2048;

    void set_track_power(bool on) override { record(on ? "power on" : "power off"); }
    void set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t steps) override {
        record("drive " + std::to_string(address) + " speed " + std::to_string(speed) +
               (forward ? " forward" : " backward") + " of " + std::to_string(steps));
    }
    void set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) override {
        record("function " + std::to_string(address) + " f" + std::to_string(index) + " " +
               std::string(loco_function_action_text(action)));
    }
    void set_turnout(std::uint16_t address, std::uint8_t output, bool activate) override {
        record("turnout " + std::to_string(address) + " output " + std::to_string(output) + (activate ? " on" : " off"));
    }
    std::map<std::string, ConnectionState> station_statuses() const override { return statuses; }
    std::map<std::string, TrackPower> track_powers() const override { return powers; }
    std::map<std::string, StationDetails> station_details() const override { return details; }
    std::optional<std::set<std::uint16_t>> known_locomotive_addresses() const override { return known; }
    std::uint16_t max_accessory_address() const override { return max_address; }
    std::set<std::uint16_t> uncontrolled_locomotive_addresses() const override { return taken; }

private:
    void record(std::string order) {
        // Times are stored relative to start, so expectations can be written as 0ms or 200ms
        // instead of absolute clock values.
        calls.push_back({std::move(order), std::chrono::duration_cast<std::chrono::milliseconds>(clock_ - start)});
    }
    const MonotonicTime& clock_;

public:
    static constexpr MonotonicTime start{std::chrono::seconds(1000)};
};

// Four straights t0..t3, a block over t1 and t2, and a turnout after t3 whose motor has address 12, in the Normal mode
// and the Manual interaction mode, against a recording station. The clock starts at 0 ms.
struct Rig {
    Project project = Project::make_new();
    std::vector<TrackID> t;
    TrackID turnout = 0;
    ActuatorID motor = 0;
    BlockID block = 0;  // over t1 and t2
    std::shared_ptr<RecordingListener> listener;
    MonotonicTime now = RecordingStation::start;
    // Not owning: the project owns the station. The station in turn refers to now, so a Rig must
    // stay where it was built; moving it would leave that reference behind.
    RecordingStation* station = nullptr;
    ExecutionManager manager{RecordingStation::start};

    explicit Rig(ExecutionMode mode = ExecutionMode::Normal) {
        NetworkBuilder net;
        t = net.chain(4);
        turnout = net.turnout();
        net.connect(at(t[3], straight_b), at(turnout, turnout_common));
        motor = net.actuator(turnout, "Motor", "Straight");
        net.infra.actuators.find(motor)->address = 12;
        block = net.block("B", at(t[1], straight_a), at(t[2], straight_b));
        // The network is rebuilt after the last track, motor and block have been added and before
        // it moves into the project. The listener is attached only afterwards, to the
        // infrastructure that the ticks will change, so building the layout is not recorded.
        rebuild_infrastructure(net.infra);
        project.infra = std::move(net.infra);
        listener = record(project.infra);
        auto recording = std::make_unique<RecordingStation>(now);
        station = recording.get();
        project.command_station = std::move(recording);
        project.simulation = mode == ExecutionMode::Simulation;
        project.interaction_mode = InteractionMode::Manual;
        // With the last tick set to the starting time, a first tick at 0 ms covers no time: it
        // handles orders and publishes, but moves no train.
        project.last_tick = now;
    }

    void tick() { manager.tick(project, now); }
    void tick_at(std::chrono::milliseconds at) {
        now = RecordingStation::start + at;
        tick();
    }

    // The top speed of 200 and the 128 steps fix the numbers in the expected drive orders: a
    // target of 100 goes out as speed 65, 60 as 40 and 50 as 33.
    LocomotiveID locomotive(std::uint16_t address, bool decoder_reversed = false) {
        Locomotive l;
        l.name = "L" + std::to_string(address);
        l.address = address;
        l.max_speed = 200.0;
        l.speed_steps = 128;
        l.decoder_reversed = decoder_reversed;
        return project.locomotives.add(l);
    }
    // The extent is computed only after the train has been added, on the stored train and not on
    // the local one, which has been moved from by then. Changing composition or position later
    // through get() does not repeat this.
    TrainID train(std::vector<Vehicle> composition, TrackID track, double abscissa = 50.0) {
        Train train;
        train.name = "T";
        train.composition = std::move(composition);
        train.position = {track, straight_path, abscissa};
        train.status = TrainStatus::stopped();
        const TrainID id = project.trains.add(std::move(train));
        train_refresh_extent(*project.trains.find(id), project.infra, project.locomotives);
        return id;
    }
    Train& get(TrainID id) { return *project.trains.find(id); }
    void queue(PendingOrder order) { queue_pending_order(project, std::move(order)); }
    std::vector<std::string> published_paths() const {
        std::vector<std::string> paths;
        for (const auto& [path, _] : listener->values) paths.push_back(path);
        return paths;
    }
};

TEST(ExecutionTick, TheFirstTickPublishesEveryStationValueAndTheSecondNothing) {
    Rig rig;
    rig.tick();
    ASSERT_EQ(rig.published_paths(), (std::vector<std::string>{"stationStatus", "trackPower", "stationDetails",
                                                                "missingLocomotives", "autoSpeeds"}));
    // Index 3, the missing locomotives, is left out because it is a list; the others are objects
    // keyed by station or train. Empty values are published as well, so a listener starts with a
    // complete picture.
    for (std::size_t i : {0u, 1u, 2u, 4u}) EXPECT_EQ(rig.listener->values[i].second, json::object());
    EXPECT_EQ(rig.listener->values[3].second, json::array());

    rig.listener->values.clear();
    rig.tick_at(50ms);
    EXPECT_TRUE(rig.listener->values.empty());
}

TEST(ExecutionTick, AChangedStationValueIsPublishedOnce) {
    Rig rig;
    rig.tick();
    rig.listener->values.clear();

    rig.station->statuses = {{"z21", ConnectionState::Online}};
    rig.station->powers = {{"z21", TrackPower::ShortCircuit}};
    rig.station->details = {{"lenz", StationDetails{}}, {"lenz2", StationDetails{std::uint8_t{30}}}};
    rig.station->known = std::set<std::uint16_t>{};
    // Added after the first tick, so this tick is the first that can miss it. The speeds are not
    // published again, because there is still no train.
    const LocomotiveID loco = rig.locomotive(3);
    rig.tick_at(50ms);
    const std::vector<std::pair<std::string, json>> expected{
        {"stationStatus", {{"z21", "online"}}},
        {"trackPower", {{"z21", "short-circuit"}}},
        {"stationDetails", {{"lenz", {{"kind", "Lenz"}}}, {"lenz2", {{"interface_address", 30}, {"kind", "Lenz"}}}}},
        {"missingLocomotives", json::array({{{"address", 3}, {"id", loco}, {"name", "L3"}}})},
    };
    EXPECT_EQ(rig.listener->values, expected);

    rig.listener->values.clear();
    rig.tick_at(100ms);
    EXPECT_TRUE(rig.listener->values.empty());
}

TEST(ExecutionTick, ALocomotiveAnotherThrottleTookIsPublishedWhileItIsTaken) {
    Rig rig;
    const LocomotiveID loco = rig.locomotive(3);
    rig.locomotive(4);
    rig.tick();
    const auto paths = rig.published_paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "uncontrolledLocomotives"), 0) << "none taken: nothing to say";

    rig.listener->values.clear();
    // Only address 3 is taken, so the locomotive with address 4 must not show up in the list.
    rig.station->taken = {3};
    rig.tick_at(50ms);
    ASSERT_EQ(rig.listener->values, (std::vector<std::pair<std::string, json>>{
                                        {"uncontrolledLocomotives", json::array({{{"address", 3}, {"id", loco}, {"name", "L3"}}})}}));
    rig.listener->values.clear();
    // Once the locomotive is given back, the empty list has to go out one time; otherwise a
    // listener would go on showing it as taken. On the first tick an empty list is left unsaid.
    rig.station->taken = {};
    rig.tick_at(100ms);
    EXPECT_EQ(rig.listener->values, (std::vector<std::pair<std::string, json>>{{"uncontrolledLocomotives", json::array()}}));
}

TEST(ExecutionTick, AutoSpeedsAreKeyedAsTextsAndFeedTheSupervisor) {
    Rig rig;
    TrainID last = 0;
    // Eleven trains get the ids 0 to 10, the smallest number that brings in a two-digit id. As
    // texts they sort 0, 1, 10, 2, so the key "10" stands at position 2 and not at the end.
    for (int i = 0; i < 11; ++i) last = rig.train({}, rig.t[0]);
    ASSERT_EQ(last, 10u) << "ids from 0";
    rig.get(last).cruise_speed = 80.0;
    rig.tick();
    // Index 4 counts on the order of the first tick, in which autoSpeeds comes fifth; the trains
    // follow after it.
    const auto& [path, value] = rig.listener->values[4];
    ASSERT_EQ(path, "autoSpeeds");
    EXPECT_EQ(std::next(value.begin(), 2).key(), "10") << "object members sort as texts";
    EXPECT_EQ(value["10"], (json{{"cause", {{"type", "Train"}}}, {"cruise", 80.0}, {"speed", 80.0}}));
    EXPECT_EQ(rig.project.supervisor.cruise_speeds.size(), 11u);
    EXPECT_EQ(rig.project.supervisor.cruise_speeds.at(10), 80.0);

    rig.listener->values.clear();
    // A new cruise speed changes the computed speeds but is not among the things that republish a
    // train, so only one path is expected.
    rig.get(last).cruise_speed = 90.0;
    rig.tick_at(50ms);
    EXPECT_EQ(rig.published_paths(), (std::vector<std::string>{"autoSpeeds"}));
}

TEST(ExecutionTick, TrainsAreRepublishedOnlyBeyondTheThresholds) {
    struct Case {
        const char* name;
        void (*change)(Train&);
        bool republished;
    };
    // The limits are strict: exactly 5 mm is still quiet and 6 mm is not, here in the backward
    // direction to show that distance counts either way. A measured speed has some tolerance,
    // while the target speed is published on a change of 0.5. For a derailed train a new reason is
    // enough.
    const std::vector<Case> cases{
        {"nothing", [](Train&) {}, false},
        {"4 mm on", [](Train& t) { t.position.abscissa += 4.0; }, false},
        {"5 mm on", [](Train& t) { t.position.abscissa += 5.0; }, false},
        {"6 mm on", [](Train& t) { t.position.abscissa -= 6.0; }, true},
        {"another path", [](Train& t) { t.position.path_id += 1; }, true},
        {"speed by 0.5", [](Train& t) { t.speed += 0.5; }, false},
        {"speed by 1.5", [](Train& t) { t.speed += 1.5; }, true},
        {"target by 0.5", [](Train& t) { t.target_speed += 0.5; }, true},
        {"direction", [](Train& t) { t.forward_direction = !t.forward_direction; }, true},
        {"position lost", [](Train& t) { t.position_lost = true; }, true},
        {"status", [](Train& t) { t.status = TrainStatus::running(); }, true},
        {"derailment reason", [](Train& t) { t.status = TrainStatus::derailed("b"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Train published;
        published.position = {1, 2, 50.0};
        published.speed = 10.0;
        published.status = TrainStatus::derailed("a");
        Train train = published;
        c.change(train);
        EXPECT_EQ(train_changed_since(published, train), c.republished);
    }
}

TEST(ExecutionTick, ACreepingTrainIsRepublishedOnceItIsMoreThan5mmAway) {
    Rig rig;
    const TrainID id = rig.train({}, rig.t[1]);
    rig.tick();
    ASSERT_EQ(rig.published_paths().back(), "trains.entities." + std::to_string(id));

    std::vector<int> published_at;
    for (int i = 1; i <= 4; ++i) {
        rig.listener->values.clear();
        // The comparison is with the last published position, not with that of the previous tick.
        // After tick 1 the train is 4 mm away and stays quiet, after tick 2 it is 8 mm away and is
        // published; then the count starts anew, which gives ticks 2 and 4. Compared tick by tick,
        // a train this slow would not be published at all.
        rig.get(id).position.abscissa += 4.0;
        rig.tick_at(i * 50ms);
        if (!rig.listener->values.empty()) published_at.push_back(i);
    }
    EXPECT_EQ(published_at, (std::vector<int>{2, 4}));
}

// A start pulse of a turnout, each action at its time, each as the tick at that time sends it.
TEST(ExecutionOrders, AccessoryPulsesAndStartsArePaced) {
    struct Case {
        const char* name;
        std::vector<PendingOrder> (*orders)(Rig&, TrainID);
        double old_target;
        std::vector<StationCall> expected;
        std::optional<std::chrono::milliseconds> hold;
    };
    // A pulse lasts 100 ms and the next slot opens 100 ms after its end, so a second turnout or a
    // start waits until 200 ms. Orders that slow a train do not wait. A reversal is split: speed 0
    // goes out at once in the old direction, and the new direction takes the slot. A hold is
    // expected only where some movement waits.
    const std::vector<Case> cases{
        {"two turnout orders",
         [](Rig& r, TrainID) -> std::vector<PendingOrder> {
             return {ActuatorState{r.motor, "Thrown"}, ActuatorState{r.motor, "Straight"}};
         },
         0.0,
         {{"turnout 12 output 1 on", 0ms},
          {"turnout 12 output 1 off", 100ms},
          {"turnout 12 output 0 on", 200ms},
          {"turnout 12 output 0 off", 300ms}},
         std::nullopt},
        {"a start after a turnout waits for the next slot",
         [](Rig& r, TrainID id) -> std::vector<PendingOrder> {
             return {ActuatorState{r.motor, "Thrown"}, TrainSpeed{id, 100.0}};
         },
         0.0,
         {{"turnout 12 output 1 on", 0ms}, {"turnout 12 output 1 off", 100ms}, {"drive 3 speed 65 forward of 128", 200ms}},
         200ms},
        {"a stop goes out at once",
         [](Rig& r, TrainID id) -> std::vector<PendingOrder> {
             return {ActuatorState{r.motor, "Thrown"}, TrainSpeed{id, 0.0}};
         },
         80.0,
         {{"turnout 12 output 1 on", 0ms}, {"drive 3 speed 0 forward of 128", 0ms}, {"turnout 12 output 1 off", 100ms}},
         std::nullopt},
        {"80 to 60 goes out at once",
         [](Rig& r, TrainID id) -> std::vector<PendingOrder> {
             return {ActuatorState{r.motor, "Thrown"}, TrainSpeed{id, 60.0}};
         },
         80.0,
         {{"turnout 12 output 1 on", 0ms}, {"drive 3 speed 40 forward of 128", 0ms}, {"turnout 12 output 1 off", 100ms}},
         std::nullopt},
        {"80 to -60 stops at once and waits for the slot to reverse",
         [](Rig& r, TrainID id) -> std::vector<PendingOrder> {
             return {ActuatorState{r.motor, "Thrown"}, TrainSpeed{id, -60.0}};
         },
         80.0,
         {{"turnout 12 output 1 on", 0ms},
          {"drive 3 speed 0 forward of 128", 0ms},
          {"turnout 12 output 1 off", 100ms},
          {"drive 3 speed 40 backward of 128", 200ms}},
         200ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const TrainID id = rig.train({LocomotiveVehicle{rig.locomotive(3), false}}, rig.t[0]);
        // Only the target is set, since old and new target decide whether an order counts as a
        // start, a slowdown or a reversal.
        rig.get(id).target_speed = c.old_target;
        for (PendingOrder& order : c.orders(rig, id)) rig.queue(std::move(order));
        rig.tick();
        // Checked right after the tick at 0 ms, because the hold concerns the time before the
        // slot.
        if (c.hold) {
            EXPECT_EQ(rig.manager.hold_until.at(id), RecordingStation::start + *c.hold);
        } else {
            EXPECT_FALSE(rig.manager.hold_until.contains(id));
        }
        // The ticks at 50, 150 and 250 ms show that nothing goes out between the slots. The last
        // tick, at 300 ms, lets the second pulse end, so no action may be left over.
        for (auto at : {50ms, 100ms, 150ms, 200ms, 250ms, 300ms}) rig.tick_at(at);
        EXPECT_EQ(rig.station->calls, c.expected);
        EXPECT_TRUE(rig.manager.scheduled_actions.empty());
    }
}

// On the layout with positions followed: a train reversed while a turnout pulse is queued is told
// to stop at once and reversed when its slot comes; meanwhile the model brakes it as the
// locomotive brakes, instead of holding it where the real one runs on.
TEST(ExecutionOrders, AReversalHeldBehindATurnoutPulseBrakesTheModelAsTheLocomotive) {
    Rig rig;
    // In Normal mode the model follows the trains only under Auto; with the Rig's Manual setting
    // the speed and position checked below would not be simulated.
    rig.project.interaction_mode = InteractionMode::Auto;
    const TrainID id = rig.train({LocomotiveVehicle{rig.locomotive(3), false}}, rig.t[1], 20.0);
    Train& train = rig.get(id);
    train.speed = train.target_speed = 100.0;
    // 100 mm/s² over 50 ms is 5 mm/s for each tick, hence 95, 90 and 85. The train slows but still
    // moves forward, so its abscissa must keep growing.
    train.acceleration = 100.0;
    train.status = TrainStatus::running();
    rig.queue(ActuatorState{rig.motor, "Thrown"});
    rig.queue(TrainSpeed{id, -100.0});
    rig.tick();
    double last = train.position.abscissa;
    for (auto [at, speed] : {std::pair{50ms, 95.0}, {100ms, 90.0}, {150ms, 85.0}}) {
        rig.tick_at(at);
        EXPECT_DOUBLE_EQ(train.speed, speed) << at.count();
        EXPECT_GT(train.position.abscissa, last) << at.count();
        EXPECT_EQ(train.status, TrainStatus::running());
        last = train.position.abscissa;
    }
    rig.tick_at(200ms);
    // The ramp continues without a jump: the station has already been told to go backward at 200
    // ms, while the model still brakes from 85 to 80 on its way through zero.
    EXPECT_DOUBLE_EQ(train.speed, 80.0) << "ramping towards the reversed speed";
    EXPECT_EQ(rig.station->calls, (std::vector<StationCall>{{"turnout 12 output 1 on", 0ms},
                                                            {"drive 3 speed 0 forward of 128", 0ms},
                                                            {"turnout 12 output 1 off", 100ms},
                                                            {"drive 3 speed 65 backward of 128", 200ms}}));
}

// A start that waits behind a turnout pulse is a train about to run, never a stopped one.
TEST(ExecutionOrders, AStartHeldBehindATurnoutPulseKeepsTheTrainRunning) {
    Rig rig;
    rig.project.interaction_mode = InteractionMode::Auto;
    const TrainID id = rig.train({LocomotiveVehicle{rig.locomotive(3), false}}, rig.t[1], 20.0);
    Train& train = rig.get(id);
    train.acceleration = 100.0;
    rig.queue(ActuatorState{rig.motor, "Thrown"});
    rig.queue(TrainSpeed{id, 100.0});
    rig.tick();
    for (auto at : {0ms, 50ms, 100ms, 150ms}) {
        // The tick at 0 ms has run already; the first round only checks its result.
        if (at > 0ms) rig.tick_at(at);
        EXPECT_EQ(train.status, TrainStatus::running()) << at.count();
        EXPECT_EQ(train.speed, 0.0) << at.count();
        EXPECT_EQ(train.position.abscissa, 20.0) << at.count();
    }
    // The tick that opens the slot also takes the first step of the ramp, so the speed is 5 at 200
    // ms and not only at 250 ms.
    for (auto [at, speed] : {std::pair{200ms, 5.0}, {250ms, 10.0}}) {
        rig.tick_at(at);
        EXPECT_DOUBLE_EQ(train.speed, speed) << at.count();
        EXPECT_EQ(train.status, TrainStatus::running()) << at.count();
    }
}

TEST(ExecutionOrders, AStopClearsTheHoldOfAWaitingStartAndReplacesIt) {
    Rig rig;
    const TrainID id = rig.train({LocomotiveVehicle{rig.locomotive(3), false}}, rig.t[0]);
    rig.queue(ActuatorState{rig.motor, "Thrown"});
    rig.queue(TrainSpeed{id, 100.0});
    rig.tick();
    ASSERT_TRUE(rig.manager.hold_until.contains(id));
    // The waiting start has already set the target to 100 but was never sent. The stop must still
    // reach the station at 50 ms, and the start must not follow at 200 ms, or the locomotive would
    // run off after a stop.
    rig.queue(TrainSpeed{id, 0.0});
    rig.tick_at(50ms);
    EXPECT_FALSE(rig.manager.hold_until.contains(id));
    // The tick at 200 ms is the one that matters, because that is when the replaced start would
    // have gone out.
    for (auto at : {100ms, 200ms}) rig.tick_at(at);
    EXPECT_EQ(rig.station->calls, (std::vector<StationCall>{{"turnout 12 output 1 on", 0ms},
                                                            {"drive 3 speed 0 forward of 128", 50ms},
                                                            {"turnout 12 output 1 off", 100ms}}))
        << "the stop replaced the start that had not gone out";
}

TEST(ExecutionOrders, OneDriveOrderPerAddressWithItsDirection) {
    Rig rig;
    const LocomotiveID a = rig.locomotive(3);
    const LocomotiveID b = rig.locomotive(3);
    const LocomotiveID c = rig.locomotive(4, true);
    const LocomotiveID d = rig.locomotive(5, true);
    // Two locomotives share address 3, and the first of them decides the direction, since a second
    // order would contradict it. Elsewhere the vehicle's own flag and the reversed decoder cancel
    // out: address 4 has one of them and runs backward, address 5 has both and runs forward. The
    // id 99 does not exist and yields no order.
    const TrainID id = rig.train({LocomotiveVehicle{a, false}, LocomotiveVehicle{b, true}, LocomotiveVehicle{c, false},
                                  LocomotiveVehicle{d, true}, LocomotiveVehicle{99, false}},
                                 rig.t[0]);
    rig.get(id).target_speed = 50.0;
    rig.queue(TrainSpeed{id, 100.0});
    rig.tick();
    EXPECT_EQ(rig.station->calls, (std::vector<StationCall>{{"drive 3 speed 65 forward of 128", 0ms},
                                                            {"drive 4 speed 65 backward of 128", 0ms},
                                                            {"drive 5 speed 65 forward of 128", 0ms}}));
    EXPECT_EQ(rig.get(id).target_speed, 100.0);
}

TEST(ExecutionOrders, ASpeedStartsAStoppedTrainAndAMissingTrainIsDropped) {
    Rig rig;
    const TrainID id = rig.train({LocomotiveVehicle{rig.locomotive(3), false}}, rig.t[0]);
    // The order for the unknown train is queued first, to show that dropping it does not keep the
    // next one from being carried out.
    rig.queue(TrainSpeed{id + 1, 50.0});
    rig.queue(TrainSpeed{id, 50.0});
    rig.tick();
    EXPECT_EQ(rig.get(id).status, TrainStatus::running());
    EXPECT_EQ(rig.station->calls, (std::vector<StationCall>{{"drive 3 speed 33 forward of 128", 0ms}}));
}

TEST(ExecutionOrders, FunctionsGoOutAtOnceAndSentActionsAreLogged) {
    Rig rig;
    const LocomotiveID loco = rig.locomotive(7);
    fixtures::SourceLogMark mark("ExecutionManager");
    rig.queue(LocomotiveFunction{loco, 2, LocoFunctionAction::On});
    // No locomotive has this id, so the order vanishes without a call or a log entry. The On and
    // Off around it both go out at 0 ms and in their order; they are neither paced nor merged into
    // one.
    rig.queue(LocomotiveFunction{loco + 1, 2, LocoFunctionAction::On});
    rig.queue(LocomotiveFunction{loco, 2, LocoFunctionAction::Off});
    rig.tick();
    EXPECT_EQ(rig.station->calls,
              (std::vector<StationCall>{{"function 7 f2 On", 0ms}, {"function 7 f2 Off", 0ms}}));
    const auto entries = mark.entries();
    ASSERT_EQ(entries.size(), 2u);
    // The time inside the entry is left out of the comparison, so only the text before and after
    // it is checked.
    EXPECT_TRUE(entries[0].starts_with("Debug log.execution.scheduled_action action=ScheduledAction { time: "));
    EXPECT_TRUE(entries[0].ends_with("action: LocomotiveFunction { address: 7, index: 2, value: On } }"));
}

TEST(ExecutionOrders, AnActuatorWithoutAUsableAddressChangesOnlyTheModel) {
    struct Case {
        const char* name;
        std::uint16_t address;
        std::string logged;
    };
    // Address 0 counts as none, and 2049 lies one above the 2048 that the recorded station reports
    // as its highest. Either way the turnout changes in the model and a warning is logged, but no
    // pulse is planned, so no later switch-off is left behind.
    const std::vector<Case> cases{
        {"no address", 0, "Warning log.execution.actuator_without_address actuator=0"},
        {"above the highest", 2049,
         "Warning log.execution.actuator_address_out_of_range actuator=0 address=2049 max=2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.project.infra.actuators.find(rig.motor)->address = c.address;
        fixtures::SourceLogMark mark("ExecutionManager");
        rig.queue(ActuatorState{rig.motor, "Thrown"});
        rig.tick();
        EXPECT_EQ(rig.project.infra.actuators.find(rig.motor)->state, "Thrown");
        EXPECT_EQ(mark.entries(), (std::vector<std::string>{c.logged}));
        EXPECT_TRUE(rig.manager.scheduled_actions.empty());
    }
}

TEST(ExecutionOrders, AnUnknownActuatorIsLoggedAndDropped) {
    Rig rig;
    fixtures::SourceLogMark mark("ExecutionManager");
    rig.queue(ActuatorState{77, "Thrown"});
    rig.tick();
    // Unlike an unusable address this is an error: with no actuator there is no model state to
    // change either.
    EXPECT_EQ(mark.entries(), (std::vector<std::string>{"Error log.execution.actuator_not_found id=ActuatorID(77)"}));
    EXPECT_TRUE(rig.station->calls.empty());
}

TEST(ExecutionOrders, SimulationChangesTheModelAndSendsNothing) {
    Rig rig(ExecutionMode::Simulation);
    const LocomotiveID loco = rig.locomotive(3);
    const TrainID id = rig.train({LocomotiveVehicle{loco, false}}, rig.t[0]);
    rig.queue(TrainSpeed{id, 40.0});
    rig.queue(LocomotiveFunction{loco, 1, LocoFunctionAction::On});
    rig.queue(ActuatorState{rig.motor, "Thrown"});
    rig.tick();
    // By 500 ms the end of a pulse and the slot after it would both have passed, so an order that
    // was merely delayed would show up here.
    rig.tick_at(500ms);
    EXPECT_TRUE(rig.station->calls.empty());
    EXPECT_TRUE(rig.manager.scheduled_actions.empty());
    EXPECT_EQ(rig.get(id).target_speed, 40.0);
    EXPECT_GT(rig.get(id).position.abscissa, 50.0) << "the train follows its target speed";
    EXPECT_EQ(rig.project.infra.actuators.find(rig.motor)->state, "Thrown");
}

TEST(ExecutionOrders, ATurnoutUnderATrainIsNotSwitchedWhereTheModelIsFollowed) {
    for (auto mode : {ExecutionMode::Simulation, ExecutionMode::Normal}) {
        SCOPED_TRACE(mode == ExecutionMode::Simulation ? "Simulation, Manual" : "Normal, Manual");
        Rig rig(mode);
        Train train;
        train.name = "Blocker";
        // The train stands on the turnout's own track, so throwing the motor would change the
        // track beneath it. In Simulation the order is refused and the turnout keeps its Straight
        // state.
        train.position = {rig.turnout, turnout_straight_path, 50.0};
        train.status = TrainStatus::stopped();
        rig.project.trains.add(train);
        fixtures::SourceLogMark mark("ExecutionManager");
        rig.queue(ActuatorState{rig.motor, "Thrown"});
        rig.tick();
        if (mode == ExecutionMode::Simulation) {
            EXPECT_EQ(rig.project.infra.actuators.find(rig.motor)->state, "Straight");
            EXPECT_EQ(mark.entries(), (std::vector<std::string>{
                                          "Error log.execution.turnout_under_train actuator=0 train=Blocker"}));
        } else {
            EXPECT_EQ(rig.project.infra.actuators.find(rig.motor)->state, "Thrown")
                << "in Normal and Manual nothing follows the train, so nothing holds the turnout";
        }
    }
}

TEST(ExecutionTick, ATrainCrossingAShortSensorWithinOneStepReportsIt) {
    Rig rig(ExecutionMode::Simulation);
    Sensor sensor;
    sensor.from = {rig.t[1], straight_path, 60.0};
    sensor.to = {rig.t[1], straight_path, 61.0};
    const SensorID id = rig.project.infra.sensors.add(sensor);
    rebuild_infrastructure(rig.project.infra);
    Locomotive short_loco;
    short_loco.length_mm = 2.0;
    short_loco.max_speed = 500.0;
    const LocomotiveID loco = rig.project.locomotives.add(short_loco);
    const TrainID train = rig.train({LocomotiveVehicle{loco, false}}, rig.t[1], 55.0);
    // The train starts at 55 and ends the step near 75, while the sensor covers only 60 to 61 and
    // the locomotive is 2 mm long. Neither the start nor the end of the step touches the sensor,
    // so only the distance covered in between can trigger it. Speed and target are equal so that
    // no ramp changes the 20 mm.
    rig.get(train).speed = rig.get(train).target_speed = 400.0;  // 20 mm in a 50 ms step
    rig.get(train).status = TrainStatus::running();
    rig.tick();
    // Reports of the first tick are thrown away, so that the list holds only what the 50 ms step
    // causes.
    rig.listener->sensors.clear();
    rig.tick_at(50ms);

    std::vector<bool> reported;
    for (const auto& [s, _] : rig.listener->sensors) {
        if (s.id == id) reported.push_back(s.state);
    }
    // Both changes must be reported, on and then off. Comparing only the final state would hide
    // the passage, since the sensor is off again when the tick ends.
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rig.project.infra.sensors.find(id)->state);
}

TEST(ExecutionTick, TrainCoveredBlocksFollowTheModes) {
    struct Case {
        const char* name;
        ExecutionMode execution;
        InteractionMode interaction;
        bool occupied;
    };
    // Simulation follows the trains even while editing. In Normal mode it takes Auto: under Manual
    // the train is still stored on the block's track, but it does not occupy the block.
    const std::vector<Case> cases{
        {"Simulation, Edit", ExecutionMode::Simulation, InteractionMode::Edit, true},
        {"Normal, Manual", ExecutionMode::Normal, InteractionMode::Manual, false},
        {"Normal, Auto", ExecutionMode::Normal, InteractionMode::Auto, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.execution);
        rig.project.interaction_mode = c.interaction;
        rig.train({}, rig.t[1]);
        rig.tick();
        // The set in the network and the flag on the block are two records of the same fact and
        // have to agree after the tick.
        EXPECT_EQ(rig.project.infra.network.train_occupied_blocks.contains(rig.block), c.occupied);
        EXPECT_EQ(rig.project.infra.blocks.find(rig.block)->occupied, c.occupied);
    }
}

}  // namespace
}  // namespace velmora
