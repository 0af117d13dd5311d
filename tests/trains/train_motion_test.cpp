/*
 * Checks one motion step of a train: the speed ramp and grade factor, the walk of the front along
 * the links, the derailment or block that ends it, and the extent and sensor records that follow.
 * `train_move_and_detect` runs the whole step; `follow_trajectory` and `update_extent_after_move`
 * are also called alone, in that order, because the second needs the spans the first has swept.
 * `train_motion_pass` applies motion to a table of trains according to two modes. Distances are
 * real millimetres and abscissas drawn ones, with the track's length factor between them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_motion.hpp"
#include "trains/trajectory.hpp"

namespace velmora {
namespace {

using namespace fixture;
using namespace std::chrono_literals;

constexpr auto tick = 50ms;

// A row of straights and a table with one locomotive of `loco_length`.
struct Line {
    NetworkBuilder net;
    std::vector<TrackID> t;
    EntityManager<Locomotive> locomotives;
    LocomotiveID loco = 0;

    // Does not rebuild the network, so that a test can first change lengths, altitudes, sensors or
    // blocks. `rebuild` then has to come before `train_at`, which already traces an extent.
    explicit Line(int tracks, double loco_length = 40.0, double sensitivity = 5.0) {
        t = net.chain(tracks);
        Locomotive locomotive;
        locomotive.length_mm = loco_length;
        locomotive.grade_sensitivity = sensitivity;
        loco = locomotives.add(locomotive);
    }
    void rebuild() { rebuild_infrastructure(net.infra); }

    // A running train of the locomotive, its front at `abscissa` on track `track`.
    Train train_at(TrackID track, double abscissa, bool forward = true, double speed = 0.0) {
        Train train;
        train.id = 7;
        train.composition = {LocomotiveVehicle{loco, false}};
        train.position = {track, straight_path, abscissa};
        train.forward_direction = forward;
        train.speed = speed;
        // Equal to the speed, so no ramp blurs the distance: 500 ms at 100 mm/s cover exactly 50
        // mm.
        train.target_speed = speed;
        train.status = TrainStatus::running();
        train_refresh_extent(train, net.infra, locomotives);
        return train;
    }
    MotionRecord step(Train& train, std::chrono::nanoseconds elapsed = tick, bool sensor_mode = false) {
        return train_move_and_detect(train, net.infra, locomotives, elapsed, sensor_mode);
    }
};

// An acceleration of 100 over a 50 ms tick changes the speed by 5, so eight steps reach 40 and
// eight more end at 0. After seven braking steps a speed of 5 is left and the train still counts
// as running; the step that reaches 0 stops it. Starting on the sixth of ten tracks keeps both
// ends out of reach.
TEST(TrainMotion, TheSpeedRampsTowardsTheTargetAndAStopEndsRunning) {
    Line line(10);
    line.rebuild();
    Train train = line.train_at(line.t[5], 50.0);
    train.acceleration = 100.0;
    train.target_speed = 40.0;
    line.step(train);
    EXPECT_DOUBLE_EQ(train.speed, 5.0);
    for (int i = 1; i < 8; ++i) line.step(train);
    EXPECT_DOUBLE_EQ(train.speed, 40.0);
    line.step(train);
    EXPECT_DOUBLE_EQ(train.speed, 40.0) << "the ramp never overshoots the target";

    train.target_speed = 0.0;
    for (int i = 0; i < 7; ++i) line.step(train);
    EXPECT_EQ(train.status, TrainStatus::running());
    line.step(train);
    EXPECT_EQ(train.speed, 0.0);
    EXPECT_EQ(train.status, TrainStatus::stopped());
}

TEST(TrainMotion, AStandingTrainYieldsNoSweep) {
    Line line(3);
    line.rebuild();
    Train train = line.train_at(line.t[1], 50.0);
    const MotionRecord record = line.step(train);
    EXPECT_EQ(record.sweep_sign, 0.0);
    EXPECT_TRUE(record.swept.empty());
    EXPECT_EQ(record.covered_before, record.covered_after);
    EXPECT_EQ(train.position.abscissa, 50.0);
}

// The factor is 1 - sensitivity * grade, held between 0.3 and 1.5: 1 - 10 * 0.02 = 0.8, while 1 -
// 100 * 0.1 = -9 is raised to 0.3 and 1 + 100 * 0.1 = 11 lowered to 1.5. Sensitivity 0 switches
// the effect off.
TEST(GradeFactor, ClampedBetweenThePointThreeAndOnePointFive) {
    struct Case {
        double sensitivity, grade, factor;
    };
    for (const Case& c : {Case{10, 0.02, 0.8}, Case{10, -0.02, 1.2}, Case{100, 0.1, 0.3}, Case{100, -0.1, 1.5},
                          Case{0, 0.5, 1.0}}) {
        EXPECT_NEAR(grade_factor_for(c.sensitivity, c.grade), c.factor, 1e-12) << c.sensitivity << " " << c.grade;
    }
}

TEST(GradeFactor, TheGradeIsTakenTheWayTheTrainRuns) {
    // A steady 2 % climb from t0 towards t3.
    Line line(4, 40.0, 10.0);
    // Port b of one track has the altitude of port a of the next, so the climb has no steps. 2 mm
    // per 100 mm is a grade of 0.02, which sensitivity 10 turns into 0.8 uphill and 1.2 downhill.
    for (int i = 0; i < 4; ++i) {
        TrackInstance& track = *line.net.infra.tracks.find(line.t[i]);
        track.port_altitudes[straight_a] = 2.0 * i;
        track.port_altitudes[straight_b] = 2.0 * (i + 1);
    }
    line.rebuild();
    struct Case {
        bool forward;
        double speed, factor;
    };
    // Facing and the sign of the speed combine: running backwards while facing down is uphill
    // again. A speed of 0 counts as running forwards.
    for (const Case& c : {Case{true, 0.0, 0.8}, Case{true, 10.0, 0.8}, Case{false, 10.0, 1.2}, Case{true, -10.0, 1.2},
                          Case{false, -10.0, 0.8}}) {
        Train train = line.train_at(line.t[2], 50.0, c.forward, c.speed);
        line.step(train, 0ns);
        EXPECT_NEAR(train.grade_factor, c.factor, 1e-12) << "forward " << c.forward << " speed " << c.speed;
    }

    // A derailed train keeps its factor up to date but stays where it is.
    Train derailed = line.train_at(line.t[2], 50.0, true, 10.0);
    derailed.status = TrainStatus::derailed("End of track (no connection)");
    // A value the slope does not give, so the 0.8 below can only come from the next step.
    derailed.grade_factor = 1.0;
    line.step(derailed);
    EXPECT_NEAR(derailed.grade_factor, 0.8, 1e-12);
    EXPECT_EQ(derailed.position.abscissa, 50.0);
}

TEST(TrainMotion, TheFrontFollowsLinksAndCarriesTheOvershootOverToTheNextPath) {
    Line line(3);
    line.net.infra.tracks.find(line.t[1])->real_length = 200.0;  // t1 measures twice its drawn length
    line.rebuild();
    Train train = line.train_at(line.t[0], 90.0, true, 100.0);
    const MotionRecord record = line.step(train, 500ms);  // 50 mm: 10 on t0, 40 real = 20 drawn on t1
    EXPECT_EQ(train.position.track_id, line.t[1]);
    EXPECT_NEAR(train.position.abscissa, 20.0, 1e-9);
    EXPECT_TRUE(train.forward_direction);
    EXPECT_EQ(record.sweep_sign, 1.0);
    ASSERT_EQ(record.swept.size(), 2u);
    EXPECT_EQ(record.swept[0], (TrackSpan{line.t[0], straight_path, 90.0, 100.0, 1.0}));
    EXPECT_EQ(record.swept[1].length_factor, 2.0);
    EXPECT_DOUBLE_EQ(train.distance_travelled, 50.0);

    // Backwards, the front trails: the same way back.
    train.speed = train.target_speed = -100.0;
    line.step(train, 500ms);
    EXPECT_EQ(train.position.track_id, line.t[0]);
    EXPECT_NEAR(train.position.abscissa, 90.0, 1e-9);
    EXPECT_TRUE(train.forward_direction);
    EXPECT_DOUBLE_EQ(train.distance_travelled, 100.0);
}

TEST(TrainMotion, AnUnconnectedEndStopsTheFrontExactlyThereAndDerails) {
    Line line(2);
    line.rebuild();
    Train train = line.train_at(line.t[1], 90.0, true, 100.0);
    // 100 mm are asked for and 10 are left. Running out of track moves the front up to the end
    // before it derails, whereas a misaligned turnout leaves it where the step began.
    line.step(train, 1s);
    EXPECT_EQ(train.position, (NetworkPosition{line.t[1], straight_path, 100.0}));
    EXPECT_EQ(train.status, TrainStatus::derailed("End of track (no connection)"));
    EXPECT_EQ(train.speed, 0.0);
    EXPECT_EQ(train.target_speed, 0.0);

    // Derailed, it does not move again.
    train.speed = train.target_speed = 100.0;
    line.step(train, 1s);
    EXPECT_EQ(train.position.abscissa, 100.0);
}

// s0 leads into the turnout's common end; its straight leg goes on to s1 and its diverging leg
// to s2.
struct Junction {
    NetworkBuilder net;
    TrackID s0, turnout, s1, s2;
    EntityManager<Locomotive> locomotives;
    Junction() {
        s0 = net.straight();
        turnout = net.turnout();
        s1 = net.straight();
        s2 = net.straight();
        net.connect(at(s0, straight_b), at(turnout, turnout_common));
        net.connect(at(turnout, turnout_straight), at(s1, straight_a));
        net.connect(at(turnout, turnout_diverging), at(s2, straight_a));
        rebuild_infrastructure(net.infra);
    }
    Train train_at(NetworkPosition front, bool forward, double speed) {
        Train train;
        train.position = front;
        train.forward_direction = forward;
        train.speed = train.target_speed = speed;
        train.status = TrainStatus::running();
        train.composition = {Wagon{{}, 10.0, true}};
        return train;
    }
};

TEST(TrainMotion, ATurnoutEnteredFromItsInactiveLegDerailsTheTrainWhereItWas) {
    Junction j;
    // On s2 heading for the turnout's diverging leg (decreasing abscissa) while it is set straight.
    Train train = j.train_at({j.s2, straight_path, 20.0}, false, 100.0);
    // The turnout is 20 mm away and 50 are asked for, yet the front does not even move up to it:
    // the walk is dropped whole.
    train_move_and_detect(train, j.net.infra, j.locomotives, 500ms, false);
    EXPECT_EQ(train.status, TrainStatus::derailed("Turnout misaligned"));
    EXPECT_EQ(train.position, (NetworkPosition{j.s2, straight_path, 20.0}));

    // From the common end the active path is taken, whichever it is.
    for (PathID active : {turnout_straight_path, turnout_diverging_path}) {
        // Changed without a rebuild, so the walk must read the active path when it enters the
        // turnout. Of the 50 mm, 10 are used up on s0 and 40 remain for either leg.
        j.net.infra.tracks.find(j.turnout)->active_path_id = active;
        Train through = j.train_at({j.s0, straight_path, 90.0}, true, 100.0);
        train_move_and_detect(through, j.net.infra, j.locomotives, 500ms, false);
        EXPECT_EQ(through.status, TrainStatus::running());
        EXPECT_EQ(through.position.track_id, j.turnout);
        EXPECT_EQ(through.position.path_id, active);
        EXPECT_NEAR(through.position.abscissa, 40.0, 1e-9);
    }
}

TEST(TrainMotion, DerailmentReasonsNameWhatIsMissing) {
    Junction j;
    // A next piece without a path to its entry port, and a next track without a definition.
    j.net.define(900, "odd", TrackType::Fixed, {901, 902}, {{903, 901, 902, 100.0, {}}});
    j.net.infra.tracks.find(j.s1)->definition = 900;
    j.net.infra.tracks.find(j.turnout)->active_path_id = turnout_straight_path;
    Train train = j.train_at({j.turnout, turnout_straight_path, 90.0}, true, 100.0);
    // The walk hands back its reason as text and leaves the front at 90, so the same train can be
    // walked again below.
    EXPECT_EQ(follow_trajectory(train, j.net.infra, 50.0).derailment, "Matching path not found for port PortID(101)");
    EXPECT_EQ(train.position, (NetworkPosition{j.turnout, turnout_straight_path, 90.0}));

    j.net.infra.tracks.find(j.s1)->definition = 999;
    EXPECT_EQ(follow_trajectory(train, j.net.infra, 50.0).derailment, "Missing track definition");

    // Coming from the common end, the walk has to look up the turnout's active path, and its
    // definition has none with this id.
    j.net.infra.tracks.find(j.turnout)->active_path_id = 999;
    Train into_turnout = j.train_at({j.s0, straight_path, 90.0}, true, 100.0);
    EXPECT_EQ(follow_trajectory(into_turnout, j.net.infra, 50.0).derailment, "Active path not found");
    EXPECT_EQ(into_turnout.position, (NetworkPosition{j.s0, straight_path, 90.0}));

    // The starting track and path are checked too: 5 mm would not even reach the end of a
    // straight, yet the walk ends with a reason.
    Train lost = j.train_at({77, straight_path, 10.0}, true, 100.0);
    EXPECT_EQ(follow_trajectory(lost, j.net.infra, 5.0).derailment, "Invalid track ID: TrackID(77)");
    Train bad_path = j.train_at({j.s0, 77, 10.0}, true, 100.0);
    EXPECT_EQ(follow_trajectory(bad_path, j.net.infra, 5.0).derailment, "Invalid path ID: PathID(77)");
}

TEST(TrainMotion, TheWalkOfOneStepIsBounded) {
    // A ring of eight curves and a distance of a thousand laps: the front stops on the end of the
    // last path it may follow, still on the network.
    NetworkBuilder net;
    const auto ring = net.loop(8);
    rebuild_infrastructure(net.infra);
    Train train;
    train.position = {ring[0], curve_path, 0.0};
    train.speed = 1.0;
    // A thousand laps of eight curves would mean following 8000 paths. The limit ends the walk
    // without a derailment and drops the distance left over, so one step stays bounded even on an
    // endless ring.
    const Trajectory walk = follow_trajectory(train, net.infra, 1000.0 * 8 * curve_length);
    EXPECT_FALSE(walk.derailment);
    EXPECT_EQ(walk.swept.size(), trajectory_path_limit);
    EXPECT_EQ(train.position.abscissa, curve_length);
}

TEST(TrainMotion, SensorModeStopsAtABlockUntilItIsReservedAndReported) {
    struct Case {
        std::optional<std::uint32_t> reserved_by;
        bool reported;
        TrackID front_track;
        double front_abscissa;
    };
    const TrainID me = 7;
    // The front is 10 mm short of the block on t2 and t3. It enters only when the block is
    // reserved for this train and reported as well; no reservation, another train's, or a missing
    // report each hold it at t1's end.
    for (const Case& c : {Case{std::nullopt, true, 1, 100.0}, Case{8, true, 1, 100.0}, Case{me, false, 1, 100.0},
                          Case{me, true, 2, 40.0}}) {
        Line line(4);
        const BlockID block = line.net.block("B", at(line.t[2], straight_a), at(line.t[3], straight_b));
        line.rebuild();
        line.net.infra.blocks.find(block)->reserved_by = c.reserved_by;
        line.net.infra.network.sensor_occupancy[block] = c.reported;
        Train train = line.train_at(line.t[1], 90.0, true, 100.0);
        line.step(train, 500ms, true);
        EXPECT_EQ(train.position.track_id, c.front_track) << "reserved " << c.reserved_by.value_or(0) << c.reported;
        EXPECT_NEAR(train.position.abscissa, c.front_abscissa, 1e-9);
        // Waiting at a block is no derailment: the train stays running, and only the 10 mm it
        // really covered are added to its distance.
        EXPECT_EQ(train.status, TrainStatus::running());
        EXPECT_DOUBLE_EQ(train.distance_travelled, c.front_track == 1 ? 10.0 : 50.0);
    }
}

TEST(TrainMotion, IncrementalExtentMatchesAFreshTrace) {
    NetworkBuilder net;
    const auto ring = net.loop(8);
    net.infra.tracks.find(ring[3])->real_length = 180.0;
    rebuild_infrastructure(net.infra);
    EntityManager<Locomotive> locomotives;
    Locomotive loco;
    loco.length_mm = 60.0;
    const LocomotiveID id = locomotives.add(loco);

    Train train;
    // `id + 1` is not in the table and counts 0 mm, so the train measures 60 + 95 = 155 mm and
    // ends in a vehicle without length.
    train.composition = {LocomotiveVehicle{id, false}, Wagon{{}, 95.0, false}, LocomotiveVehicle{id + 1, false}};
    train.position = {ring[0], curve_path, 120.0};
    train_refresh_extent(train, net.infra, locomotives);
    const auto lengths = train_vehicle_lengths(train.composition, locomotives);

    // The fixed seed repeats the same moves with a given standard library. Moves of up to 250 mm
    // either way can exceed the train's 155, so the old extent is sometimes left behind whole and
    // sometimes only shifted.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> distance(-250.0, 250.0);
    for (int move = 0; move < 400; ++move) {
        const double d = distance(random);
        train.speed = d < 0.0 ? -1.0 : 1.0;
        const Trajectory walk = follow_trajectory(train, net.infra, d);
        ASSERT_FALSE(walk.derailment);
        // Works from the previous extent and the spans just swept, so it has to follow each walk
        // exactly once.
        update_extent_after_move(train, net.infra, walk.swept, lengths);

        const auto fresh = trace_train_extent(net.infra, train.position, train.forward_direction, train.cached_length);
        // The trace from scratch is the reference after each move. The tolerance of 1e-6 leaves
        // room for rounding that adds up over 400 updates.
        ASSERT_EQ(train.extent.size(), fresh.size()) << "move " << move;
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(train.extent[i].track_id, fresh[i].track_id);
            EXPECT_EQ(train.extent[i].path_id, fresh[i].path_id);
            EXPECT_NEAR(train.extent[i].from, fresh[i].from, 1e-6) << "move " << move << " span " << i;
            EXPECT_NEAR(train.extent[i].to, fresh[i].to, 1e-6) << "move " << move << " span " << i;
        }
    }
}

TEST(TrainMotion, AnEmptyCompositionKeepsAZeroLengthExtentAtItsFront) {
    Line line(3);
    line.rebuild();
    Train train = line.train_at(line.t[0], 50.0, true, 100.0);
    // Cleared after `train_at` has cached a 40 mm extent, which the step must replace. The 50 mm
    // bring the front exactly to t0's end, where it stays on t0 instead of passing to abscissa 0
    // of t1.
    train.composition.clear();
    const MotionRecord record = line.step(train, 500ms);
    EXPECT_EQ(train.position, (NetworkPosition{line.t[0], straight_path, 100.0}));
    EXPECT_EQ(train.extent, (std::vector<TrackSpan>{{line.t[0], straight_path, 100.0, 100.0, 1.0}}));
    EXPECT_EQ(record.sweep_sign, 0.0);
    EXPECT_EQ(record.swept.size(), 1u) << "a train without vehicles still senses at its front";
}

TEST(TrainMotion, SettingOffOverASensorRemembersIt) {
    Line line(3, 40.0);
    Sensor sensor;
    sensor.from = {line.t[1], straight_path, 20.0};
    sensor.to = {line.t[1], straight_path, 30.0};
    const SensorID under = line.net.infra.sensors.add(sensor);
    sensor.from = {line.t[2], straight_path, 20.0};
    sensor.to = {line.t[2], straight_path, 30.0};
    line.net.infra.sensors.add(sensor);
    line.rebuild();

    // The 40 mm train covers t1 from 10 to 50, hence the sensor at 20 to 30 but not the one on t2.
    Train train = line.train_at(line.t[1], 50.0);
    train.distance_travelled = 12.0;
    // An older passage of the same sensor. Setting off replaces it with one at the current
    // distance, 12, and does not add a second.
    train.recent_sensors = {{1.0, under, false}};
    train.target_speed = 10.0;
    line.step(train);
    EXPECT_EQ(train.recent_sensors, (std::vector<SensorPassage>{{12.0, under, true}}));
    line.step(train);
    EXPECT_EQ(train.recent_sensors.size(), 1u) << "only a train setting off from a standstill";
}

TEST(SliceExtent, CutsBetweenTwoDistancesFromTheFront) {
    // Listed from the front: 50 mm, then 40 drawn millimetres that count double, 80 real ones.
    // Cutting from 10 to 70 takes 40 mm of the first span and 20 of the second, which are 10 of
    // abscissa, from 60 to 70.
    const std::vector<TrackSpan> spans{{1, 10, 0.0, 50.0, 1.0}, {2, 20, 100.0, 60.0, 2.0}};
    EXPECT_EQ(slice_extent(spans, 10.0, 70.0),
              (std::vector<TrackSpan>{{1, 10, 0.0, 40.0, 1.0}, {2, 20, 70.0, 60.0, 2.0}}));
    EXPECT_EQ(slice_extent(spans, 50.0, 200.0), (std::vector<TrackSpan>{{2, 20, 100.0, 60.0, 2.0}}))
        << "a slice touching a span's end takes nothing of it";
    // A cut without length still names a place, as a zero-length span with factor 1.0. A start
    // beyond the last span is held at its rear end, even when the cut's end is smaller than its
    // start.
    EXPECT_EQ(slice_extent(spans, 70.0, 70.0), (std::vector<TrackSpan>{{2, 20, 70.0, 70.0, 1.0}}));
    EXPECT_EQ(slice_extent(spans, 500.0, 0.0), (std::vector<TrackSpan>{{2, 20, 100.0, 100.0, 1.0}}));
    EXPECT_TRUE(slice_extent({}, 0.0, 0.0).empty());
}

TEST(TrainStatusChange, ADerailmentStopsAndARerailPullsTheFrontInside) {
    Line line(1);
    line.rebuild();
    // Leaving a derailment puts the front at least 20 mm from either end of its 100 mm path: 100
    // becomes 80, 3 becomes 20, and 50 stays. The derailment itself zeroes the speeds and leaves
    // the front alone.
    for (auto [from, to] : {std::pair{100.0, 80.0}, std::pair{3.0, 20.0}, std::pair{50.0, 50.0}}) {
        Train train = line.train_at(line.t[0], from, true, 30.0);
        train_set_status(train, line.net.infra, TrainStatus::derailed("x"));
        EXPECT_EQ(train.speed, 0.0);
        EXPECT_EQ(train.target_speed, 0.0);
        EXPECT_EQ(train.position.abscissa, from);
        train_set_status(train, line.net.infra, TrainStatus::stopped());
        EXPECT_EQ(train.position.abscissa, to);
    }
    Train running = line.train_at(line.t[0], 100.0);
    train_set_status(running, line.net.infra, TrainStatus::stopped());
    EXPECT_EQ(running.position.abscissa, 100.0) << "only a derailed train is pulled back";
}

TEST(TrainMotionPass, EachModePairMovesTrainsItsOwnWay) {
    Line line(10);
    line.rebuild();
    EntityManager<Train> trains;
    Train train = line.train_at(line.t[5], 50.0);
    train.target_speed = 100.0;
    train.acceleration = 1000.0;
    const TrainID id = trains.add(train);
    const MonotonicTime now{std::chrono::seconds(100)};
    HoldTable holds;

    // The passes build on each other, because they share one train: the speed of 100 taken in the
    // untracked pass is what later moves it 10 mm in 100 ms.
    auto pass = [&](ExecutionMode e, InteractionMode i) {
        return train_motion_pass(trains, line.net.infra, line.locomotives, e, i, 100ms, now, holds);
    };
    EXPECT_TRUE(pass(ExecutionMode::Simulation, InteractionMode::Edit).empty());
    EXPECT_EQ(trains.find(id)->speed, 0.0);

    // Normal execution without tracking: the speed is taken at once and the position is lost.
    EXPECT_TRUE(pass(ExecutionMode::Normal, InteractionMode::Manual).empty());
    EXPECT_EQ(trains.find(id)->speed, 100.0);
    EXPECT_TRUE(trains.find(id)->position_lost);
    EXPECT_EQ(trains.find(id)->position.abscissa, 50.0);

    // Held until its start order goes out, then moving with the real elapsed time.
    holds[id] = now + 1ms;
    EXPECT_EQ(pass(ExecutionMode::Normal, InteractionMode::Auto).size(), 1u);
    EXPECT_EQ(trains.find(id)->position.abscissa, 50.0);
    EXPECT_TRUE(holds.contains(id));
    holds[id] = now;
    pass(ExecutionMode::Normal, InteractionMode::Auto);
    EXPECT_FALSE(holds.contains(id));
    EXPECT_EQ(trains.find(id)->position.abscissa, 60.0);

    EXPECT_EQ(pass(ExecutionMode::Simulation, InteractionMode::Manual).size(), 1u);
    EXPECT_EQ(trains.find(id)->position.abscissa, 70.0);
}

}  // namespace
}  // namespace velmora
