/*
 * Tests undo and redo through the command harness, using project settings changes as the steps.
 * Most tests compare the project written as JSON, or a few of its fields, before and after a step.
 * They also check the side effects: menu texts, window titles, the dirty flag and log entries.
 * Steps are either recorded by a real command or pushed onto the lists by hand when a damaged
 * snapshot is needed.
 */
#include <gtest/gtest.h>

#include "fixtures/command_harness.hpp"
#include "project/history.hpp"

using namespace velmora;
using nlohmann::json;

namespace {

using Harness = fixtures::CommandHarness;

// Only the name varies, so each call with a new name is a real change and records one step.
json settings(const std::string& name) {
    return {{"name", name}, {"scale", "N"}, {"unit", "Mm"}, {"speedUnit", "KmH"}};
}

std::string document(const Project& project) {
    std::string text;
    // EXPECT is used because ASSERT returns without a value and would not compile in a function
    // that returns a string.
    EXPECT_TRUE(project.write_json(text));
    return text;
}

}  // namespace

TEST(UndoRedo, OnEmptyListsAnswerFalseAndTouchNothing) {
    Harness h;
    for (const char* command : {"undo", "redo"}) {
        fixtures::CommandAnswer answer = h.call(command);
        EXPECT_TRUE(answer.ok) << command;
        // Having nothing to undo is a normal answer of false, not an error.
        EXPECT_EQ(answer.value, json(false)) << command;
    }
    EXPECT_FALSE(h.open().dirty);
    EXPECT_TRUE(h.shell->menu_changes.empty());
    EXPECT_TRUE(h.shell->titles.empty());
}

TEST(UndoRedo, AStepMovesWithItsLabelAndRestoresEachDocument) {
    Harness h;
    const std::string before = document(h.open());
    ASSERT_TRUE(h.call("update_project_metadata", settings("Harbour")).ok);
    const std::string after = document(h.open());
    // Drops the menu changes made by the settings command, so the comparison below sees only those
    // of the undo.
    h.shell->menu_changes.clear();

    EXPECT_EQ(h.call("undo").value, json(true));
    EXPECT_EQ(document(h.open()), before);
    EXPECT_TRUE(h.open().undo_stack.empty());
    ASSERT_EQ(h.open().redo_stack.size(), 1u);
    EXPECT_EQ(h.open().redo_stack.back().label, "history.update_project_settings");
    // The undo list is now empty, so its entry loses the label and is disabled. The label has
    // moved to the redo entry, shown there as readable text instead of its key.
    EXPECT_EQ(h.shell->menu_changes, (std::vector<std::string>{"undo text Undo", "undo disabled",
                                                               "redo text Redo Update Project Settings",
                                                               "redo enabled"}));
    h.shell->menu_changes.clear();

    EXPECT_EQ(h.call("redo").value, json(true));
    EXPECT_EQ(document(h.open()), after);
    EXPECT_EQ(h.open().metadata.name, "Harbour");
    EXPECT_TRUE(h.open().redo_stack.empty());
    EXPECT_EQ(h.shell->menu_changes, (std::vector<std::string>{"undo text Undo Update Project Settings",
                                                               "undo enabled", "redo text Redo", "redo disabled"}));
}

TEST(UndoRedo, UndoMarksDirtyButLeavesTheTitleForItsNextRefresh) {
    Harness h;
    ASSERT_TRUE(h.call("update_project_metadata", settings("Harbour")).ok);
    ASSERT_TRUE(h.call("save_project", {{"path", h.path("harbour.vlm")}}).ok);
    ASSERT_FALSE(h.open().dirty);
    // A copy, so that a title added by the undo would show up as a difference.
    const auto titles = h.shell->titles;
    EXPECT_EQ(h.call("undo").value, json(true));
    EXPECT_TRUE(h.open().dirty);
    EXPECT_EQ(h.shell->titles, titles);
    EXPECT_EQ(h.open().file_path, h.path("harbour.vlm")) << "the file the project belongs to stays";
}

TEST(UndoRedo, AChangeAfterAnUndoEmptiesTheRedoList) {
    Harness h;
    ASSERT_TRUE(h.call("update_project_metadata", settings("One")).ok);
    ASSERT_TRUE(h.call("undo").value.get<bool>());
    ASSERT_TRUE(h.call("update_project_metadata", settings("Two")).ok);
    // The change to "Two" dropped the undone step "One"; redoing it would have overwritten the
    // newer name.
    EXPECT_EQ(h.call("redo").value, json(false));
    EXPECT_EQ(h.open().metadata.name, "Two");
}

