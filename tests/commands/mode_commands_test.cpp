/*
 * Switches the execution and interaction modes through the command table and checks the reply, the
 * queued orders, the log, the dirty flag and the announced event. The two kinds of mode behave
 * differently: setting the execution mode marks the project dirty and, for Normal, queues the
 * state of all trains and actuators, while an interaction change leaves the project unmarked and
 * queues speed 0 only for trains it stops in Normal. Neither adds an undo step. The fixture
 * replaces the station maker, so the tests can count how often a driver is built.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/operation_layout.hpp"
#include "fixtures/log_mark.hpp"
#include "stations/station_factory.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

// Every station the switches build is a recording one; none is a real driver.
class ModeCommands : public ::testing::Test {
protected:
    // The maker is set through a free function and captures this fixture, so TearDown has to take
    // it out again before the fixture is destroyed; a later call would otherwise use a dead
    // object.
    void SetUp() override {
        set_station_driver_maker([this](const StationSetup&) -> std::unique_ptr<CommandStation> {
            ++built;
            return std::make_unique<RecordingStation>(calls);
        });
    }
    void TearDown() override { set_station_driver_maker(nullptr); }

    int built = 0;
    // Shared with each station the maker builds, so the record outlives a station that a mode
    // switch replaces.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    OperationLayout layout;
    // Refers into layout and therefore has to be declared after it.
    CommandHarness& h = layout.h;
};

TEST_F(ModeCommands, ExecutionModeNamesDecodeWithMixedAsNormal) {
    struct Case {
        json mode;
        std::string reply;  // empty: refused
    };
    // Mixed is accepted but reads back as Normal, and Simulation may come as a string or as an
    // object with a null member. Names are case-sensitive, Auto belongs to the interaction modes,
    // and a number is no name at all.
    const std::vector<Case> cases = {
        {"Mixed", "Normal"},     {"Normal", "Normal"},     {{{"Simulation", nullptr}}, "Simulation"},
        {"Simulation", "Simulation"}, {"normal", ""},      {"Auto", ""},
        {5, ""},
    };
    for (const auto& c : cases) {
        // The layout is shared by all cases, so both members are set again each time. Starting in
        // simulation makes a switch to Normal visible, and a clean dirty flag shows whether a
        // refusal touched the project.
        layout.project().simulation = true;
        layout.project().dirty = false;
        auto answer = h.call("set_execution_mode", {{"mode", c.mode}});
        if (c.reply.empty()) {
            EXPECT_FALSE(answer.ok) << c.mode.dump();
            EXPECT_FALSE(layout.project().dirty) << "nothing changes on a refusal: " << c.mode.dump();
            continue;
        }
        EXPECT_TRUE(answer.ok) << c.mode.dump() << " " << answer.value.dump();
        EXPECT_EQ(h.call("get_execution_mode").value, json(c.reply)) << c.mode.dump();
    }
    EXPECT_EQ(h.error("set_execution_mode", {{"mode", "normal"}}),
              "invalid args `mode` for command `set_execution_mode`: unknown variant `normal`, expected one of "
              "`Mixed`, `Normal`, `Simulation`");
    EXPECT_EQ(h.error("set_execution_mode"),
              "invalid args `mode` for command `set_execution_mode`: command set_execution_mode missing required key mode");
    EXPECT_EQ(h.error("set_interaction_mode", {{"mode", "Normal"}}),
              "invalid args `mode` for command `set_interaction_mode`: unknown variant `Normal`, expected one of "
              "`Edit`, `Manual`, `Auto`");
}

TEST_F(ModeCommands, SwitchingToNormalRebuildsTheStationAndResyncsTrainsThenActuators) {
    const TrainID still = layout.add_train("still", 0.0);
    const TrainID moving = layout.add_train("moving", 40.0);
    auto& actuators = layout.project().infra.actuators;
    Actuator extra;
    extra.track_id = layout.turnout;
    extra.state = "Thrown";
    // Added twice to get two separate records; with the turnout's own motor, which is set to
    // Straight, that makes three actuators.
    actuators.add(extra);
    actuators.add(extra);
    const auto actuator_ids = actuators.sorted_ids();
    ASSERT_EQ(actuator_ids.size(), 3u);

    fixtures::SourceLogMark log("Project");
    ASSERT_TRUE(h.call("set_execution_mode", {{"mode", "Normal"}}).ok);
    EXPECT_EQ(built, 1);
    // Trains come before actuators, each group in ascending id. The train standing still gets its
    // order for speed 0 too, so there are 2 + 3 = 5 orders.
    EXPECT_EQ(layout.orders(), (std::vector<PendingOrder>{
                                   speed_order(still, 0.0), speed_order(moving, 40.0),
                                   ActuatorState{actuator_ids[0], "Straight"}, ActuatorState{actuator_ids[1], "Thrown"},
                                   ActuatorState{actuator_ids[2], "Thrown"}}));
    EXPECT_EQ(log.entries(), std::vector<std::string>{"Info log.project.sync_hardware"});
    EXPECT_TRUE(layout.project().dirty);
    EXPECT_EQ(h.listener->events.front(), "execution_mode_changed");

    // The same mode again: the station is built anew and everything is queued again.
    layout.project().dirty = false;
    ASSERT_TRUE(h.call("set_execution_mode", {{"mode", "Normal"}}).ok);
    EXPECT_EQ(built, 2);
    // The five orders of the first switch are still queued, and the second adds five more.
    EXPECT_EQ(layout.orders().size(), 10u);
    EXPECT_TRUE(layout.project().dirty);
    EXPECT_TRUE(layout.project().undo_stack.empty()) << "not undoable";

    // Simulation drops the driver for the do-nothing station and queues nothing.
    layout.project().pending_orders.clear();
    layout.project().dirty = false;
    ASSERT_TRUE(h.call("set_execution_mode", {{"mode", "Simulation"}}).ok);
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(layout.orders().empty());
    EXPECT_TRUE(layout.project().dirty);
    EXPECT_EQ(h.call("get_execution_mode").value, json("Simulation"));
}

TEST_F(ModeCommands, InteractionTransitionsCancelTravelsAndStopTrainsAsTheModesSay) {
    struct Case {
        InteractionMode from;
        InteractionMode to;
        // The reverse of the project's simulation flag.
        bool normal;
        bool travelling;              // the first train has an active travel
        std::vector<double> targets;  // of the travelling train and the other one, afterwards
        int orders;                   // speed-0 orders queued (for the first train first)
        bool logged;
    };
    using enum InteractionMode;
    // Two rules make up the table. Leaving Auto cancels the active travels and stops their trains,
    // and entering Edit in Normal stops the other trains as well. So Auto to Edit gives targets 0
    // and 0 with two orders in Normal, but 0 and 40 with no order in Simulation. Setting the mode
    // that is already set changes nothing, even with a travel under way.
    const std::vector<Case> cases = {
        {Auto, Edit, true, true, {0, 0}, 2, true},       {Auto, Edit, false, true, {0, 40}, 0, true},
        {Auto, Manual, true, true, {0, 40}, 1, true},    {Auto, Manual, false, true, {0, 40}, 0, true},
        {Auto, Manual, true, false, {40, 40}, 0, false}, {Manual, Edit, true, false, {0, 0}, 2, false},
        {Manual, Edit, false, false, {40, 40}, 0, false}, {Edit, Manual, true, false, {40, 40}, 0, false},
        {Edit, Auto, true, false, {40, 40}, 0, false},   {Manual, Auto, true, false, {40, 40}, 0, false},
        {Auto, Auto, true, true, {40, 40}, 0, false},    {Edit, Edit, true, false, {40, 40}, 0, false},
    };
    for (const auto& c : cases) {
        // Each case has its own layout, since trains, orders and events would otherwise pile up;
        // the fixture's layout is not used here.
        OperationLayout fresh;
        const TrainID first = fresh.add_train("first", 40.0);
        const TrainID second = fresh.add_train("second", 40.0);
        Project& project = fresh.project();
        project.interaction_mode = c.from;
        project.simulation = !c.normal;
        if (c.travelling) fresh.start_travel(first, fresh.block('A'), fresh.block('B'));
        const std::string label = std::string(interaction_mode_name(c.from)) + " to " +
                                  std::string(interaction_mode_name(c.to)) + (c.normal ? " Normal" : " Simulation");

        fixtures::SourceLogMark log("Supervisor");
        ASSERT_TRUE(fresh.h.call("set_interaction_mode", {{"mode", interaction_mode_name(c.to)}}).ok) << label;
        EXPECT_EQ(project.interaction_mode, c.to) << label;
        EXPECT_EQ(fresh.train(first).target_speed, c.targets[0]) << label;
        EXPECT_EQ(fresh.train(second).target_speed, c.targets[1]) << label;
        // At most one order per train: in Auto to Edit the first train is covered by both rules,
        // yet its speed 0 is queued once.
        std::vector<PendingOrder> expected;
        if (c.orders >= 1) expected.push_back(speed_order(first, 0.0));
        if (c.orders >= 2) expected.push_back(speed_order(second, 0.0));
        EXPECT_EQ(fresh.orders(), expected) << label;
        // A travel survives only when the mode stays Auto.
        EXPECT_EQ(project.supervisor.active.contains(first), c.travelling && c.to == Auto) << label;
        EXPECT_EQ(log.entries(), c.logged ? std::vector<std::string>{"Info log.execution.travels_cancelled_leaving_auto count=1"}
                                          : std::vector<std::string>{})
            << label;
        EXPECT_FALSE(project.dirty) << label;
        EXPECT_TRUE(project.undo_stack.empty()) << label;
        EXPECT_EQ(fresh.h.call("get_interaction_mode").value, json(interaction_mode_name(c.to))) << label;
        EXPECT_EQ(fresh.h.listener->events.back(), "interaction_mode_changed") << label;
    }
}

TEST_F(ModeCommands, LeavingAutoWithTwoTravelsLogsTheirCount) {
    const TrainID first = layout.add_train("first", 30.0);
    const TrainID second = layout.add_train("second", 30.0);
    // Set directly on the project, so the command under test makes the only transition.
    layout.project().interaction_mode = InteractionMode::Auto;
    layout.start_travel(first, layout.block('A'), layout.block('B'));
    layout.start_travel(second, layout.block('D'), layout.block('B'));
    fixtures::SourceLogMark log("Supervisor");
    ASSERT_TRUE(h.call("set_interaction_mode", {{"mode", "Edit"}}).ok);
    // One entry with the total, not one entry per cancelled travel.
    EXPECT_EQ(log.entries(), std::vector<std::string>{"Info log.execution.travels_cancelled_leaving_auto count=2"});
    EXPECT_TRUE(layout.project().supervisor.active.empty());
}

}  // namespace
}  // namespace velmora
