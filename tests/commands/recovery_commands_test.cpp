/*
 * Exercises what happens after a run that ended without saving: reporting a failed automatic
 * reopen, and offering, restoring or discarding the autosaved copy. The copy is a pair of files,
 * previous.vlm with the project and previous.json with its path, name and time, while current.vlm
 * belongs to the present run. The tests plant the pair, call the commands and check that it
 * disappears after a restore or a discard but survives a failed restore. The last test covers
 * clearing the recent list and the menu built from it.
 */
#include <gtest/gtest.h>

#include "fixtures/command_harness.hpp"
#include "project/history.hpp"
#include "services/auto_reopen_error.hpp"

using namespace velmora;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using Harness = fixtures::CommandHarness;

// What a run that ended without saving leaves in the autosave directory.
void leave_previous_copy(Harness& h, const std::optional<std::string>& path, const std::string& name = "Recovered") {
    // The name goes into both the project and the info file, so tests can recognise it in the
    // offer and again in the restored project. The helper returns void because ASSERT_TRUE needs
    // that; a failure there leaves the helper but not the calling test.
    Project copy = fixtures::make_minimal_project();
    copy.metadata.name = name;
    std::string text;
    ASSERT_TRUE(copy.write_pretty_json(text));
    fixtures::write_text_file(h.autosave->file("previous.vlm"), text);
    fixtures::write_text_file(h.autosave->file("previous.json"),
                              recovery_info_text(RecoveryInfo{path, name, 1767225600000}, JsonStyle::Pretty));
}

}  // namespace

TEST(AutoReopenError, IsAnsweredOnceThenNull) {
    Harness h;
    auto slot = std::make_shared<AutoReopenError>();
    // The application state and the test share the slot, which lets the test fill it after it has
    // been registered.
    h.app.state().manage(slot);
    // An empty slot is answered with null and not with an error, and the same answer returns once
    // the error has been taken.
    EXPECT_EQ(h.call("get_auto_reopen_error").value, json(nullptr));
    slot->put({"/gone/layout.vlm", "No such file or directory"});
    auto first = h.call("get_auto_reopen_error");
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.value, json::array({"/gone/layout.vlm", "No such file or directory"}));
    EXPECT_EQ(h.call("get_auto_reopen_error").value, json(nullptr));
}

TEST(Recovery, IsOfferedInMemberOrderAndDiscardedWithoutFuss) {
    Harness h;
    EXPECT_EQ(h.call("get_recovery").value, json(nullptr));
    EXPECT_EQ(h.call("discard_recovery").value, json(nullptr)) << "nothing to discard is no error";

    leave_previous_copy(h, "/layouts/yard.vlm");
    fixtures::CommandAnswer offered = h.call("get_recovery");
    ASSERT_TRUE(offered.ok);
    // The raw text is compared because a parsed json object sorts its keys, which would hide the
    // order; sorted, "name" would come before "path".
    EXPECT_EQ(offered.text, R"({"path":"/layouts/yard.vlm","name":"Recovered","savedAt":1767225600000})");
    EXPECT_TRUE(fs::exists(h.autosave->file("previous.vlm"))) << "asking changes nothing";

    EXPECT_EQ(h.call("discard_recovery").value, json(nullptr));
    // Both halves of the pair must go, since one file alone is no complete copy.
    EXPECT_FALSE(fs::exists(h.autosave->file("previous.vlm")));
    EXPECT_FALSE(fs::exists(h.autosave->file("previous.json")));
    EXPECT_EQ(h.call("get_recovery").value, json(nullptr));
}

TEST(RestoreRecovery, WithAPathTheCopyTakesItsFileNameDirtyAndHeadsTheRecentList) {
    Harness h;
    // No file is created at this path, so the restore has to take the name over without reading
    // the file.
    const std::string saved_from = h.path("yard.vlm");
    // The path starts in second place so that the test can tell moving it to the front from adding
    // it again.
    h.recent->paths = {"/other.vlm", saved_from};
    fixtures::write_text_file(h.autosave->file("current.vlm"), "{}");
    leave_previous_copy(h, saved_from);

    fixtures::CommandAnswer restored = h.call("restore_recovery");
    ASSERT_TRUE(restored.ok) << restored.value.dump();
    EXPECT_EQ(restored.value, json::array());
    EXPECT_EQ(h.open().metadata.name, "Recovered");
    EXPECT_EQ(h.open().file_path, saved_from);
    // The restored content exists in no saved file under that name yet, so the project must count
    // as unsaved.
    EXPECT_TRUE(h.open().dirty);
    EXPECT_EQ(h.shell->titles.back(), "Velmora - yard.vlm*");
    EXPECT_EQ(h.recent->paths, (std::vector<std::string>{saved_from, "/other.vlm"}));
    EXPECT_NE(fixtures::read_text_file(h.temp / "data" / "recent_projects.json").find("yard.vlm"), std::string::npos);
    EXPECT_FALSE(fs::exists(h.autosave->file("previous.vlm")));
    EXPECT_FALSE(fs::exists(h.autosave->file("current.vlm"))) << "every load clears the current copy";
    EXPECT_EQ(h.call("get_recovery").value, json(nullptr));

    // The first restore used up the pair, so a second one fails, and it must leave the project
    // just restored in place.
    EXPECT_EQ(h.call("restore_recovery").value, json("no project to restore"));
    EXPECT_EQ(h.open().metadata.name, "Recovered");

    ASSERT_TRUE(h.call("save_project").ok) << "a plain save writes back to the file it came from";
    EXPECT_NE(fixtures::read_text_file(saved_from).find("Recovered"), std::string::npos);
}

