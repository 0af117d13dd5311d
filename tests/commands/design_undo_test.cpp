/*
 * Checks that one command makes one undo step and that this step holds the project exactly as it
 * was. A furnished layout is built through the command harness, its document text is taken, one
 * command is run, and the snapshot on top of the undo stack is compared with that text and then
 * loaded back into the same project. Equality is judged by the JSON text alone, so state that is
 * not written to the document is not covered.
 */
#include <gtest/gtest.h>

#include "commands/command_harness.hpp"
#include "design/layout_fixture.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

// nlohmann::json turns a braced list into an object only when all its elements are pairs starting
// with a string, so the corners stay arrays of two numbers under the one key.
const json square = {{"outline", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}}};
const json tree = {{"type", "Tree"}, {"variant", "Poplar"}, {"height", 30}, {"color", "#00ff00"}};
const json road = {{"type", "Road"}, {"points", {{{"x", 0}, {"y", 0}}, {{"x", 30}, {"y", 0}}}}, {"width", 5}};

// Every kind of design data at once: three joined straights at 10 mm with a level there and one at 40, a
// turnout, a block, a tree and a road, a baseboard with a terrain.
CommandHarness furnished_layout() {
    Layout layout;
    const auto ids = layout.chain(3);
    for (TrackID id : ids) {
        layout.set(id, straight_a, 10);
        layout.set(id, straight_b, 10);
    }
    layout.turnout();
    layout.block("B", at(ids[0], straight_a), at(ids[0], straight_b));
    CommandHarness h(std::move(layout.infra));
    // The levels go straight into the table, not through create_level. The payloads below address
    // them as 0 and 1, so the order of these two lines matters.
    h.project().infra.levels.add(Level{0, "Station", 10});
    h.project().infra.levels.add(Level{0, "Yard", 40});
    EXPECT_TRUE(h.call("set_baseboard", {{"baseboard", square}}).ok);
    EXPECT_TRUE(h.call("create_terrain", {{"origin", {0, 0}}, {"cellSize", 10}, {"cols", 11}, {"rows", 11}}).ok);
    // The tree is created before the road because the payloads below take object 0 for the tree
    // and 1 for the road.
    EXPECT_TRUE(h.call("create_scenery_object", {{"kind", tree},
                                                 {"position", {20, 20}},
                                                 {"rotation", 0},
                                                 {"altitude", 10}})
                    .ok);
    EXPECT_TRUE(h.call("create_scenery_object",
                       {{"kind", road},
                        {"position", {5, 5}},
                        {"rotation", 0},
                        {"altitude", 0}})
                    .ok);
    return h;
}

std::string document_text(const Project& project) {
    std::string text;
    EXPECT_TRUE(project.write_json(text));
    return text;
}

TEST(DesignUndoSteps, EachChangeIsUndoneByTheProjectAsItWasBefore) {
    const std::pair<const char*, json> changes[] = {
        {"set_track_speed_limit", {{"id", 0}, {"speed", 80}}},
        {"set_block_speed_limit", {{"id", 0}, {"speed", 40}}},
        {"set_diverging_speed_limit", {{"id", 3}, {"speed", 30}}},
        {"create_level", {{"name", "Upper"}, {"altitude", 80}}},
        {"update_level", {{"id", 0}, {"name", "Station"}, {"altitude", 20}}},
        {"delete_level", {{"id", 0}, {"moveTo", 1}}},
        {"set_track_altitudes", {{"id", 1}, {"altitudes", {{std::to_string(straight_a), 4}}}}},
        {"set_tracks_altitude", {{"ids", {0, 1}}, {"altitude", 25}}},
        {"create_ramp", {{"ids", {0, 1, 2}}, {"startAltitude", 0}, {"endAltitude", 60}}},
        {"set_grade_limits", {{"maxGrade", 2.5}, {"maxGradeChange", 1}}},
        {"set_min_flex_radius", {{"minFlexRadius", 300}}},
        {"create_scenery_object", {{"kind", tree}, {"position", {1, 2}}, {"rotation", 3}, {"altitude", 0}}},
        {"update_scenery_object", {{"object", {{"id", 0}, {"name", " Inn "}, {"position", {1, 1}}, {"kind", tree}}}}},
        {"move_scenery_objects", {{"moves", {{{"id", 0}, {"position", {9, 9}}, {"rotation", 45}}}}}},
        {"delete_scenery_objects", {{"ids", {1}}}},
        {"duplicate_scenery_objects", {{"ids", {0, 1}}, {"offset", {50, 0}}}},
        {"set_scenery_altitude", {{"ids", {0, 1}}, {"altitude", 33}}},
        {"set_scenery_on_terrain", {{"ids", {0, 1}}}},
        {"set_track_structures", {{"tracks", {0, 1}}, {"choice", "Viaduct"}}},
        {"set_baseboard", {{"baseboard", {{"outline", {{0, 0}, {200, 0}, {200, 100}, {0, 100}}}}}}},
        {"create_terrain", {{"origin", {0, 0}}, {"cellSize", 5}, {"cols", 21}, {"rows", 21}}},
        {"apply_terrain_patch", {{"col", 1}, {"row", 1}, {"cols", 1}, {"rows", 1}, {"heights", "ZAA="}, {"free", "AQ=="}}},
        {"delete_terrain", json::object()},
    };
    for (const auto& [command, payload] : changes) {
        // A new layout for each row keeps the rows independent: delete_scenery_objects, for one,
        // would otherwise take object 1 away from the rows after it.
        CommandHarness h = furnished_layout();
        const std::string before = document_text(h.project());
        // Furnishing runs commands too, so the count is compared with this start and not with
        // zero.
        const std::size_t steps = h.undo_steps();
        const auto answer = h.call(command, payload);
        ASSERT_TRUE(answer.ok) << command << ": " << answer.value.dump();
        // A command that changed nothing would let the restore check below pass without proving
        // anything.
        EXPECT_NE(document_text(h.project()), before) << command;
        // Stops on a wrong count, since back() on an empty stack is undefined.
        ASSERT_EQ(h.undo_steps(), steps + 1) << command;
        const std::string& snapshot = h.project().undo_stack.back().snapshot;
        EXPECT_EQ(snapshot, before) << command;
        // The reference points into the undo stack of the very project being restored, so a copy
        // is handed over that does not depend on that stack.
        ASSERT_TRUE(Project::from_snapshot(h.project(), std::string(snapshot))) << command;
        EXPECT_EQ(document_text(h.project()), before) << command;
    }
}

}  // namespace
}  // namespace velmora
