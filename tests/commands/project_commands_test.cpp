/*
 * Drives the save, load, new, example and path commands through a harness and then inspects what
 * they touched: the open project, its file, the recent list, the window title, the autosave copy,
 * the menu, the log and the emitted events. Most tests first put the open project into a known
 * state by writing its fields directly, then call a command by name with a JSON payload. Success
 * is checked by its side effects, and failure by the absence of them. A title ending in an
 * asterisk goes with a dirty project.
 */
#include "commands/project_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/command_harness.hpp"
#include "fixtures/file_size_limit.hpp"
#include "project/history.hpp"

using namespace velmora;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using Harness = fixtures::CommandHarness;
using Answer = fixtures::CommandAnswer;
using fixtures::last_log_id;
using fixtures::logged_since;

}  // namespace

TEST(SaveProject, UntitledWithoutPathAsksForOneAndWritesNothing) {
    Harness h;
    h.open().dirty = true;
    // A null path and a missing path must be treated alike: both mean that the caller has chosen
    // no file.
    for (const json& payload : {json{{"path", nullptr}}, json::object()}) {
        Answer answer = h.call("save_project", payload);
        EXPECT_FALSE(answer.ok);
        // The answer is compared as a whole, because this exact text tells a missing path apart
        // from a write that failed.
        EXPECT_EQ(answer.value, json("PATH_REQUIRED"));
    }
    EXPECT_TRUE(h.open().dirty);
    EXPECT_TRUE(h.recent->paths.empty());
    // The list on disk is checked as well as the one in memory, since a refused save must reach
    // neither.
    EXPECT_FALSE(fs::exists(h.temp / "data" / "recent_projects.json"));
}

TEST(SaveProject, SavesRetitlesRemembersAndTheNextPlainSaveWritesTheSameFile) {
    Harness h;
    h.open().dirty = true;
    // A leftover autosave copy is planted here so that its removal by the successful save can be
    // seen further down.
    fixtures::write_text_file(h.temp / "data" / "autosave" / "current.vlm", "{}");
    const std::string target = h.path("layouts/station.vlm");
    fs::create_directories(h.temp / "layouts");
    ASSERT_TRUE(h.call("save_project", {{"path", target}}).ok);
    std::string expected;
    // The expected text is rendered after the save, so the file has to match the pretty form of
    // the project as it now stands, byte for byte.
    ASSERT_TRUE(h.open().write_pretty_json(expected));
    EXPECT_EQ(fixtures::read_text_file(target), expected);
    EXPECT_FALSE(h.open().dirty);
    EXPECT_EQ(h.open().file_path, target);
    EXPECT_EQ(h.shell->titles.back(), "Velmora - station.vlm");
    EXPECT_EQ(h.recent->paths, std::vector<std::string>{target});
    EXPECT_NE(fixtures::read_text_file(h.temp / "data" / "recent_projects.json").find("station.vlm"), std::string::npos);
    EXPECT_FALSE(fs::exists(h.autosave->file("current.vlm")));
    // Guards the call to front() below, which is undefined on an empty menu.
    ASSERT_FALSE(h.shell->menu.empty());
    const auto& file_menu = h.shell->menu.front().children;
    EXPECT_TRUE(std::any_of(file_menu.begin(), file_menu.end(),
                            [&](const MenuEntry& e) { return e.id == "recent:" + target && e.text == "station.vlm"; }))
        << "the menu is built again with the saved file among the recent ones";

    h.open().metadata.name = "Renamed";
    h.open().dirty = true;
    // With no payload the save falls back on the file path stored by the first save. The changed
    // name is what proves that the file was written a second time.
    ASSERT_TRUE(h.call("save_project").ok);
    EXPECT_NE(fixtures::read_text_file(target).find("Renamed"), std::string::npos);
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}