TEST(UndoRedo, FiftyStepsAreKeptAndUndone) {
    Harness h;
    // The bound is inclusive, so this makes one change more than fits. With a capacity of 50, the
    // names run from Step 0 to Step 50, and the step leading back to the unnamed start is pushed
    // out. Fifty undos therefore end at Step 0, and the next one answers false.
    for (int i = 0; i <= static_cast<int>(history_capacity); ++i) {
        ASSERT_TRUE(h.call("update_project_metadata", settings("Step " + std::to_string(i))).ok);
    }
    ASSERT_EQ(h.open().undo_stack.size(), history_capacity);
    for (std::size_t i = 0; i < history_capacity; ++i) ASSERT_EQ(h.call("undo").value, json(true)) << i;
    EXPECT_EQ(h.call("undo").value, json(false));
    EXPECT_EQ(h.open().metadata.name, "Step 0") << "the oldest step went beyond the capacity";
    EXPECT_EQ(h.open().redo_stack.size(), history_capacity);
    for (std::size_t i = 0; i < history_capacity; ++i) ASSERT_EQ(h.call("redo").value, json(true)) << i;
    EXPECT_EQ(h.open().metadata.name, "Step 50");
    EXPECT_EQ(h.open().undo_stack.size(), history_capacity);
}

TEST(UndoRedo, AStepThatDoesNotReadGoesBackAndChangesNothing) {
    // Among these are JSON that breaks off midway and JSON that parses but is an array where a
    // project object is needed.
    const std::vector<std::string> unreadable = {"", "{\"metadata\":", "[1, 2]"};
    for (const char* command : {"undo", "redo"}) {
        for (const std::string& snapshot : unreadable) {
            Harness h;
            h.open().metadata.name = "Live";
            // A reference, so the checks after the call see the project's own list and not a copy.
            auto& list = std::string_view(command) == "undo" ? h.open().undo_stack : h.open().redo_stack;
            // A readable step lies beneath the damaged one. It must not be applied in its place,
            // and both must stay in order.
            list.push_back({document(h.open()), "history.add_track"});
            list.push_back({snapshot, "history.move_track"});
            const std::string live = document(h.open());
            const auto before = fixtures::last_log_id();

            fixtures::CommandAnswer answer = h.call(command);
            EXPECT_TRUE(answer.ok);
            EXPECT_EQ(answer.value, json(false)) << command << " " << snapshot;
            EXPECT_EQ(document(h.open()), live);
            ASSERT_EQ(list.size(), 2u);
            EXPECT_EQ(list.back().snapshot, snapshot);
            EXPECT_EQ(list.back().label, "history.move_track");
            // Counting both lists also shows that the current state was not pushed onto the
            // opposite one.
            EXPECT_EQ(h.open().undo_stack.size() + h.open().redo_stack.size(), 2u) << "no step was added";
            EXPECT_FALSE(h.open().dirty);
            EXPECT_TRUE(h.shell->menu_changes.empty());
            EXPECT_EQ(fixtures::logged_since(std::string("log.project.") + command + "_failed", before), 1u);
        }
    }
}

TEST(UndoRedo, AStepBringsBackTheModesItWasRecordedWith) {
    Harness h;
    ASSERT_TRUE(h.open().simulation);
    ASSERT_TRUE(h.call("update_project_metadata", settings("Harbour")).ok);
    // Changed directly, so no step is recorded. The step on the undo list still holds Simulation
    // and Edit.
    h.open().simulation = false;
    h.open().interaction_mode = InteractionMode::Auto;

    EXPECT_EQ(h.call("undo").value, json(true));
    EXPECT_EQ(h.open().execution_mode(), ExecutionMode::Simulation);
    EXPECT_EQ(h.open().interaction_mode, InteractionMode::Edit);

    EXPECT_EQ(h.call("redo").value, json(true));
    // Redo returns to the state at the moment of the undo, Normal and Auto, not to the modes in
    // force when the settings were first changed.
    EXPECT_EQ(h.open().execution_mode(), ExecutionMode::Normal);
    EXPECT_EQ(h.open().interaction_mode, InteractionMode::Auto);
}