TEST(RestoreRecovery, WithoutAPathTheCopyStaysUntitledAndOutOfTheRecentList) {
    Harness h;
    h.recent->paths = {"/kept.vlm"};
    // The missing path stands for a project that had never been saved; its name is empty too, and
    // the restore must still succeed.
    leave_previous_copy(h, std::nullopt, "");

    ASSERT_TRUE(h.call("restore_recovery").ok);
    EXPECT_FALSE(h.open().file_path);
    EXPECT_TRUE(h.open().dirty);
    EXPECT_EQ(h.shell->titles.back(), "Velmora - Untitled*");
    EXPECT_EQ(h.recent->paths, std::vector<std::string>{"/kept.vlm"});
    // With no path to add, the list is not even written to disk.
    EXPECT_FALSE(fs::exists(h.temp / "data" / "recent_projects.json"));
    EXPECT_EQ(h.call("save_project").value, json("PATH_REQUIRED"));
}

TEST(RestoreRecovery, ACopyThatCannotBeReadKeepsTheOpenProjectAndThePair) {
    Harness h;
    h.open().metadata.name = "Open one";
    h.open().undo_stack.push_back({"{}", "history.add_track"});
    leave_previous_copy(h, "/layouts/yard.vlm");
    // Only the project half is replaced. The info file stays readable, so the copy is still
    // offered and the failure comes when the project is loaded.
    fixtures::write_text_file(h.autosave->file("previous.vlm"), fixtures::read_fixture("documents/broken.vlm"));
    const auto before = fixtures::last_log_id();

    fixtures::CommandAnswer answer = h.call("restore_recovery");
    EXPECT_FALSE(answer.ok);
    ASSERT_TRUE(answer.value.is_string());
    // Tells an unreadable copy apart from a missing one, which is answered with this text.
    EXPECT_NE(answer.value.get<std::string>(), "no project to restore");
    EXPECT_EQ(fixtures::logged_since("log.project.load_failed", before), 1u);
    EXPECT_EQ(h.open().metadata.name, "Open one");
    EXPECT_EQ(h.open().undo_stack.size(), 1u);
    EXPECT_TRUE(h.recent->paths.empty());
    // The pair is kept on failure so that the user's only copy of the unsaved work is not lost.
    EXPECT_TRUE(fs::exists(h.autosave->file("previous.vlm")));
    EXPECT_TRUE(fs::exists(h.autosave->file("previous.json")));
    EXPECT_TRUE(h.call("get_recovery").value.is_object()) << "offered again";
}

TEST(ClearRecentProjects, EmptiesAndSavesTheListAndLeavesTheProjectAndItsUndoLabel) {
    Harness h;
    h.recent->paths = {"/a.vlm", "/b.vlm"};
    h.open().file_path = "/a.vlm";
    // Gives the project one undo step, whose label must turn up in the rebuilt menu as "Undo Add
    // Track".
    record_history(h.app, h.open(), "history.add_track");
    h.shell->menu_changes.clear();

    EXPECT_EQ(h.call("clear_recent_projects").value, json(nullptr));
    EXPECT_TRUE(h.recent->paths.empty());
    EXPECT_EQ(read_recent_projects(h.temp / "data" / "recent_projects.json"), std::vector<std::string>{});
    // The cleared list must be saved as an empty one, so the file has to exist and not merely be
    // gone.
    EXPECT_TRUE(fs::exists(h.temp / "data" / "recent_projects.json"));
    EXPECT_EQ(h.open().file_path, "/a.vlm");
    EXPECT_EQ(h.open().undo_stack.size(), 1u);
    // The menu is built again: no recent entries, and the Undo item keeps the open project's step.
    ASSERT_EQ(h.shell->menu.size(), 4u);
    // With no recent files left, the item that clears them has to go along with the entries.
    for (const auto& entry : h.shell->menu.at(0).children) {
        EXPECT_FALSE(entry.id.starts_with("recent:") || entry.id == "clear_recents") << entry.id;
    }
    const MenuEntry& undo = h.shell->menu.at(1).children.at(0);
    EXPECT_EQ(undo.text, "Undo Add Track");
    EXPECT_TRUE(undo.enabled);
    // Nothing has been undone, so the second item of this menu stays disabled.
    EXPECT_FALSE(h.shell->menu.at(1).children.at(1).enabled);
}
