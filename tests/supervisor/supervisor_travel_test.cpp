/*
 * Exercises the supervisor that queues, plans, starts and ends train travels, against one small
 * oval network that a shared fixture rebuilds for the tests needing track. Some tests submit a
 * request and step the simulation, where motion, block occupancy, the supervisor and the
 * application of its orders follow one another in that sequence. Others call queue processing,
 * planning, the stop point, speed or length checks or the state functions directly, setting
 * reservations, occupancy and limits by hand. Reservations and occupancy on the blocks, together
 * with the supervisor's queue, active travels and finished list, are the shared state that most
 * expectations read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "network/sensors.hpp"
#include "network/tracks.hpp"
#include "supervisor/supervisor_state.hpp"
#include "supervisor/supervisor_tick.hpp"
#include "supervisor/travel_operations.hpp"
#include "supervisor/travel_planning.hpp"
#include "supervisor/travel_queue.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_motion.hpp"

namespace velmora {

// GoogleTest finds this through argument-dependent lookup, so it has to stay in velmora itself:
// inside the unnamed namespace below it would not be found, and failed message comparisons would
// lose their readable text.
void PrintTo(const I18nMessage& message, std::ostream* out) { *out << I18nMessage::debug_text(message); }

namespace {

using namespace fixture;
using namespace std::chrono_literals;

// An oval of three blocks of three straights each, A, B and C in that order, closed by a
// turnout whose common end faces C and whose straight leg leads into A; its diverging leg leads
// to the one-straight siding block D. A motor on the turnout starts thrown.
struct Oval {
    Project project = Project::make_new();
    // Tests use positions in this vector, not raw track IDs: s[0..2] make up A, s[3..5] B, s[6..8]
    // C and s[9] D. The straights are 100 mm long, so a block of the oval measures 300 mm.
    std::vector<TrackID> s;  // s[0..8]: the oval's straights, s[9]: the siding
    TrackID turnout = 0;
    ActuatorID motor = 0;
    BlockID a = 0, b = 0, c = 0, d = 0;
    LocomotiveID loco = 0;
    std::shared_ptr<RecordingListener> listener;

    // The network is declared in full on the builder before the rebuild and the path sync run, and
    // only then moved into the project. The listener is attached last, to project.infra, because
    // that is the object the tests change; net.infra is moved from by then.
    Oval() {
        NetworkBuilder net;
        s = net.chain(9);
        turnout = net.turnout();
        s.push_back(net.straight());
        net.connect(at(s[8], straight_b), at(turnout, turnout_common));
        net.connect(at(turnout, turnout_straight), at(s[0], straight_a));
        net.connect(at(turnout, turnout_diverging), at(s[9], straight_a));
        a = net.block("A", at(s[0], straight_a), at(s[2], straight_b));
        b = net.block("B", at(s[3], straight_a), at(s[5], straight_b));
        c = net.block("C", at(s[6], straight_a), at(s[8], straight_b));
        d = net.block("D", at(s[9], straight_a), at(s[9], straight_b));
        motor = net.actuator(turnout, "Motor", "Thrown");
        rebuild_infrastructure(net.infra);
        sync_all_active_paths(net.infra);
        project.infra = std::move(net.infra);
        project.simulation = true;
        project.interaction_mode = InteractionMode::Auto;
        Locomotive l;
        // A placed train is this single 60 mm locomotive, shorter than one straight. The length
        // tests therefore overwrite the train's cached length on a copy.
        l.length_mm = 60.0;
        loco = project.locomotives.add(l);
        listener = record(project.infra);
    }

    // The extent is refreshed on the train stored in the project, looked up again by its new ID,
    // because the local object is only what was passed to add. Trains placed by one Oval share the
    // same locomotive. Block occupancy is not updated here; that happens in tick, or in a test
    // that calls update_train_occupied_blocks itself.
    TrainID place_train(TrackID track, double abscissa, bool forward, double acceleration = 60.0) {
        Train train;
        train.composition = {LocomotiveVehicle{loco, false}};
        train.position = {track, straight_path, abscissa};
        train.forward_direction = forward;
        train.acceleration = acceleration;
        const TrainID id = project.trains.add(train);
        train_refresh_extent(*project.trains.find(id), project.infra, project.locomotives);
        return id;
    }

    // Submitting creates the entry in requests, and marking it queued puts a stamped copy in the
    // queue. Nothing is planned until the queue is processed, and the train need not exist: one
    // test queues train 99. An absent exit or side leaves that choice open to the planner.
    TravelRequestID request(TrainID train, BlockID target, std::optional<BlockSide> exit = std::nullopt,
                            std::optional<BlockSide> side = std::nullopt) {
        const auto id = supervisor_submit_request(project.supervisor, train, exit, target, side);
        supervisor_mark_queued(project.supervisor, project.supervisor.requests.at(id), project.infra.notify());
        return id;
    }

    // What the execution tick does in Simulation with the Auto interaction: move, cover blocks,
    // run the supervisor, and apply its orders to the model.
    std::vector<PendingOrder> tick() {
        // One step is 50 ms, so a train at 50 mm/s covers 2.5 mm per tick. Orders given at the end
        // of a tick can only act on the motion of the next one, which is why the stop and speed
        // tests count one extra tick of travel.
        train_motion_pass(project.trains, project.infra, project.locomotives, ExecutionMode::Simulation,
                          InteractionMode::Auto, 50ms, MonotonicTime{}, holds);
        // Occupancy is refreshed between the motion and the supervisor, so that the supervisor
        // judges the blocks at the positions just reached and not at those of the previous tick.
        update_train_occupied_blocks(project.infra, project.trains);
        project.supervisor.follow_positions = true;
        auto orders = supervisor_tick(project.supervisor, project.infra, project.trains, true);
        for (const PendingOrder& order : *orders) apply(order);
        return *orders;
    }
    // Handles speed and actuator orders; another kind of order falls through without effect, and
    // so does a speed order for a train that is no longer there. Only the target speed is written:
    // the real speed follows in the motion pass.
    void apply(const PendingOrder& order) {
        if (const auto* speed = std::get_if<TrainSpeed>(&order)) {
            Train* train = project.trains.find(speed->train_id);
            if (train == nullptr) return;
            train->target_speed = speed->speed;
            // A zero order leaves the status alone, so the stopped status the tests expect at the
            // end of a travel does not come from here.
            if (speed->speed != 0.0 && train->status == TrainStatus::stopped()) train->status = TrainStatus::running();
        } else if (const auto* state = std::get_if<ActuatorState>(&order)) {
            set_actuator_state(project.infra, state->actuator_id, state->state);
        }
    }
    // Ticks until the train's travel has ended, at most `limit` times; the number of ticks.
    int run_until_finished(TrainID train, int limit = 4000) {
        for (int i = 1; i <= limit; ++i) {
            tick();
            // Absence from active is not enough, since a train whose request still waits in the
            // queue is absent too. The finished list is not filtered by train, so the count is
            // meaningful when no other travel has finished before.
            if (!project.supervisor.active.contains(train) && !project.supervisor.finished.empty()) return i;
        }
        // Tick counts start at 1, so -1 can be told from success by checking for a result above 0.
        // The default limit stands for 200 s of simulated time (4000 × 50 ms).
        return -1;
    }
    // Dereferences the lookup without a check, as does train below, so the ID must exist.
    const Block& block(BlockID id) { return *project.infra.blocks.find(id); }
    const Train& train(TrainID id) { return *project.trains.find(id); }

    // Handed to the motion pass on each tick, so what it holds lasts from one tick to the next for
    // the life of the fixture.
    HoldTable holds;
};

TEST(SupervisorTravel, AToBFinishesAndKeepsOnlyTheBlockUnderTheTrain) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[1], 70.0, true);
    oval.request(id, oval.b);

    // A single tick takes the request from the queue, reserves both the start and the target
    // block, and applies the speed order, so the expectations below need no second step.
    oval.tick();
    ASSERT_TRUE(oval.project.supervisor.active.contains(id)) << "the first step starts the queue";
    EXPECT_TRUE(oval.project.supervisor.queue.empty());
    EXPECT_EQ(oval.block(oval.a).reserved_by, id);
    EXPECT_EQ(oval.block(oval.b).reserved_by, id);
    EXPECT_GT(oval.train(id).target_speed, 0.0) << "leaving A by its End, facing along its paths";

    ASSERT_GT(oval.run_until_finished(id), 0);
    const Train& train = oval.train(id);
    EXPECT_EQ(train.speed, 0.0);
    EXPECT_EQ(oval.project.infra.network.track_to_block.at(train.position.track_id), oval.b);
    EXPECT_LE(train.position.track_id, oval.s[5]);
    EXPECT_EQ(oval.block(oval.b).reserved_by, id);
    EXPECT_FALSE(oval.block(oval.a).reserved_by);
    ASSERT_EQ(oval.project.supervisor.finished.size(), 1u);
    const Travel& done = oval.project.supervisor.finished.front();
    EXPECT_TRUE(done.end_time.has_value());
    EXPECT_EQ(done.to.block_id, oval.b);
    // Once the travel is over, the supervisor's working sets must be empty again, or the train
    // would still count as arriving or stopping.
    EXPECT_TRUE(oval.project.supervisor.arrived.empty());
    EXPECT_TRUE(oval.project.supervisor.stopping.empty());
}

TEST(SupervisorTravel, TheTurnoutOfALaterRouteIsSetWhenTheTrainEntersItsStartBlock) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[4], 70.0, true);
    // Leaving B by its Start would lead directly into A, so the exit side is what forces the
    // longer way: B to C, then C to A over the turnout's straight leg, for which the motor must
    // leave "Thrown".
    oval.request(id, oval.a, BlockSide::End);  // round by C, through the turnout
    oval.tick();
    ASSERT_TRUE(oval.project.supervisor.active.contains(id));
    ASSERT_GE(oval.project.supervisor.active.at(id).routes.size(), 2u);
    EXPECT_EQ(oval.project.infra.actuators.find(oval.motor)->state, "Thrown") << "not before the train gets there";

    bool set_on_entry = false;
    for (int i = 0; i < 4000 && oval.project.supervisor.active.contains(id); ++i) {
        const auto orders = oval.tick();
        for (const PendingOrder& order : orders) {
            if (std::holds_alternative<ActuatorState>(order)) {
                // Read after the tick, so the current block is the one the supervisor had when it
                // gave the order. A later actuator order overwrites the flag, so the last one
                // decides.
                set_on_entry = oval.project.supervisor.current_blocks.at(id) == oval.c;
            }
        }
    }
    EXPECT_TRUE(set_on_entry);
    EXPECT_EQ(oval.project.infra.actuators.find(oval.motor)->state, "Straight");
    EXPECT_EQ(oval.train(id).status, TrainStatus::stopped());
    EXPECT_EQ(oval.project.infra.network.track_to_block.at(oval.train(id).position.track_id), oval.a);
    EXPECT_EQ(oval.block(oval.a).reserved_by, id);
    for (BlockID other : {oval.b, oval.c}) EXPECT_FALSE(oval.block(other).reserved_by);
}

TEST(SupervisorTravel, TurningBackInABlockToReachTheOtherBranch) {
    Oval oval;
    // In the siding, facing its dead end: the way out is backwards, into C, and A lies beyond a
    // turn in C.
    const TrainID id = oval.place_train(oval.s[9], 80.0, true);
    oval.place_train(oval.s[4], 70.0, true);  // standing in B: the way round is closed
    update_train_occupied_blocks(oval.project.infra, oval.project.trains);
    oval.request(id, oval.a);
    oval.tick();
    ASSERT_TRUE(oval.project.supervisor.active.contains(id));
    EXPECT_LT(oval.train(id).target_speed, 0.0);
    EXPECT_EQ(oval.project.infra.actuators.find(oval.motor)->state, "Thrown");

    // It stops in C, and leaves forwards once it stands, the turnout set for A.
    bool stopped_to_turn = false, turned = false;
    // The turn is recognised by two changes of target speed across a tick: from negative to zero
    // when the stop is ordered, then from zero to positive when the train leaves the other way.
    // The flags keep that order, so a departure without an earlier stop does not count.
    for (int i = 0; i < 4000 && oval.project.supervisor.active.contains(id); ++i) {
        const double before = oval.train(id).target_speed;
        oval.tick();
        // A zero target only begins the braking. The train may still be rolling over the turnout
        // at this point, so the motor must not have moved yet.
        if (before < 0.0 && oval.train(id).target_speed == 0.0) {
            stopped_to_turn = true;
            EXPECT_EQ(oval.project.supervisor.current_blocks.at(id), oval.c);
            EXPECT_EQ(oval.project.infra.actuators.find(oval.motor)->state, "Thrown") << "not while it runs over it";
        }
        if (before == 0.0 && oval.train(id).target_speed > 0.0 && stopped_to_turn && !turned) {
            turned = true;
            // The motion pass ran before the order in this same tick, so the speed seen here is
            // the one the train had when it was told to leave: it must be standing. The motor
            // order was applied in the same tick or earlier, so its new state is already visible.
            EXPECT_EQ(oval.train(id).speed, 0.0);
            EXPECT_EQ(oval.project.supervisor.current_blocks.at(id), oval.c);
            EXPECT_EQ(oval.project.infra.actuators.find(oval.motor)->state, "Straight");
        }
    }
    EXPECT_TRUE(stopped_to_turn);
    EXPECT_TRUE(turned);
    EXPECT_EQ(oval.train(id).status, TrainStatus::stopped());
    EXPECT_EQ(oval.project.infra.network.track_to_block.at(oval.train(id).position.track_id), oval.a);
}

// A request that can't start stays in the queue, and each processing run then reports
// travel_queue_changed, which makes the runs countable. Twenty-one steps, 0 to 20, are just enough
// to see the third run.
TEST(SupervisorQueue, RunsOnTheFirstStepAndEveryTenthAfter) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[7], 50.0, true);
    // Overwrites the position given by place_train, because the turnout belongs to no block. The
    // request then fails for want of a start block each time and is never used up.
    oval.project.trains.find(id)->position = {oval.turnout, turnout_diverging_path, 50.0};  // in no block
    oval.request(id, oval.b);
    std::vector<int> runs;
    for (int i = 0; i < 21; ++i) {
        // Cleared before each step, so that an event from queuing the request or from an earlier
        // run is not counted for this one.
        oval.listener->events.clear();
        oval.tick();
        for (const std::string& e : oval.listener->events) {
            if (e == "travel_queue_changed") {
                runs.push_back(i);
                break;
            }
        }
    }
    EXPECT_EQ(runs, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(oval.project.supervisor.queue.front().status, (I18nMessage{"travel.error.loco_not_in_block", {}}));
}

TEST(SupervisorQueue, ASecondRequestForATravellingTrainWaitsAndAGoneTrainsRequestVanishes) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[1], 70.0, true);
    oval.request(id, oval.b);
    oval.request(id, oval.c);
    oval.request(99, oval.c);
    // Processes the queue without a tick, so the returned orders are not applied and no train
    // moves. Of the three requests, the first starts, the second stays with a reason, and the one
    // for train 99, which does not exist, is dropped.
    const auto orders = supervisor_process_queue(oval.project.supervisor, oval.project.infra, oval.project.trains);
    ASSERT_EQ(oval.project.supervisor.queue.size(), 1u);
    EXPECT_EQ(oval.project.supervisor.queue.front().status,
              (I18nMessage{"travel.error.already_travelling_to", {{"target_block", "B"}}}));
    ASSERT_EQ(orders.size(), 1u) << "a route that needs no turnout orders only the speed";
    EXPECT_EQ(std::get<TrainSpeed>(orders[0]).train_id, id);
    // The request kept with the active travel still has the status it was queued with; the refusal
    // text belongs to the second request alone.
    EXPECT_EQ(oval.project.supervisor.active.at(id).original_request->status,
              (I18nMessage{"travel.status.queued", {}}));
}

// The expected sign is the product of two choices: End counts as plus and Start as minus, facing
// forward as plus and backward as minus. Leaving by Start while facing backward gives minus times
// minus, so the speed is positive.
TEST(SupervisorQueue, TheStartSignFollowsTheExitSideTheBlockAndTheTrainsFacing) {
    struct Case {
        BlockSide exit;
        bool forward;
        double sign;
    };
    // A is crossed along its paths; leaving by its End goes to B, by its Start through the
    // turnout to C.
    for (const Case& c : {Case{BlockSide::End, true, 1.0}, Case{BlockSide::End, false, -1.0},
                          Case{BlockSide::Start, true, -1.0}, Case{BlockSide::Start, false, 1.0}}) {
        // A new oval for each case, because processing the request starts a travel and reserves
        // blocks, which would refuse the next case.
        Oval oval;
        const TrainID id = oval.place_train(oval.s[1], 50.0, c.forward);
        oval.request(id, c.exit == BlockSide::End ? oval.b : oval.c, c.exit);
        const auto orders = supervisor_process_queue(oval.project.supervisor, oval.project.infra, oval.project.trains);
        ASSERT_FALSE(orders.empty()) << "forward " << c.forward;
        // The speed order is expected last, after an order for the turnout if the route has one.
        // Leaving by Start crosses the turnout, so the first order can't be relied on.
        const double speed = std::get<TrainSpeed>(orders.back()).speed;
        EXPECT_EQ(speed > 0.0 ? 1.0 : -1.0, c.sign) << "forward " << c.forward << " exit " << block_side_name(c.exit);
        EXPECT_EQ(std::abs(speed), 50.0);
    }
}

TEST(StopPoint, BrakingDistanceAndMarginFromTheFarEnd) {
    Oval oval;
    // In B (300 mm, entered at its Start) at 100 mm/s with acceleration 100: 50 mm to brake, the
    // 5 mm it runs in the tick before it acts, and 20 of margin, so the stop is due 75 mm from the
    // far end.
    struct Case {
        // An index into oval.s, despite its type: it is translated to a real track ID when the
        // train is placed.
        TrackID track;
        double abscissa, acceleration;
        bool due;
    };
    // On s[5] the distance left in B is 100 minus the abscissa: 24 leaves 76 mm, not yet due, and
    // 25 leaves exactly 75 mm, due. With acceleration 0 no braking distance is added, and at 10
    // mm/s the tick takes 0.5 mm, so the limit is 20.5 mm: 79 leaves 21 and 80 leaves 20. On s[4],
    // 99 still leaves 101 mm.
    for (const Case& c : {Case{5, 24.0, 100.0, false}, Case{5, 25.0, 100.0, true}, Case{5, 79.0, 0.0, false},
                          Case{5, 80.0, 0.0, true}, Case{4, 99.0, 100.0, false}}) {
        const TrainID id = oval.place_train(oval.s[c.track], c.abscissa, true, c.acceleration);
        Train& train = *oval.project.trains.find(id);
        train.speed = train.target_speed = c.acceleration > 0.0 ? 100.0 : 10.0;
        EXPECT_EQ(stop_point_due(oval.project.supervisor, train, oval.project.infra, oval.b, BlockSide::Start), c.due)
            << c.track << " " << c.abscissa;
        // Removed before the next case, so that one train at a time stands in B.
        oval.project.trains.remove(id);
    }
    // This train stands near the end of a track, but in C: the stop point of B does not apply to a
    // train outside B.
    const TrainID outside = oval.place_train(oval.s[7], 99.0, true);
    EXPECT_FALSE(stop_point_due(oval.project.supervisor, oval.train(outside), oval.project.infra, oval.b, BlockSide::Start));
}

TEST(TravelSpeed, CruiseSpeedHeldDownByLimitsUnderAndAhead) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[1], 50.0, true, 0.0);
    Supervisor& supervisor = oval.project.supervisor;
    const Train& train = oval.train(id);
    EXPECT_EQ(supervisor_travel_speed(supervisor, train, false, {}, oval.project.infra), (TravelSpeed{50.0, {}}));

    // With no acceleration only a limit within 12.5 mm ahead counts (the margin and the 2.5 mm
    // run in the tick before the train acts): s[2] starts 50 mm ahead.
    oval.project.infra.speed_limits.tracks[oval.s[2]] = 30.0;
    EXPECT_EQ(supervisor_travel_speed(supervisor, train, false, {}, oval.project.infra).speed, 50.0);
    // A copy, so that moving it leaves the stored train at 50 for the checks further down. At 91
    // the limited track is 9 mm ahead, within the 12.5 mm, and its 30 applies; at 87 it is 13 mm
    // ahead and does not count yet.
    Train near = train;
    near.position.abscissa = 91.0;
    EXPECT_EQ(supervisor_travel_speed(supervisor, near, false, {}, oval.project.infra),
              (TravelSpeed{30.0, SpeedLimitRecord{SpeedLimitKind::Track, oval.s[2], 30.0, true}}));
    near.position.abscissa = 87.0;
    EXPECT_EQ(supervisor_travel_speed(supervisor, near, false, {}, oval.project.infra).speed, 50.0);

    // Under the train, and the cruise speed in place of the 50.
    oval.project.infra.speed_limits.tracks[oval.s[1]] = 20.0;
    // The lowest value wins: a cruise speed of 15 stays below the limit of 20, while 70 is held
    // down to 20. The result then names the limit, its last field telling a limit under the train
    // (false) from one ahead (true).
    supervisor.cruise_speeds[id] = 15.0;
    EXPECT_EQ(supervisor_travel_speed(supervisor, train, false, {}, oval.project.infra).speed, 15.0);
    supervisor.cruise_speeds[id] = 70.0;
    EXPECT_EQ(supervisor_travel_speed(supervisor, train, false, {}, oval.project.infra),
              (TravelSpeed{20.0, SpeedLimitRecord{SpeedLimitKind::Track, oval.s[1], 20.0, false}}));
}

TEST(TravelPlanning, EachConstraintDroppedInTurnNamesWhatStandsInTheWay) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[1], 70.0, true);
    TravelConstraints constraints;
    constraints.train = id;
    constraints.strict = true;
    // Captures by reference, so a later call sees the reservations, occupancy and constraints as
    // the test has changed them since.
    auto plan = [&](BlockID target) {
        return supervisor_plan_travel(oval.project.infra, oval.a, BlockSide::End, target, std::nullopt, constraints,
                                      oval.project.trains);
    };
    ASSERT_TRUE(plan(oval.c).has_value());

    // Held by a train other than the one planned for. The same block gives two refusals: as a
    // block on the way to C it is listed in the details, as the target itself it gives
    // target_reserved.
    oval.project.infra.blocks.find(oval.b)->reserved_by = 42;
    ASSERT_FALSE(plan(oval.c).has_value());
    EXPECT_EQ(plan(oval.c).error(), (I18nMessage{"travel.error.path_blocked", {{"blocking_details", "B (réservé)"}}}));
    EXPECT_EQ(plan(oval.b).error().key, "travel.error.target_reserved") << "from the strict search, unchanged";
    // B is now both reserved and occupied, and the message gives only the occupation.
    oval.project.infra.blocks.find(oval.b)->occupied = true;
    EXPECT_EQ(plan(oval.c).error(), (I18nMessage{"travel.error.path_blocked", {{"blocking_details", "B (occupé)"}}}));

    // Both obstacles are lifted so that the turnout lock is the only reason left for the next
    // refusal. The lock is cleared in turn before the unknown block is tried, whose name is given
    // as "?".
    oval.project.infra.blocks.find(oval.b)->reserved_by.reset();
    oval.project.infra.blocks.find(oval.b)->occupied = false;
    // Through the turnout, which a train in transit holds.
    constraints.locked_tracks = {oval.turnout};
    const auto locked = supervisor_plan_travel(oval.project.infra, oval.a, BlockSide::Start, oval.c, std::nullopt,
                                               constraints, oval.project.trains);
    ASSERT_FALSE(locked.has_value());
    EXPECT_EQ(locked.error(), (I18nMessage{"travel.error.track_locked", {}}));

    constraints.locked_tracks.clear();
    const auto unknown = supervisor_plan_travel(oval.project.infra, oval.a, BlockSide::End, 77, std::nullopt,
                                                constraints, oval.project.trains);
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error(), (I18nMessage{"travel.error.no_physical_path", {{"from_block", "A"}, {"to_block", "?"}}}));
}

TEST(TrainLengthCheck, TheRefusalGivesWholeMillimetres) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[1], 70.0, true, 100.0);
    Train train = oval.train(id);
    // The extent from place_train describes the 60 mm locomotive, so it is cleared and the cached
    // length carries the length under test.
    train.cached_length = 260.1;
    train.extent.clear();
    const auto& routes = oval.project.infra.network.routes;
    std::optional<std::uint32_t> a_to_b;
    // Route IDs come from the rebuild, so the route is found by its end blocks instead of a fixed
    // number.
    for (const auto& [route_id, route] : routes) {
        if (route.from.block_id == oval.a && route.to.block_id == oval.b) a_to_b = route_id;
    }
    ASSERT_TRUE(a_to_b);
    // 260.1 + 50² / 200 + 40 = 312.6: B (300 mm) is too short.
    const auto refusal = supervisor_check_train_length({*a_to_b}, train, 50.0, oval.project.infra);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal, (I18nMessage{"travel.error.train_too_long", {{"block_name", "B"},
                                                                       {"block_length", "300"},
                                                                       {"train_length", "260"},
                                                                       {"needed_length", "313"}}}));
    // 240 + 12.5 + 40 = 292.5 mm fits in the 300 mm of B. An empty route list and an unknown route
    // ID give no refusal either.
    train.cached_length = 240.0;
    EXPECT_FALSE(supervisor_check_train_length({*a_to_b}, train, 50.0, oval.project.infra));
    EXPECT_FALSE(supervisor_check_train_length({}, train, 50.0, oval.project.infra));
    EXPECT_FALSE(supervisor_check_train_length({9999}, train, 50.0, oval.project.infra));

    // B falling 5 % the way the train enters it: with sensitivity 10 the train runs 1.5 times as
    // far while it brakes, 240 + 1.5 × 12.5 + 40 = 298.75, and 5 mm longer does not fit.
    for (TrackID track : {oval.s[3], oval.s[4], oval.s[5]}) {
        oval.project.infra.tracks.find(track)->port_altitudes[straight_b] = -5.0;
    }
    EXPECT_FALSE(supervisor_check_train_length({*a_to_b}, train, 50.0, oval.project.infra, 10.0));
    // Without the sensitivity argument 245 + 12.5 + 40 = 297.5 mm still fits. With sensitivity 10
    // the braking part grows to 18.75, and 303.75 mm is refused, given as 304.
    train.cached_length = 245.0;
    EXPECT_FALSE(supervisor_check_train_length({*a_to_b}, train, 50.0, oval.project.infra)) << "flat for a train that feels no grade";
    const auto on_descent = supervisor_check_train_length({*a_to_b}, train, 50.0, oval.project.infra, 10.0);
    ASSERT_TRUE(on_descent.has_value());
    EXPECT_EQ(on_descent->params.at("needed_length"), "304");
}

// The train holds A, B and D, and another train holds C. A block is released only if it belongs to
// the travel, is reserved by this train, is not occupied and is not in the kept set, so each of
// the four blocks checks one of these conditions.
TEST(SupervisorState, ReleasingKeepsOccupiedForeignAndKeptBlocks) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[1], 70.0, true);
    Travel travel;
    travel.from = {oval.a, BlockSide::End};
    // Routes leaving B bring B and C into the travel next to its start block A, while D stays
    // outside it.
    for (const auto& [route_id, route] : oval.project.infra.network.routes) {
        if (route.from.block_id == oval.b) travel.routes.push_back(route_id);
    }
    for (BlockID block : {oval.a, oval.b, oval.d}) oval.project.infra.blocks.find(block)->reserved_by = id;
    oval.project.infra.blocks.find(oval.b)->occupied = true;
    oval.project.infra.blocks.find(oval.c)->reserved_by = 42;
    supervisor_release_travel_blocks(travel, id, oval.project.infra, {oval.a});
    EXPECT_EQ(oval.block(oval.a).reserved_by, id) << "kept";
    supervisor_release_travel_blocks(travel, id, oval.project.infra, {});
    EXPECT_FALSE(oval.block(oval.a).reserved_by);
    EXPECT_EQ(oval.block(oval.b).reserved_by, id) << "occupied";
    EXPECT_EQ(oval.block(oval.c).reserved_by, 42u) << "another train's";
    EXPECT_EQ(oval.block(oval.d).reserved_by, id) << "not a block of the travel";
}

// One travel more than the history holds: the list comes back newest first, from 51 down to 2, and
// travel 1 has dropped out.
TEST(SupervisorState, TheHistoryHoldsTheFiftyNewest) {
    Supervisor supervisor;
    for (TravelID id = 1; id <= 51; ++id) {
        Travel travel;
        travel.id = id;
        supervisor_record_finished(supervisor, travel);
    }
    const auto finished = supervisor_finished_travels(supervisor);
    ASSERT_EQ(finished.size(), 50u);
    EXPECT_EQ(finished.front().id, 51u);
    EXPECT_EQ(finished.back().id, 2u);
}

// The status and submission time are written on the queue's copies, never on the stored request,
// so the same request can be queued again from a clean state. Queuing does not look for
// duplicates.
TEST(SupervisorState, QueuingTwiceGivesTwoStampedCopies) {
    Supervisor supervisor;
    RecordingListener listener;
    const auto id = supervisor_submit_request(supervisor, 3, BlockSide::End, 4, std::nullopt);
    supervisor_mark_queued(supervisor, supervisor.requests.at(id), listener);
    supervisor_mark_queued(supervisor, supervisor.requests.at(id), listener);
    ASSERT_EQ(supervisor.queue.size(), 2u);
    EXPECT_TRUE(supervisor.queue[0].submitted_at.has_value());
    EXPECT_EQ(supervisor.queue[1].status, (I18nMessage{"travel.status.queued", {}}));
    EXPECT_FALSE(supervisor.requests.at(id).status.has_value());
    EXPECT_FALSE(supervisor.requests.at(id).submitted_at.has_value());
}

TEST(SupervisorState, CancellingStopsTheTrainAndOrdersAStopOnlyOnTheLayout) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[1], 70.0, true);
    oval.request(id, oval.b);
    oval.request(id, oval.c);
    // Starts the travel to B and leaves the request for C waiting, so the cancellation meets one
    // of each.
    oval.tick();
    ASSERT_TRUE(oval.project.supervisor.active.contains(id));
    cancel_train_travel(oval.project, id);
    EXPECT_FALSE(oval.project.supervisor.active.contains(id));
    EXPECT_EQ(oval.train(id).target_speed, 0.0);
    EXPECT_TRUE(oval.project.pending_orders.empty()) << "in Simulation the motion brakes the train";
    EXPECT_FALSE(oval.block(oval.b).reserved_by);
    EXPECT_EQ(oval.project.supervisor.queue.size(), 1u) << "its other request stays queued";

    oval.project.simulation = false;
    // Outside simulation the stop order is written even for a train the project does not have, so
    // a caller can't take a pending order as proof that the train exists.
    cancel_train_travel(oval.project, 99);
    EXPECT_EQ(oval.project.pending_orders, (std::vector<PendingOrder>{TrainSpeed{99, 0.0}}));

    // Unlike the cancellation, this also removes the train's waiting requests and its current
    // block entry.
    supervisor_forget_locomotive(oval.project.supervisor, id, oval.project.infra);
    EXPECT_TRUE(oval.project.supervisor.queue.empty());
    EXPECT_FALSE(oval.project.supervisor.current_blocks.contains(id));
}

TEST(SupervisorTick, OutsideAutoATrainKeepsOnlyTheOccupiedBlockItReserves) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[1], 70.0, true);
    Supervisor& supervisor = oval.project.supervisor;
    // With positions not followed, the current block comes from the blocks the train reserves and
    // that are occupied. The train was placed in A, yet B is expected because B is the one marked
    // occupied.
    supervisor.follow_positions = false;
    for (BlockID block : {oval.a, oval.b}) oval.project.infra.blocks.find(block)->reserved_by = id;
    oval.project.infra.blocks.find(oval.b)->occupied = true;

    EXPECT_TRUE(supervisor_tick(supervisor, oval.project.infra, oval.project.trains, false)->empty());
    EXPECT_EQ(supervisor.current_blocks.at(id), oval.b);
    EXPECT_FALSE(oval.block(oval.a).reserved_by);
    EXPECT_EQ(oval.block(oval.b).reserved_by, id);
    EXPECT_EQ(supervisor.tick_count, 1u);

    oval.project.infra.blocks.find(oval.b)->occupied = false;
    supervisor_tick(supervisor, oval.project.infra, oval.project.trains, false);
    // The entry remains but holds no block: with nothing occupied, the train has no known place
    // and loses its last reservation.
    EXPECT_EQ(supervisor.current_blocks.at(id), std::nullopt);
    EXPECT_FALSE(oval.block(oval.b).reserved_by);
}

// The first route enters C by its End and the second leaves by that same End, which is what makes
// C a turn-back block. A is just as short as C, so naming C in the refusal shows that the turn is
// checked first.
TEST(TrainLengthCheck, ATurnBackBlockIsCheckedBeforeTheTarget) {
    Oval oval;
    const TrainID id = oval.place_train(oval.s[9], 50.0, true, 100.0);
    Train train = oval.train(id);
    train.cached_length = 250.0;
    train.extent.clear();
    std::vector<std::uint32_t> routes(2);
    for (const auto& [route_id, route] : oval.project.infra.network.routes) {
        if (route.from.block_id == oval.d && route.to == BlockEnd{oval.c, BlockSide::End}) routes[0] = route_id;
        if (route.from == BlockEnd{oval.c, BlockSide::End} && route.to.block_id == oval.a) routes[1] = route_id;
    }
    // 250 + 12.5 + 40 = 302.5 mm in C, where the train turns, and in A.
    const auto refusal = supervisor_check_train_length(routes, train, 50.0, oval.project.infra);
    ASSERT_TRUE(refusal.has_value());
    // The exact half, 302.5, is given as 302, whereas 312.6 in the other length test becomes 313.
    // The target is named as well, since the block that is too short is not the one requested.
    EXPECT_EQ(*refusal, (I18nMessage{"travel.error.train_too_long_to_reverse", {{"block_name", "C"},
                                                                                  {"block_length", "300"},
                                                                                  {"train_length", "250"},
                                                                                  {"needed_length", "302"},
                                                                                  {"target_name", "A"}}}));
}

}  // namespace
}  // namespace velmora
