/*
 * Drives the train commands through a command harness and checks the JSON answers against what
 * changed in the project. Layout lays a chain of four tracks and writes locomotives and their
 * trains straight into the project, so the setup itself leaves no undo step and no dirty flag. The
 * tests then set the interaction mode where it matters, send commands and look at compositions,
 * positions, ids and the undo stack. Positions are mostly compared per locomotive through
 * place_of, because a train's own abscissa can move when another vehicle comes to the front.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_harness.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

// Refers to a stored locomotive by id and carries no length, which is taken from the project; a
// wagon brings its own length_mm.
json loco(LocomotiveID id, bool reversed = false) { return {{"type", "Locomotive"}, {"id", id}, {"reversed", reversed}}; }
json wagon(double length) {
    return {{"type", "Wagon"},
            {"representation", {{"type", "Default"}, {"color", "#aaa"}}},
            {"length_mm", length},
            {"triggers_sensors", false}};
}

// Four straights in a row; locomotives of 40 mm, each in a train of its own.
struct Layout {
    // Must stay declared before h: members are built in declaration order, and building h calls
    // network(t), which fills this vector.
    std::vector<TrackID> t;
    CommandHarness h;

    Layout() : h(network(t)) {}
    static Infrastructure network(std::vector<TrackID>& tracks) {
        NetworkBuilder b;
        tracks = b.chain(4);
        // The explicit move is needed because infra is a member of a local, which a plain return
        // would not move.
        return std::move(b.infra);
    }

    // A stopped one-locomotive train with its front at the abscissa of t[track]; the train's id
    // is the locomotive's.
    LocomotiveID locomotive(std::string name, int track, double abscissa) {
        Locomotive l;
        l.name = std::move(name);
        l.length_mm = 40.0;
        const LocomotiveID id = h.project().locomotives.add(l);
        Train train;
        train.id = id;
        // Read back from the project, since the name parameter has been moved from by now.
        train.name = h.project().locomotives.find(id)->name;
        train.composition = {LocomotiveVehicle{id, false}};
        train.position = {t[track], straight_path, abscissa};
        h.project().trains.entities.emplace(id, train);
        // Lifts the counter past this id so that a train created later gets a free one; max keeps
        // a counter that is already higher.
        h.project().trains.next_id = std::max(h.project().trains.next_id, id + 1);
        return id;
    }
    Train& train(TrainID id) { return *h.project().trains.find(id); }
    // Gives the centre of the locomotive, not the train's front: a leading 40 mm locomotive with
    // the front at 90 lies at 90 - 20 = 70. The locomotive must be in a train, since the view is
    // dereferenced here.
    NetworkPosition place_of(LocomotiveID id) { return locomotive_state_view(h.project(), id)->position; }
};

// The params object is empty, so a comparison with this also proves that the message carries no
// parameters.
json i18n(const std::string& key) { return {{"key", key}, {"params", json::object()}}; }

TEST(TrainCommands, CompositionsChangeOnlyWhileEditingAndTheStepStays) {
    for (InteractionMode mode : {InteractionMode::Manual, InteractionMode::Auto}) {
        Layout l;
        const LocomotiveID a = l.locomotive("A", 1, 50.0);
        l.h.project().interaction_mode = mode;
        // The composition itself is valid, so only the mode can be the reason for the refusal.
        auto answer = l.h.call("set_train_composition", {{"trainId", a}, {"composition", {loco(a), wagon(30)}}});
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, i18n("train.error.composition_frozen"));
        // The undo step is taken before the mode is checked, so a refused change still leaves one,
        // while the train and the dirty flag stay untouched.
        ASSERT_EQ(l.h.undo_steps(), 1u);
        EXPECT_EQ(l.h.project().undo_stack.back().label, "history.edit_train_composition");
        EXPECT_EQ(l.train(a).composition.size(), 1u);
        EXPECT_FALSE(l.h.project().dirty);
    }
}

TEST(TrainCommands, RefusalsOfACompositionChange) {
    Layout l;
    const LocomotiveID a = l.locomotive("A", 1, 50.0);
    // Each entry breaks one rule: unknown train, no locomotive, the same locomotive twice, a wagon
    // of length 0, an unknown locomotive.
    const std::vector<std::pair<json, std::string>> cases{
        {{{"trainId", 99}, {"composition", {loco(a)}}}, "train.error.train_not_found"},
        {{{"trainId", a}, {"composition", {wagon(30)}}}, "train.error.no_locomotive"},
        {{{"trainId", a}, {"composition", {loco(a), loco(a)}}}, "train.error.locomotive_twice"},
        {{{"trainId", a}, {"composition", {loco(a), wagon(0)}}}, "train.error.wagon_length"},
        {{{"trainId", a}, {"composition", {loco(42)}}}, "locomotive.error.loco_not_found"},
    };
    for (const auto& [args, key] : cases) {
        for (const char* command : {"set_train_composition", "preview_train_composition"}) {
            auto answer = l.h.call(command, args);
            EXPECT_EQ(answer.value, i18n(key)) << command << " " << args.dump();
        }
    }
    // Five refused set commands leave five steps; the five previews in between leave none.
    EXPECT_EQ(l.h.undo_steps(), cases.size());
    EXPECT_EQ(l.train(a).composition.size(), 1u);
    // A vehicle without a type cannot be decoded, so it is refused as well.
    EXPECT_FALSE(l.h.call("set_train_composition", {{"trainId", a}, {"composition", {{{"id", a}}}}}).ok);
}

TEST(TrainCommands, ReversingTwoLocomotivesKeepsTheAnchorInPlace) {
    Layout l;
    const LocomotiveID a = l.locomotive("A", 2, 90.0);
    const LocomotiveID b = l.locomotive("B", 0, 10.0);
    // A keeps its place as the anchor and B is hung on behind: A covers 90 to 50 with its centre
    // at 70, B covers 50 to 10 with its centre at 30.
    ASSERT_TRUE(l.h.call("set_train_composition", {{"trainId", a}, {"composition", {loco(a), loco(b)}}}).ok);
    EXPECT_EQ(l.h.project().trains.find(b), nullptr) << "B's own train lost its last locomotive";
    const NetworkPosition b_place = l.place_of(b);
    EXPECT_EQ(l.place_of(a), (NetworkPosition{l.t[2], straight_path, 70.0})) << "the anchor A stayed";
    EXPECT_EQ(b_place, (NetworkPosition{l.t[2], straight_path, 30.0}));

    // Taken before the change, so that it can be compared below with the train the same
    // composition really produces.
    const json preview =
        l.h.call("preview_train_composition", {{"trainId", a}, {"composition", {loco(b), loco(a)}}}).value;
    ASSERT_TRUE(l.h.call("set_train_composition", {{"trainId", a}, {"composition", {loco(b), loco(a)}}}).ok);
    EXPECT_EQ(l.place_of(b), b_place);
    // Now B leads and stays at 30, so the front falls from 90 to 30 + 20 = 50, and A moves behind
    // it.
    EXPECT_DOUBLE_EQ(l.train(a).position.abscissa, b_place.abscissa + 20.0);
    EXPECT_EQ(preview, l.h.call("get_all_trains").value.at(0)) << "the preview showed the train as it became";
    EXPECT_EQ(l.train(a).name, "A");
    EXPECT_TRUE(l.h.project().dirty);
}

TEST(TrainCommands, AReplacedLocomotiveTakesATrainWhereItStood) {
    Layout l;
    const LocomotiveID a = l.locomotive("A", 2, 50.0);
    const LocomotiveID c = l.locomotive("C", 0, 90.0);
    const NetworkPosition a_place = l.place_of(a);
    // Set on the old train to see the flag carried over to the train A leaves in.
    l.train(a).position_lost = true;
    // Train A is renumbered so that A's own id is free for the train it will leave in.
    Train moved = l.train(a);
    moved.id = 7;
    l.h.project().trains.remove(a);
    l.h.project().trains.entities.emplace(7, moved);
    // Puts the counter below ids in use; the locomotive created further down must still get a
    // train id that is free.
    l.h.project().trains.next_id = 0;

    ASSERT_TRUE(l.h.call("set_train_composition", {{"trainId", 7}, {"composition", {loco(c)}}}).ok);
    EXPECT_EQ(l.h.project().trains.find(c), nullptr) << "C's old train is gone";
    EXPECT_EQ(l.train(7).position, moved.position) << "no anchor: the train stays";
    ASSERT_NE(l.h.project().trains.find(a), nullptr);
    const Train& left = l.train(a);
    EXPECT_EQ(left.name, "A");
    EXPECT_EQ(left.status, TrainStatus::stopped());
    EXPECT_TRUE(left.position_lost);
    // The centre is still 50 - 20 = 30 on the same track, though A now stands in another train.
    EXPECT_EQ(l.place_of(a), a_place);

    const std::size_t before = l.h.project().trains.size();
    auto made = l.h.call("create_locomotive", {{"name", "D"},
                                               {"address", 4},
                                               {"forwardDirection", true},
                                               {"scale", "HO"},
                                               {"speedSteps", 128},
                                               {"maxSpeed", 100},
                                               {"calibrationTable", json::array()},
                                               {"functions", json::array()},
                                               {"representation", {{"type", "Default"}, {"color", "#000"}}}});
    // Creating a locomotive also creates a train for it, hence exactly one more train below.
    ASSERT_TRUE(made.ok) << made.value.dump();
    EXPECT_EQ(l.h.project().trains.size(), before + 1) << "no train was replaced";
    EXPECT_EQ(l.train(a).name, "A");
}

TEST(TrainCommands, ALeavingLocomotiveTakesAFreshIdWhenItsOwnIsTaken) {
    Layout l;
    const LocomotiveID a = l.locomotive("A", 2, 50.0);
    const LocomotiveID b = l.locomotive("B", 0, 10.0);
    ASSERT_TRUE(l.h.call("set_train_composition", {{"trainId", a}, {"composition", {loco(a), loco(b)}}}).ok);
    // Train a now holds only B, so the id A would normally take for its own train is occupied.
    ASSERT_TRUE(l.h.call("set_train_composition", {{"trainId", a}, {"composition", {loco(b)}}}).ok);
    // Train a keeps its id, so the leaving A gets a fresh one.
    ASSERT_EQ(l.h.project().trains.size(), 2u);
    // Looked up by locomotive, because the new train's id no longer equals the locomotive's.
    const Train* of_a = train_of_locomotive(l.h.project(), a);
    ASSERT_NE(of_a, nullptr);
    EXPECT_NE(of_a->id, a);
    EXPECT_EQ(train_locomotives(l.train(a).composition), (std::vector<LocomotiveVehicle>{{b, false}}));
}

TEST(TrainCommands, ALocomotiveLeavingAnOffNetworkTrainStaysOff) {
    Layout l;
    const LocomotiveID a = l.locomotive("A", 2, 50.0);
    const LocomotiveID b = l.locomotive("B", 0, 10.0);
    ASSERT_TRUE(l.h.call("set_train_composition", {{"trainId", a}, {"composition", {loco(a), loco(b)}}}).ok);
    l.train(a).status = TrainStatus::off_network();
    ASSERT_TRUE(l.h.call("set_train_composition", {{"trainId", a}, {"composition", {loco(a)}}}).ok);
    // B's first train vanished when B joined A, so B's own id is free again and the new train is
    // found under it.
    const Train& left = l.train(b);
    EXPECT_EQ(left.status, TrainStatus::off_network());
    EXPECT_EQ(left.position, NetworkPosition{});
}

TEST(TrainCommands, APreviewChangesNothing) {
    Layout l;
    const LocomotiveID a = l.locomotive("A", 2, 50.0);
    const LocomotiveID b = l.locomotive("B", 0, 10.0);
    // A preview is answered even in a mode where the change itself would be frozen.
    l.h.project().interaction_mode = InteractionMode::Auto;
    const auto before = l.h.project().trains;
    auto answer = l.h.call("preview_train_composition", {{"trainId", a}, {"composition", {loco(b), wagon(25), loco(a)}}});
    ASSERT_TRUE(answer.ok) << answer.value.dump();
    EXPECT_EQ(answer.value.at("composition").size(), 3u);
    // Two locomotives and the wagon: 40 + 25 + 40 = 105, although B still belongs to another
    // train.
    EXPECT_DOUBLE_EQ(answer.value.at("length_mm").get<double>(), 105.0);
    EXPECT_EQ(l.h.project().trains, before);
    EXPECT_EQ(l.h.undo_steps(), 0u);
    EXPECT_TRUE(l.h.listener->values.empty());
}

TEST(TrainCommands, NamesChangeOnlyWhileEditing) {
    Layout l;
    const LocomotiveID a = l.locomotive("A", 1, 50.0);
    l.h.project().interaction_mode = InteractionMode::Manual;
    EXPECT_EQ(l.h.call("set_train_name", {{"trainId", a}, {"name", "X"}}).value, i18n("train.error.composition_frozen"));
    EXPECT_EQ(l.h.undo_steps(), 0u) << "refused before the undo step";
    l.h.project().interaction_mode = InteractionMode::Edit;
    // Past the mode check the step is taken first and the train looked up after it, so this
    // refusal does leave a step, unlike the one above.
    EXPECT_EQ(l.h.call("set_train_name", {{"trainId", 99}, {"name", "X"}}).value, i18n("train.error.train_not_found"));
    EXPECT_EQ(l.h.undo_steps(), 1u);
    // An empty name is accepted and stored as it is.
    ASSERT_TRUE(l.h.call("set_train_name", {{"trainId", a}, {"name", ""}}).ok);
    EXPECT_EQ(l.train(a).name, "");
    EXPECT_EQ(l.h.undo_steps(), 2u);
    EXPECT_EQ(l.h.project().undo_stack.back().label, "history.rename_train");
    EXPECT_TRUE(l.h.project().dirty);
}

TEST(TrainCommands, CruiseSpeedsInEveryMode) {
    Layout l;
    const LocomotiveID a = l.locomotive("A", 1, 50.0);
    l.h.project().interaction_mode = InteractionMode::Auto;
    ASSERT_TRUE(l.h.call("set_train_cruise_speed", {{"trainId", a}, {"speed", 80}}).ok);
    EXPECT_EQ(l.train(a).cruise_speed, 80.0);
    for (const json& bad : {json(0), json(-1)}) {
        EXPECT_EQ(l.h.call("set_train_cruise_speed", {{"trainId", a}, {"speed", bad}}).value,
                  i18n("train.error.invalid_speed"));
    }
    EXPECT_EQ(l.h.call("set_train_cruise_speed", {{"trainId", 99}, {"speed", 5}}).value,
              i18n("train.error.train_not_found"));
    EXPECT_EQ(l.train(a).cruise_speed, 80.0);
    // One accepted speed, two invalid ones and one unknown train make four steps.
    EXPECT_EQ(l.h.undo_steps(), 4u) << "refusals keep their step";
    // Null clears the cruise speed and is listed as null, whereas 0 is refused as a speed.
    ASSERT_TRUE(l.h.call("set_train_cruise_speed", {{"trainId", a}, {"speed", nullptr}}).ok);
    EXPECT_EQ(l.h.call("get_all_trains").value.at(0).at("cruise_speed"), nullptr);
    EXPECT_EQ(l.h.project().undo_stack.back().label, "history.set_train_speed");
}

TEST(TrainCommands, NoTrainsListsNothing) {
    CommandHarness h;
    EXPECT_EQ(h.call("get_all_trains").value, json::array());
}

}  // namespace
}  // namespace velmora
