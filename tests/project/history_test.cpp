/*
 * Checks how a step is recorded before a project changes and how the edit menu follows.
 * record_history puts the project's current compact text on the undo list with a label, drops the
 * oldest step past the capacity, empties the redo list and refreshes the menu. It has to run
 * before the change, since it saves the state it finds. The recording shell keeps menu changes as
 * lines of text, which the menu tests compare in order.
 */
#include "project/history.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "project/history_menu.hpp"
#include "base/translations.hpp"
#include "fixtures/project_fixtures.hpp"
#include "shell_fake/recording_shell.hpp"

namespace velmora {
namespace {

std::string compact(const Project& project) {
    std::string text;
    EXPECT_TRUE(project.write_json(text));
    return text;
}

std::vector<std::string> labels_of(const std::vector<HistoryEntry>& stack) {
    std::vector<std::string> labels;
    for (const auto& entry : stack) labels.push_back(entry.label);
    return labels;
}

TEST(RecordHistory, TakesTheSnapshotBeforeTheChangeAndLeavesDirtyAlone) {
    auto [shell, app] = fake::make_recording_app();
    Project project = fixtures::make_minimal_project();
    const std::string before = compact(project);

    record_history(app, project, "history.update_project_settings");
    project.metadata.name = "Changed afterwards";

    ASSERT_EQ(project.undo_stack.size(), 1u);
    EXPECT_EQ(project.undo_stack[0].snapshot, before);
    EXPECT_EQ(project.undo_stack[0].label, "history.update_project_settings");
    EXPECT_FALSE(project.dirty);
    EXPECT_TRUE(project.redo_stack.empty());
}

TEST(RecordHistory, KeepsTheLatestFiftyStepsOldestFirst) {
    auto [shell, app] = fake::make_recording_app();
    Project project = fixtures::make_minimal_project();
    std::vector<std::string> snapshots;
    for (int i = 0; i < 51; ++i) {
        project.metadata.name = "step " + std::to_string(i);
        snapshots.push_back(compact(project));
        // Odd steps get add_track, so step 1, the first one left after 51 records, must carry it.
        // That shows a label is dropped together with its snapshot.
        record_history(app, project, i % 2 ? "history.add_track" : "history.move_track");
    }
    ASSERT_EQ(project.undo_stack.size(), history_capacity);
    EXPECT_EQ(project.undo_stack.front().snapshot, snapshots[1]);  // step 0 went
    EXPECT_EQ(project.undo_stack.back().snapshot, snapshots[50]);
    EXPECT_EQ(project.undo_stack.front().label, "history.add_track");
}

TEST(RecordHistory, EmptiesTheRedoListLeftByAnUndo) {
    auto [shell, app] = fake::make_recording_app();
    Project project = fixtures::make_minimal_project();
    record_history(app, project, "history.add_track");
    record_history(app, project, "history.move_track");
    // What an undo leaves: the last step moved over to the redo list.
    project.redo_stack.push_back(std::move(project.undo_stack.back()));
    // Removes the moved-from entry, so the undo list holds add_track alone and the redo list holds
    // move_track when the next step is recorded.
    project.undo_stack.pop_back();

    record_history(app, project, "history.delete_track");

    EXPECT_EQ(labels_of(project.undo_stack), (std::vector<std::string>{"history.add_track", "history.delete_track"}));
    EXPECT_TRUE(project.redo_stack.empty());
}

TEST(RecordHistory, RefreshesTheEditMenuWithTheLastLabels) {
    struct Case {
        Locale locale;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {Locale::English, {"undo text Undo Add Track", "undo enabled", "redo text Redo", "redo disabled"}},
        {Locale::French,
         {"undo text Annuler l'ajout de la voie", "undo enabled", "redo text Rétablir", "redo disabled"}},
    };
    for (const auto& c : cases) {
        // A new app per case starts with its own list of menu changes, and the locale has to be in
        // its state before the record that refreshes the menu.
        auto [shell, app] = fake::make_recording_app();
        auto locale = std::make_shared<SharedLocale>();
        locale->set(c.locale);
        app.state().manage(locale);
        Project project = fixtures::make_minimal_project();
        record_history(app, project, "history.add_track");
        EXPECT_EQ(shell->menu_changes, c.expected);
    }
}

TEST(EditMenu, ShowsThePlainTextsDisabledWithoutSteps) {
    auto [shell, app] = fake::make_recording_app();
    refresh_edit_menu(app, std::nullopt, std::nullopt);
    EXPECT_EQ(shell->menu_changes,
              (std::vector<std::string>{"undo text Undo", "undo disabled", "redo text Redo", "redo disabled"}));

    // The shell adds to this list, so without clearing it the four lines of the first call would
    // come before the next four.
    shell->menu_changes.clear();
    refresh_edit_menu(app, std::nullopt, std::string("history.add_track"));
    EXPECT_EQ(shell->menu_changes,
              (std::vector<std::string>{"undo text Undo", "undo disabled", "redo text Redo Add Track", "redo enabled"}));
}

TEST(RecordHistory, EveryLabelHasItsOwnTextInBothLanguages) {
    for (const auto label : history_labels) {
        SCOPED_TRACE(label);
        // A text equal to its key counts as a missing translation, so a label added to
        // history_labels needs a text in both languages.
        EXPECT_NE(translate(Locale::English, label), label);
        EXPECT_NE(translate(Locale::French, label), label);
    }
}

}  // namespace
}  // namespace velmora
