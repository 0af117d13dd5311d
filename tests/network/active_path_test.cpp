/*
 * Checks that a track's active path follows the states of its actuators, and that a train standing
 * on a path which needs another state is named as blocking the change. The tests build small
 * networks, and where events matter a recorder is attached last, so that it holds only what the
 * tested calls publish. A path is derived by sync_active_path for one track, by a rebuild for the
 * whole network, or by set_actuator_state after the new state is stored. train_blocking_actuator
 * is asked about a wanted state while the actuator still holds its present one.
 */
#include <gtest/gtest.h>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "network/tracks.hpp"

namespace velmora {
namespace {

using namespace fixture;

struct ActuatorSetting {
    std::string role;
    std::string state;
};

// One row of the path table: the track starts with stored and must end with expected. Where the
// two are equal, the test also demands that nothing is published.
struct ActivePathCase {
    const char* name;
    DefinitionID definition;
    PathID stored;
    std::vector<ActuatorSetting> actuators;
    PathID expected;
};

// Every track derives its path at a rebuild; published only when the path changed.
TEST(SyncActivePath, DerivesThePathFromTheActuators) {
    // Left at Thrown with Right at Straight takes the double slip to slip_bc_path; with Left alone
    // nothing matches and slip_ad_path stays. Both motors at Thrown fit two paths of the three-way
    // piece: a stored three_way_right_path is kept because it still fits, while from
    // three_way_straight_path the first fitting one, three_way_left_path, is taken. The crossing,
    // whose paths need no actuator, falls back to its first path instead of keeping the stored
    // one.
    const std::vector<ActivePathCase> cases = {
        {"plain piece gets its only path", straight_def, 0, {}, straight_path},
        {"plain piece with a foreign stored path", straight_def, turnout_straight_path, {}, straight_path},
        {"crossing goes back to its first path", crossing_def, crossing_ew_path, {}, crossing_ns_path},
        {"turnout without actuator keeps its path", turnout_def, turnout_diverging_path, {}, turnout_diverging_path},
        {"unknown state keeps the path", turnout_def, turnout_diverging_path, {{"Motor", "Left"}}, turnout_diverging_path},
        {"empty state keeps the path", turnout_def, turnout_diverging_path, {{"Motor", ""}}, turnout_diverging_path},
        {"Thrown selects the diverging path", turnout_def, turnout_straight_path, {{"Motor", "Thrown"}},
         turnout_diverging_path},
        {"Straight selects the straight path", turnout_def, turnout_diverging_path, {{"Motor", "Straight"}},
         turnout_straight_path},
        {"state texts are case-sensitive", turnout_def, turnout_straight_path, {{"Motor", "thrown"}},
         turnout_straight_path},
        {"roles are case-sensitive", turnout_def, turnout_straight_path, {{"motor", "Thrown"}}, turnout_straight_path},
        {"a foreign role does not prevent matching", turnout_def, turnout_straight_path,
         {{"Lamp", "On"}, {"Motor", "Thrown"}}, turnout_diverging_path},
        {"a foreign role alone keeps a turnout's path", turnout_def, turnout_diverging_path, {{"Lamp", "On"}},
         turnout_diverging_path},
        {"a foreign role does not stop the crossing's fallback", crossing_def, crossing_ew_path, {{"Lamp", "On"}},
         crossing_ns_path},
        {"double slip with both motors", double_slip_def, slip_ac_path, {{"Left", "Thrown"}, {"Right", "Straight"}},
         slip_bc_path},
        {"double slip with one motor keeps its path", double_slip_def, slip_ad_path, {{"Left", "Thrown"}},
         slip_ad_path},
        {"a matching current path stays", three_way_def, three_way_right_path, {{"Left", "Thrown"}, {"Right", "Thrown"}},
         three_way_right_path},
        {"otherwise the first matching path is taken", three_way_def, three_way_straight_path,
         {{"Left", "Thrown"}, {"Right", "Thrown"}}, three_way_left_path},
    };
    for (const ActivePathCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Both ways of deriving a path must agree. Each pass builds its own network, because the
        // first call may already have moved the track off the stored path.
        for (bool whole_rebuild : {true, false}) {
            NetworkBuilder net;
            const TrackID track = net.place(test.definition, test.stored);
            for (const ActuatorSetting& a : test.actuators) net.actuator(track, a.role, a.state);
            auto rec = record(net.infra);
            if (whole_rebuild) {
                rebuild_infrastructure(net.infra);
            } else {
                sync_active_path(net.infra, track);
            }
            EXPECT_EQ(net.infra.tracks.find(track)->active_path_id, test.expected);
            if (test.expected == test.stored) {
                EXPECT_TRUE(rec->tracks.empty());
            } else {
                ASSERT_EQ(rec->tracks.size(), 1u);
                ASSERT_EQ(rec->tracks[0].size(), 1u);
                // The published copy must equal the stored track, so the new path has to be in
                // place before the event goes out.
                EXPECT_EQ(rec->tracks[0][0], *net.infra.tracks.find(track));
                EXPECT_EQ(rec->events[0], "tracks_changed");  // no removed ids
            }
        }
    }
}

TEST(SyncActivePath, IgnoresUnknownTracksAndPiecesAndOtherTracksActuators) {
    NetworkBuilder net;
    // The catalogue has no piece 9999, so there is nothing to derive a path from and the stored 77
    // must stay.
    const TrackID orphan = net.place(9999, 77);
    const TrackID turnout = net.turnout();
    const TrackID other = net.turnout();
    net.actuator(other, "Motor", "Thrown");
    auto rec = record(net.infra);
    sync_active_path(net.infra, 4242);
    sync_active_path(net.infra, orphan);
    // The other turnout's motor stands at Thrown; only actuators that belong to this track may
    // count, so it stays straight.
    sync_active_path(net.infra, turnout);
    EXPECT_EQ(net.infra.tracks.find(orphan)->active_path_id, 77u);
    EXPECT_EQ(net.infra.tracks.find(turnout)->active_path_id, turnout_straight_path);
    EXPECT_TRUE(rec->events.empty());
}

TEST(SetActuatorState, StoresPublishesAndDerivesEvenWhenUnchanged) {
    NetworkBuilder net;
    const TrackID track = net.turnout();
    const ActuatorID motor = net.actuator(track, "Motor", "Straight");
    auto rec = record(net.infra);

    // The expected events fix the order: the actuator is published before the track whose path
    // follows from it.
    set_actuator_state(net.infra, motor, "Thrown");
    EXPECT_EQ(net.infra.actuators.find(motor)->state, "Thrown");
    EXPECT_EQ(net.infra.tracks.find(track)->active_path_id, turnout_diverging_path);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"actuator_changed", "tracks_changed"}));
    EXPECT_EQ(rec->actuators.back().state, "Thrown");

    // The same state again: the actuator is published again, the path stays and is not.
    net.infra.tracks.find(track)->active_path_id = turnout_straight_path;  // out of step with the motor
    // The motor already stands at Thrown, so the new tracks_changed comes from the path put back
    // to straight by hand. Returning early on an equal state would leave the path out of step with
    // the motor.
    set_actuator_state(net.infra, motor, "Thrown");
    EXPECT_EQ(rec->events,
              (std::vector<std::string>{"actuator_changed", "tracks_changed", "actuator_changed", "tracks_changed"}));
    EXPECT_EQ(net.infra.tracks.find(track)->active_path_id, turnout_diverging_path);

    set_actuator_state(net.infra, 999, "Straight");
    EXPECT_EQ(rec->events.size(), 4u);
}

