/*
 * Drives the turnout and actuator commands through the command harness and checks the answer, the
 * undo stack, the queued orders and the dirty flag. The Turnouts fixture builds a small network
 * with one train; a test sets the modes where they matter, makes a call and then reads the open
 * project directly. Two routes to a new position are told apart: switch_actuator writes the motor
 * state at once, while choosing a path queues orders for the motors or, where none are needed,
 * sets the active path. Loops over cases build a new fixture for each one, since steps and orders
 * pile up in the project.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/translations.hpp"
#include "fixtures/command_harness.hpp"
#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"

using namespace velmora;
using namespace velmora::fixture;
using nlohmann::json;

namespace {

// A turnout with its motor in "Straight" and a train standing on its straight road, and a
// crossing, a straight and a three-way turnout with both motors beside it.
struct Turnouts : fixtures::CommandHarness {
    // Kept as a member as well as handed to the application, so that a test can change the
    // language after construction and see the next refusal in it.
    std::shared_ptr<SharedLocale> locale = std::make_shared<SharedLocale>();
    TrackID turnout = 0, crossing = 0, straight = 0, three_way = 0, bare = 0;
    ActuatorID motor = 0, left = 0, right = 0;

    // The order matters: the builder's network is moved into the open project first and rebuilt
    // there, and the train is added last, because its position names the turnout by the id the
    // builder gave out.
    Turnouts() {
        app.state().manage(locale);
        NetworkBuilder builder;
        turnout = builder.turnout();
        motor = builder.actuator(turnout, "Motor", "Straight");
        crossing = builder.crossing();
        straight = builder.straight();
        three_way = builder.three_way();
        left = builder.actuator(three_way, "Left", "Straight");
        right = builder.actuator(three_way, "Right", "Straight");
        bare = builder.turnout();  // no motor
        // Track definition 900 has no paths. No piece uses it here; the next-path test adds one to
        // see what happens when there is nothing to choose from.
        builder.define(900, "EMPTY", TrackType::Fixed, {}, {});
        open().infra = std::move(builder.infra);
        rebuild_infrastructure(open().infra);
        Train train;
        train.name = "Rapide";
        // Puts the train on the straight path of the motorised turnout. The other pieces stay
        // free, so the path tests on them never meet the train refusal.
        train.position = NetworkPosition{turnout, turnout_straight_path, 20.0};
        open().trains.add(std::move(train));
    }

    // Writes the fields directly instead of going through a command, so setting up the modes adds
    // nothing to the undo stack that steps() counts.
    void modes(InteractionMode interaction, bool simulation) {
        open().interaction_mode = interaction;
        open().simulation = simulation;
    }
    std::size_t steps() { return open().undo_stack.size(); }
    // Returns the live queue, not a copy, so a test can empty it between two calls.
    std::vector<PendingOrder>& orders() { return open().pending_orders; }
    // The id must belong to an actuator in the network, since the result of the lookup is
    // dereferenced unchecked. Tests with the unknown id 77 look at steps and orders instead.
    const Actuator& actuator(ActuatorID id) { return *open().infra.actuators.find(id); }
    PathID active(TrackID id) { return open().infra.tracks.find(id)->active_path_id; }
};

// The English text with the train's name filled in. It has to match the name given in the fixture,
// "Rapide", letter for letter.
const char* const under_train_en = "This turnout cannot be switched: train Rapide is on it.";

}  // namespace

// Every command that moves a turnout, in every pair of modes, towards the state it has and
// towards another one, with the train on the turnout's straight road.
TEST(TurnoutGuard, RefusesWhereTheModesSayAndBeforeTheUndoStep) {
    // One row per command. Since the ids exist only once a fixture is built, the payloads are
    // functions of the fixture rather than ready-made values.
    struct Command {
        const char* name;
        const char* mode_rule;  // the Auto refusal of the command, or null
        // The call that asks for the state the motor has, and the one that asks for another.
        std::function<json(const Turnouts&)> same, other;
        std::function<void(Turnouts&)> prepare;
    };
    const Command commands[] = {
        {"switch_actuator", "Manual actuator control is only allowed in Manual or Edit mode",
         [](const Turnouts& t) { return json{{"id", t.motor}, {"stateVal", "Straight"}}; },
         [](const Turnouts& t) { return json{{"id", t.motor}, {"stateVal", "Thrown"}}; }, [](Turnouts&) {}},
        {"activate_track_path", "Manual turnout control is only allowed in Manual or Edit mode",
         [](const Turnouts& t) { return json{{"id", t.turnout}, {"pathIndex", 0}}; },
         [](const Turnouts& t) { return json{{"id", t.turnout}, {"pathIndex", 1}}; }, [](Turnouts&) {}},
        // From the straight road the next path is the diverging one; from the diverging road
        // (with the motor still "Straight") it is the straight one again.
        {"activate_track_next_path", nullptr, [](const Turnouts& t) { return json{{"id", t.turnout}}; },
         [](const Turnouts& t) { return json{{"id", t.turnout}}; }, [](Turnouts&) {}},
    };
    // The loops give 3 commands x 3 interaction modes x 2 simulation settings x 2 target states,
    // 36 calls in all, each on its own fixture so that a step count of 0 or 1 belongs to that call
    // alone.
    const InteractionMode interactions[] = {InteractionMode::Edit, InteractionMode::Manual, InteractionMode::Auto};
    for (const Command& command : commands) {
        for (InteractionMode interaction : interactions) {
            for (bool simulation : {false, true}) {
                for (bool other_state : {false, true}) {
                    Turnouts t;
                    t.modes(interaction, simulation);
                    // This command takes no target, so "the state the motor has" can be reached
                    // only by choosing where it starts. With the diverging path active, the next
                    // one is the straight path, which agrees with the motor. The field is written
                    // directly, so no step or order comes from it.
                    if (std::string(command.name) == "activate_track_next_path" && !other_state) {
                        t.open().infra.tracks.find(t.turnout)->active_path_id = turnout_diverging_path;
                    }
                    const auto answer = t.call(command.name, other_state ? command.other(t) : command.same(t));
                    const std::string context = std::string(command.name) + " interaction " +
                                                std::to_string(static_cast<int>(interaction)) + " simulation " +
                                                std::to_string(simulation) + " other " + std::to_string(other_state);
                    // Works out the expected refusal in order of precedence. In Auto the command's
                    // own mode rule comes first, even for the state the motor already has. The
                    // train matters only for another state, in Auto or in Manual with simulation.
                    // For example, Manual towards "Thrown" is refused with simulation on and
                    // accepted with it off, and Edit accepts everything.
                    std::optional<std::string> refusal;
                    if (interaction == InteractionMode::Auto && command.mode_rule) {
                        refusal = command.mode_rule;
                    } else if (other_state && (interaction == InteractionMode::Auto ||
                                               (interaction == InteractionMode::Manual && simulation))) {
                        refusal = under_train_en;
                    }
                    // A refusal must leave the project as it was. An undo step here would mean the
                    // history was recorded before the check, and the user would find an undo that
                    // changes nothing.
                    if (refusal) {
                        EXPECT_FALSE(answer.ok) << context;
                        EXPECT_EQ(answer.value, *refusal) << context;
                        EXPECT_EQ(t.steps(), 0u) << context;
                        EXPECT_TRUE(t.orders().empty()) << context;
                        EXPECT_FALSE(t.open().dirty) << context;
                    } else {
                        // One step is expected even when the call asks for the state the motor
                        // already has.
                        EXPECT_TRUE(answer.ok) << context << " " << answer.text;
                        EXPECT_EQ(t.steps(), 1u) << context;
                    }
                }
            }
        }
    }
}

TEST(TurnoutGuard, SpeaksTheBackEndsLanguage) {
    Turnouts t;
    // Manual with simulation, asked for another state, is one of the combinations refused because
    // of the train, so the answer carries the translated text rather than a mode rule.
    t.modes(InteractionMode::Manual, true);
    t.locale->set(Locale::French);
    const auto answer = t.call("switch_actuator", {{"id", t.motor}, {"stateVal", "Thrown"}});
    EXPECT_EQ(answer.value, "Cet aiguillage ne peut pas être manœuvré : le train Rapide est dessus.");
}

TEST(SwitchActuator, SetsTheStateAtOnceAndQueuesAnOrderOnlyInNormal) {
    for (bool simulation : {true, false}) {
        Turnouts t;
        // Edit mode lets the motor move although the train stands on the turnout, so both passes
        // reach the state change.
        t.modes(InteractionMode::Edit, simulation);
        ASSERT_TRUE(t.call("switch_actuator", {{"id", t.motor}, {"stateVal", "Thrown"}}).ok);
        EXPECT_EQ(t.actuator(t.motor).state, "Thrown");
        EXPECT_EQ(t.active(t.turnout), turnout_diverging_path) << "the active path follows the motor";
        EXPECT_EQ(t.open().undo_stack.back().label, "history.switch_actuator");
        EXPECT_TRUE(t.open().dirty);
        if (simulation) {
            EXPECT_TRUE(t.orders().empty());
        } else {
            // With simulation off the order comes on top of the state change, not in place of it:
            // the state and the active path checked above are already the new ones.
            EXPECT_EQ(t.orders(), (std::vector<PendingOrder>{ActuatorState{t.motor, "Thrown"}}));
        }
    }
    // An unknown actuator is not refused: the step, the dirty flag and, in Normal, the order.
    Turnouts t;
    t.modes(InteractionMode::Edit, false);
    ASSERT_TRUE(t.call("switch_actuator", {{"id", 77}, {"stateVal", "Thrown"}}).ok);
    EXPECT_EQ(t.steps(), 1u);
    EXPECT_TRUE(t.open().dirty);
    EXPECT_EQ(t.orders(), (std::vector<PendingOrder>{ActuatorState{77, "Thrown"}}));
}

TEST(ActivateTrackPath, QueuesOneOrderPerSettingOrSetsAPathThatNeedsNone) {
    for (bool simulation : {true, false}) {
        Turnouts t;
        t.modes(InteractionMode::Edit, simulation);
        // Path index 1 of the three-way turnout gives a single order, for the left motor, and
        // nothing for the right one. Unlike switch_actuator, this command queues its order with
        // simulation on as well.
        ASSERT_TRUE(t.call("activate_track_path", {{"id", t.three_way}, {"pathIndex", 1}}).ok);
        EXPECT_EQ(t.orders(), (std::vector<PendingOrder>{ActuatorState{t.left, "Thrown"}})) << simulation;
        EXPECT_EQ(t.actuator(t.left).state, "Straight") << "the next tick switches it";
        // The active path still is the straight one, because it goes with the motor and the order
        // has not been carried out yet.
        EXPECT_EQ(t.active(t.three_way), three_way_straight_path);
        EXPECT_EQ(t.open().undo_stack.back().label, "history.switch_turnout");

        // Drops the order of the first call, so that the empty queue checked below speaks for the
        // crossing alone.
        t.orders().clear();
        ASSERT_TRUE(t.call("activate_track_path", {{"id", t.crossing}, {"pathIndex", 1}}).ok);
        EXPECT_EQ(t.active(t.crossing), crossing_ew_path) << "set at once";
        EXPECT_TRUE(t.orders().empty());
    }
}

TEST(ActivateTrackPath, Refusals) {
    struct Case {
        const char* command;
        json payload;
        std::string error;
        std::size_t steps;  // what a refusal leaves behind
    };
    // Built only for its ids. The cases use them in other fixtures, which works because every
    // fixture adds the same pieces in the same order and must get the same ids.
    Turnouts probe;
    // Index 2 is the first one past the turnout's two paths, 0 and 1. The turnout without a motor
    // passes the bounds check and fails later, when the motor for the path is looked up. By then
    // the undo step is taken, hence 1 in its last column and 0 in the others.
    const Case cases[] = {
        {"activate_track_path", {{"id", 99}, {"pathIndex", 0}}, "Track not found", 0},
        {"activate_track_path", {{"id", probe.turnout}, {"pathIndex", 2}}, "Path index out of bounds", 0},
        {"activate_track_path", {{"id", probe.bare}, {"pathIndex", 1}},
         "No actuator found for role 'Motor' on track " + std::to_string(probe.bare), 1},
        {"activate_track_next_path", {{"id", 99}}, "Track not found", 0},
    };
    for (const Case& c : cases) {
        Turnouts t;
        const auto answer = t.call(c.command, c.payload);
        EXPECT_FALSE(answer.ok) << c.payload;
        EXPECT_EQ(answer.value, c.error) << c.payload;
        EXPECT_EQ(t.steps(), c.steps) << c.payload;
        EXPECT_TRUE(t.orders().empty());
        EXPECT_FALSE(t.open().dirty);
    }
}

TEST(ActivateTrackNextPath, TakesThePathAfterTheActiveOneAndWrapsRound) {
    struct Case {
        const char* name;
        // A pointer to member, because the table is written before any fixture exists; t.*c.track
        // picks the id out of the fixture of the current case.
        TrackID Turnouts::*track;
        PathID active;
        std::optional<PathID> now_active;         // set at once
        std::vector<PendingOrder> (*orders)(const Turnouts&);  // or queued
    };
    // The right path is the last of the three-way turnout, so the next index wraps to 0, whose
    // settings ask both motors for "Straight"; orders are queued although both already read that.
    // An active id the piece does not have counts as index 0: the crossing goes on to 1, and the
    // straight, with one path, wraps back to 0.
    const Case cases[] = {
        {"the last path wraps to the first", &Turnouts::three_way, three_way_right_path, std::nullopt,
         [](const Turnouts& t) {
             return std::vector<PendingOrder>{ActuatorState{t.left, "Straight"}, ActuatorState{t.right, "Straight"}};
         }},
        {"an active path the piece lacks goes to path 1", &Turnouts::crossing, 999, crossing_ew_path, nullptr},
        {"a one-path piece stays on path 0", &Turnouts::straight, 999, straight_path, nullptr},
    };
    for (const Case& c : cases) {
        Turnouts t;
        const TrackID track = t.*c.track;
        t.open().infra.tracks.find(track)->active_path_id = c.active;
        ASSERT_TRUE(t.call("activate_track_next_path", {{"id", track}}).ok) << c.name;
        if (c.now_active) {
            EXPECT_EQ(t.active(track), *c.now_active) << c.name;
        }
        // A case without an orders function expects an empty queue, so the paths set at once are
        // also checked for not queuing anything.
        EXPECT_EQ(t.orders(), c.orders ? c.orders(t) : std::vector<PendingOrder>{}) << c.name;
    }

    // A piece without paths: null, and nothing at all happens.
    Turnouts t;
    TrackInstance empty;
    // Uses the definition without paths that the fixture registered under 900.
    empty.definition = 900;
    const TrackID id = t.open().infra.tracks.add(std::move(empty));
    const auto answer = t.call("activate_track_next_path", {{"id", id}});
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.value.is_null());
    EXPECT_EQ(t.steps(), 0u);
    EXPECT_FALSE(t.open().dirty);
    // Naming a path is stricter than asking for the next one: with no paths even index 0 is out of
    // bounds, so this is a refusal and not null.
    EXPECT_EQ(t.call("activate_track_path", {{"id", id}, {"pathIndex", 0}}).value, "Path index out of bounds");
}

TEST(ConfigureActuator, OneEditIsOneStepTakenBeforeItsFirstChange) {
    Turnouts t;
    // Sends the same full configuration each time and varies only the id, the label and the commit
    // flag, so the calls below differ as the successive previews and the commit of one edit would.
    const auto configure = [&](ActuatorID id, std::string label, bool commit) {
        return t.call("configure_actuator", {{"id", id}, {"label", label}, {"address", 12}, {"kind", "Mapping"},
                                             {"isInverted", true}, {"mapping", {{"Straight", 1}, {"Thrown", 2}}},
                                             {"commit", commit}});
    };
    // The project as text before any preview, to be compared with the snapshot of the undo step.
    const std::string before = [&] {
        std::string text;
        EXPECT_TRUE(t.open().write_json(text));
        return text;
    }();
    ASSERT_TRUE(configure(t.motor, "preview 1", false).ok);
    ASSERT_TRUE(configure(t.motor, "preview 2", false).ok);
    EXPECT_FALSE(t.open().dirty) << "previews leave the dirty flag";
    // The preview already carried address 12, but the address counts as chosen only after a
    // commit.
    EXPECT_FALSE(t.actuator(t.motor).address_chosen);
    ASSERT_TRUE(configure(t.motor, "Points", true).ok);
    ASSERT_EQ(t.steps(), 1u) << "previews and the commit of one edit";
    EXPECT_EQ(t.open().undo_stack.back().label, "history.configure_actuator");
    // Equality with the earlier text shows that the step was taken at the first preview. Had it
    // been taken at the commit, the snapshot would hold the label "preview 2".
    EXPECT_EQ(t.open().undo_stack.back().snapshot, before) << "undo brings back the configuration before the edit";
    EXPECT_TRUE(t.open().dirty);
    const Actuator& a = t.actuator(t.motor);
    EXPECT_EQ(a.label, "Points");
    EXPECT_EQ(a.address, 12);
    EXPECT_EQ(a.kind, ActuatorKind::Mapping);
    EXPECT_TRUE(a.is_inverted);
    EXPECT_EQ(a.mapping, (std::unordered_map<std::string, std::uint32_t>{{"Straight", 1}, {"Thrown", 2}}));
    EXPECT_EQ(a.state, "Straight");
    EXPECT_TRUE(a.address_chosen);

    // The next edit is a step of its own; a preview keeps the address chosen.
    ASSERT_TRUE(configure(t.motor, "again", false).ok);
    // The commit closed the edit, so this preview opens a second one and takes its step at once: 1
    // + 1 = 2.
    EXPECT_EQ(t.steps(), 2u);
    EXPECT_TRUE(t.actuator(t.motor).address_chosen);
    const auto names = t.event_names();
    // Four calls were made, three previews and one commit, and three events are expected.
    EXPECT_EQ(std::count(names.begin(), names.end(), "infra-updated"), 3);
}

TEST(ConfigureActuator, Refusals) {
    Turnouts t;
    const json unknown = {{"id", 77}, {"label", "x"}, {"address", 1}, {"kind", "Binary"}, {"isInverted", false},
                          {"mapping", json::object()}};
    json preview = unknown;
    preview["commit"] = false;
    EXPECT_EQ(t.call("configure_actuator", preview).value, "Actuator not found");
    EXPECT_EQ(t.steps(), 0u);
    // With commit set, the step is taken before the unknown id is noticed, so the count goes from
    // 0 after the preview to 1 here, while the dirty flag stays down.
    json committed = unknown;
    committed["commit"] = true;
    EXPECT_EQ(t.call("configure_actuator", committed).value, "Actuator not found");
    EXPECT_EQ(t.steps(), 1u);
    EXPECT_FALSE(t.open().dirty);

    json lower_case = committed;
    // A real id, so that the lower-case kind is the one thing left to refuse. The comparison stops
    // at the prefix that names the argument and the command.
    lower_case["id"] = t.motor;
    lower_case["kind"] = "binary";
    const auto answer = t.call("configure_actuator", lower_case);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.value.get<std::string>().starts_with("invalid args `kind` for command `configure_actuator`"))
        << answer.value;
}

TEST(GetActuators, IdsAscendingAndOneActuator) {
    Turnouts t;
    // The expected order is that in which the fixture created the motors.
    EXPECT_EQ(t.call("get_actuators").value, json({t.motor, t.left, t.right}));
    const auto one = t.call("get_actuator", {{"id", t.left}});
    // Compares the raw text, because the parsed value would not show that "id" is written before
    // "track_id".
    EXPECT_TRUE(one.text.starts_with(R"({"id":)" + std::to_string(t.left) + R"(,"track_id":)")) << one.text;
    EXPECT_TRUE(t.call("get_actuator", {{"id", 77}}).value.is_null());
}