// Makes the write itself fail, not the choice of path, and checks that the old file survives
// whole. The 11 bytes of "old content" would be lost if the save truncated the target before
// knowing that the new text fits.
TEST(SaveProject, AFailedWriteLeavesTheOldFileAndTheDirtyTitle) {
    Harness h;
    const std::string target = h.path("kept.vlm");
    fixtures::write_text_file(target, "old content");
    // A save that used this plain name for its temporary file would collide with the directory, or
    // remove it; the test requires that it is left in place.
    fs::create_directories(target + ".tmp");  // a directory of the user's, never touched
    h.open().file_path = target;
    h.open().dirty = true;
    // Declared outside the block below so that the answer outlives the size limit.
    Answer answer;
    {
        // The limit lasts only for this scope, so the checks and the second save that follow run
        // without it. The project's JSON is longer than 16 bytes, so writing it stops partway.
        fixtures::FileSizeLimit limit(16);  // the new content cannot be written
        answer = h.call("save_project");
    }
    EXPECT_FALSE(answer.ok);
    ASSERT_TRUE(answer.value.is_string());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // whatever follows the system's text is left open.
    EXPECT_EQ(answer.value.get<std::string>().rfind("cannot write " + target + ": File too large", 0), 0u)
        << answer.value.dump();
    EXPECT_EQ(fixtures::read_text_file(target), "old content");
    EXPECT_TRUE(fs::is_directory(target + ".tmp"));
    // Looks beside the target for hidden names built from its own name, which a failed save has to
    // clean up.
    for (const auto& entry : fs::directory_iterator(h.temp.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".kept.vlm")) << "a temporary left behind";
    }
    EXPECT_TRUE(h.open().dirty);
    EXPECT_TRUE(h.shell->titles.empty());
    EXPECT_TRUE(h.recent->paths.empty());

    // Saving into a directory fails with the system's text as well.
    Answer into_directory = h.call("save_project", {{"path", h.temp.path().string()}});
    EXPECT_FALSE(into_directory.ok);
    EXPECT_TRUE(fs::is_directory(h.temp.path()));
}

TEST(SaveProject, APathWithANulIsRefusedAndNothingIsRecorded) {
    Harness h;
    h.open().file_path = h.path("kept.vlm");
    h.open().dirty = true;
    // The NUL is added as a counted string, because a literal beginning with "\0" would be taken
    // as empty when converted from a C string.
    const std::string target = h.path("cut") + std::string(1, '\0') + ".vlm";
    Answer answer = h.call("save_project", {{"path", target}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, json("file name contained an unexpected NUL byte"));
    // System calls stop reading a path at its first NUL, so a path passed on unchecked would
    // create a file called "cut".
    EXPECT_FALSE(fs::exists(h.path("cut")));
    EXPECT_EQ(h.open().file_path, h.path("kept.vlm"));
    EXPECT_TRUE(h.open().dirty);
    EXPECT_TRUE(h.recent->paths.empty());
    EXPECT_TRUE(h.shell->titles.empty());
}

TEST(LoadProject, AFailedLoadKeepsEverything) {
    Harness h;
    h.open().undo_stack.push_back({"{}", "history.add_track"});
    h.open().metadata.name = "Open one";
    h.recent->paths = {"/somewhere/else.vlm"};
    fixtures::write_text_file(h.autosave->file("current.vlm"), "{}");
    // The log is counted from this id onwards, so that records written earlier do not affect the
    // totals.
    const auto before = last_log_id();
    // One file exists but cannot be loaded, the other does not exist. Both must end the same way,
    // each with one log record, which makes the total of 2 below.
    for (const std::string& file : {fixtures::fixture_path("documents/broken.vlm"), h.path("missing.vlm")}) {
        Answer answer = h.call("load_project", {{"path", file}});
        EXPECT_FALSE(answer.ok) << file;
        EXPECT_TRUE(answer.value.is_string()) << file;
    }
    EXPECT_EQ(logged_since("log.project.load_failed", before), 2u);
    EXPECT_EQ(h.open().metadata.name, "Open one");
    EXPECT_EQ(h.open().undo_stack.size(), 1u);
    EXPECT_EQ(h.recent->paths, std::vector<std::string>{"/somewhere/else.vlm"});
    EXPECT_TRUE(fs::exists(h.autosave->file("current.vlm")));
    // No event may go out either, as listeners would take it for a change of project.
    EXPECT_TRUE(h.shell->emitted_snapshot().empty());
    EXPECT_TRUE(h.shell->titles.empty());
}

TEST(LoadProject, UnknownPiecesWarnOncePerTrackAndLeaveTheProjectDirty) {
    Harness h;
    const std::string file = fixtures::fixture_path("documents/unknown_piece.vlm");
    // The file is already second in the list, so the load must move it: {"/a.vlm", file} becomes
    // {file, "/a.vlm"}, still two entries.
    h.recent->paths = {"/a.vlm", file};
    h.open().undo_stack.push_back({"{}", "history.add_track"});
    fixtures::write_text_file(h.autosave->file("current.vlm"), "{}");
    const auto before = last_log_id();
    Answer answer = h.call("load_project", {{"path", file}});
    ASSERT_TRUE(answer.ok) << answer.value.dump();
    EXPECT_TRUE(answer.value.is_array());
    EXPECT_EQ(logged_since("log.project.unknown_track_ref", before), 2u);
    EXPECT_EQ(logged_since("log.project.loaded", before), 1u);
    // The load succeeds but the project counts as changed, which is also why the title below ends
    // in an asterisk.
    EXPECT_TRUE(h.open().dirty);
    EXPECT_EQ(h.open().file_path, file);
    EXPECT_TRUE(h.open().undo_stack.empty()) << "the old project's history goes with it";
    EXPECT_EQ(h.shell->titles.back(), "Velmora - unknown_piece.vlm*");
    EXPECT_EQ(h.recent->paths, (std::vector<std::string>{file, "/a.vlm"})) << "moved to the front, no duplicate";
    EXPECT_FALSE(fs::exists(h.autosave->file("current.vlm")));
    auto names = h.event_names();
    // Sizes are unsigned, so with fewer than two names the index size() - 2 would wrap around to a
    // huge number.
    ASSERT_GE(names.size(), 2u);
    // The last two events are checked in order: the load is announced first and the metadata after
    // it.
    EXPECT_EQ(names[names.size() - 2], "project-loaded");
    EXPECT_EQ(names.back(), "project-metadata-updated");
    EXPECT_NE(h.shell->emitted_snapshot().back().payload.find("\"Unknown piece\""), std::string::npos);
}

TEST(NewProject, ReplacesTheProjectAndAnnouncesIt) {
    Harness h;
    h.open().file_path = "/old.vlm";
    h.open().dirty = true;
    h.open().metadata.name = "Old";
    h.open().undo_stack.push_back({"{}", "history.add_track"});
    h.recent->paths = {"/old.vlm"};
    // The payload is raw bytes instead of a JSON object, and the command must still succeed.
    Answer answer = h.call("new_project", json::binary({1}));
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, json::array());
    EXPECT_EQ(h.open().metadata.name, "New Project");
    EXPECT_FALSE(h.open().file_path);
    EXPECT_FALSE(h.open().dirty);
    EXPECT_TRUE(h.open().undo_stack.empty());
    EXPECT_FALSE(h.open().infra.catalogue.definitions.empty()) << "the catalogue is built";
    EXPECT_EQ(h.shell->titles.back(), "Velmora - Untitled");
    // The old path stays listed: starting a new project neither adds to the recent list nor
    // removes from it.
    EXPECT_EQ(h.recent->paths, std::vector<std::string>{"/old.vlm"});
    auto names = h.event_names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "project-loaded");
    EXPECT_EQ(names.back(), "project-metadata-updated");
    EXPECT_EQ(h.call("get_current_project_path").value, json(nullptr));
}