struct BlockingCase {
    const char* name;
    std::string train_name;
    TrainStatus status;
    std::vector<TrackSpan> extent;  // cached; empty: the front position is used
    NetworkPosition position;
    std::string requested;
    std::optional<std::string> expected;
};

TEST(TrainBlockingActuator, ReportsATrainOnAPathNeedingAnotherState) {
    // The motor stands at Straight; the train is on turnout 0 (or elsewhere).
    const TrackID turnout = 0;
    const NetworkPosition on_straight{turnout, turnout_straight_path, 20.0};
    const NetworkPosition on_diverging{turnout, turnout_diverging_path, 20.0};
    const NetworkPosition elsewhere{1, straight_path, 20.0};
    // The state that the occupied path needs is set against the requested one. The straight path
    // needs Motor at Straight, so asking for Thrown names the train; the diverging path needs
    // Thrown, so nothing blocks although the motor still stands at Straight. A cached extent wins
    // over the position: with an extent on track 1 alone, a position on the turnout is ignored.
    const std::vector<BlockingCase> cases = {
        {"same state is always safe", "ICE", TrainStatus::stopped(), {}, on_straight, "Straight", std::nullopt},
        {"train on the straight path blocks throwing", "ICE", TrainStatus::stopped(), {}, on_straight, "Thrown", "ICE"},
        {"nameless train is named by its id", "", TrainStatus::stopped(), {}, on_straight, "Thrown", "#5"},
        {"train on the path the new state sets", "ICE", TrainStatus::stopped(), {}, on_diverging, "Thrown",
         std::nullopt},
        {"train elsewhere", "ICE", TrainStatus::stopped(), {}, elsewhere, "Thrown", std::nullopt},
        {"train off the network", "ICE", TrainStatus::off_network(), {}, on_straight, "Thrown", std::nullopt},
        {"cached extent reaching onto the turnout", "ICE", TrainStatus::running(),
         {{1, straight_path, 0.0, 100.0, 1.0}, {turnout, turnout_straight_path, 100.0, 80.0, 1.0}}, elsewhere,
         "Thrown", "ICE"},
        {"cached extent replaces the position", "ICE", TrainStatus::running(), {{1, straight_path, 0.0, 100.0, 1.0}},
         on_straight, "Thrown", std::nullopt},
        {"a path needing no setting of the role", "ICE", TrainStatus::stopped(), {},
         {turnout, crossing_ns_path, 1.0}, "Thrown", std::nullopt},
    };
    for (const BlockingCase& test : cases) {
        SCOPED_TRACE(test.name);
        NetworkBuilder net;
        // The positions in the table use track ids 0 and 1 before any track exists, so the turnout
        // must be placed first and the straight second.
        ASSERT_EQ(net.turnout(), turnout);
        net.straight();
        const ActuatorID motor = net.actuator(turnout, "Motor", "Straight");
        EntityManager<Train> trains;
        // The train added below takes this id, which is the 5 in the expected "#5".
        trains.next_id = 5;
        Train train;
        train.name = test.train_name;
        train.status = test.status;
        train.position = test.position;
        train.extent = test.extent;
        trains.add(train);
        EXPECT_EQ(train_blocking_actuator(net.infra, trains, motor, test.requested), test.expected);
    }
}

TEST(TrainBlockingActuator, ARoleThePathDoesNotNeedNeverBlocks) {
    NetworkBuilder net;
    const TrackID turnout = net.turnout();
    const ActuatorID lamp = net.actuator(turnout, "Lamp", "On");
    const ActuatorID motor = net.actuator(turnout, "Motor", "Straight");
    EntityManager<Train> trains;
    Train train;
    train.name = "ICE";
    train.position = {turnout, turnout_straight_path, 5.0};
    trains.add(train);
    // The lamp would change from On to Off with a train on the turnout, yet the straight path sets
    // nothing for Lamp. The motor check after it shows that the train itself is seen.
    EXPECT_EQ(train_blocking_actuator(net.infra, trains, lamp, "Off"), std::nullopt);
    EXPECT_EQ(train_blocking_actuator(net.infra, trains, motor, "Thrown"), "ICE");
}

TEST(TrainBlockingActuator, UnknownActuatorIsSafe) {
    NetworkBuilder net;
    EntityManager<Train> trains;
    EXPECT_EQ(train_blocking_actuator(net.infra, trains, 3, "Thrown"), std::nullopt);
}

}  // namespace
}  // namespace velmora