TEST(OpenExample, OpensUntitledOutsideTheRecentListAndMatchesTheNameExactly) {
    Harness h;
    const std::string document = fixtures::read_fixture("documents/unknown_piece.vlm");
    // The example's name is its path below the language directory without the extension, so this
    // file answers to "1-demo/HO-generic".
    fixtures::write_text_file(h.temp / "resources" / "example-projects" / "en" / "1-demo" / "HO-generic.vlm", document);
    h.recent->paths = {"/kept.vlm"};
    // Differs from the real name only in letter case, and has to be refused even where the file
    // system itself would ignore case.
    Answer wrong_case = h.call("open_example", {{"name", "1-demo/ho-generic"}});
    EXPECT_EQ(wrong_case.value, json("unknown example: 1-demo/ho-generic"));
    Answer opened = h.call("open_example", {{"name", "1-demo/HO-generic"}});
    ASSERT_TRUE(opened.ok) << opened.value.dump();
    EXPECT_EQ(h.open().metadata.name, "Unknown piece");
    EXPECT_EQ(h.call("get_current_project_path").value, json(nullptr));
    EXPECT_EQ(h.recent->paths, std::vector<std::string>{"/kept.vlm"});
    // The document is the one with unknown pieces, so it opens dirty; the asterisk comes from that
    // and not from being an example.
    EXPECT_EQ(h.shell->titles.back(), "Velmora - Untitled*");
    // An example must not be overwritten by a plain save, so the project has no path and the
    // caller is asked for one.
    EXPECT_EQ(h.call("save_project").value, json("PATH_REQUIRED"));
}

TEST(ProjectPath, IsTheTextOrNull) {
    Harness h;
    EXPECT_EQ(h.call("get_current_project_path").value, json(nullptr));
    h.open().file_path = "/x/y.vlm";
    EXPECT_EQ(h.call("get_current_project_path").value, json("/x/y.vlm"));
}
