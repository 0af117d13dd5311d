/*
 * Runs the set-up hook on an application in a temporary home and checks what it leaves behind:
 * registered state, titles, menu, log entries and files. Each test prepares the data directory
 * first, since the hook reads the recent list and the autosave copies while it runs. The harness
 * replaces the window-size, autosave and console steps by entries in a list, so their order can be
 * compared and no thread is started for them.
 */
#include "app/app_setup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/logger.hpp"
#include "base/translations.hpp"
#include "feedback/feedback_outbox.hpp"
#include "fixtures/command_harness.hpp"
#include "fixtures/project_fixtures.hpp"
#include "fixtures/temp_dir.hpp"
#include "platform/data_directories.hpp"
#include "project/autosave.hpp"
#include "project/recent_projects.hpp"
#include "services/app_settings.hpp"
#include "services/auto_reopen_error.hpp"
#include "shell_fake/recording_shell.hpp"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// An application in a temporary home, with the state the run registers before the hook.
struct SetupHarness {
    // Declared first and so destroyed last: the directory is still there while the application and
    // the project are taken down.
    fixtures::TempDir home;
    std::shared_ptr<fake::RecordingShell> shell;
    AppHandle app;
    ProjectHandle project = make_shared_project(Project::make_new());
    std::vector<std::string> steps;

    SetupHarness() {
        std::tie(shell, app) = fake::make_recording_app();
        // The directories and the project have to be registered before `run`, as the hook looks
        // them up in the state.
        app.state().manage(std::make_shared<AppDirectories>(AppDirectories{home / "data", home / "resources"}));
        app.state().manage(project);
    }
    fs::path data(const std::string& relative) const { return home / "data" / relative; }
    void write_recent(const std::string& text) const { fixtures::write_text_file(data("recent_projects.json"), text); }

    SetupSeams seams() {
        SetupSeams s;
        // The seams hold a pointer to the harness, so it has to outlive the application's use of
        // them and must not be moved in between.
        s.start_window_size = [this](const WindowSizeOptions&, const AppHandle&) { steps.push_back("window size"); };
        s.start_autosave = [this](const AppHandle&) { steps.push_back("autosave"); };
        s.install_console_bridge = [this](const AppHandle&) { steps.push_back("console"); };
        return s;
    }
    void run(WindowSizeOptions size = {}) { setup_app(app, size, seams()); }
    Project& open() { return project->project; }
};

// Quotes and escapes a path, so that it can be put into JSON text written by hand.
std::string json_string(const std::string& text) { return nlohmann::json(text).dump(); }

}  // namespace

TEST(SetupHook, WithoutARecentFileTheDefaultProjectStaysUntitledAndClean) {
    SetupHarness h;
    // The log history belongs to the whole process; counting from this id leaves out what earlier
    // tests have logged.
    const auto before = fixtures::last_log_id();
    h.run();
    EXPECT_EQ(h.steps, (std::vector<std::string>{"autosave", "console"})) << "no window-size thread";
    EXPECT_TRUE(fs::is_directory(h.data("")));
    // The whole list is compared, so the title is set exactly once during the set-up.
    EXPECT_EQ(h.shell->titles, std::vector<std::string>{window_title_text(Locale::English, std::nullopt, false)});
    ASSERT_EQ(h.shell->menu.size(), 4u);
    // Menu entries for recent projects have ids that begin with "recent:"; with no list there must
    // be none in the first menu.
    for (const auto& entry : h.shell->menu.at(0).children) EXPECT_FALSE(entry.id.starts_with("recent:"));
    EXPECT_EQ(fixtures::logged_since("log.project.auto_reopen_failed", before), 0u);
    EXPECT_TRUE(h.shell->menu_handler);
    for (bool registered : {static_cast<bool>(h.app.state().get<AutosaveState>()),
                             static_cast<bool>(h.app.state().get<FeedbackOutbox>()),
                             static_cast<bool>(h.app.state().get<SharedLocale>()),
                             static_cast<bool>(h.app.state().get<RecentProjects>()),
                             static_cast<bool>(h.app.state().get<SharedAppSettings>()),
                             static_cast<bool>(h.app.state().get<AutoReopenError>())}) {
        EXPECT_TRUE(registered);
    }
    EXPECT_EQ(h.app.state().get<SharedAppSettings>()->get(), ViewFlags{});
    EXPECT_FALSE(fs::exists(h.data("recent_projects.json"))) << "reading the list writes nothing";
}

TEST(SetupHook, AWindowSizeOptionStartsTheSizeThreadFirst) {
    // Either dimension is enough: one case gives only the width, the other only the height. Each
    // gets a new harness, so the steps start empty.
    for (WindowSizeOptions size : {WindowSizeOptions{1200.0, std::nullopt}, WindowSizeOptions{std::nullopt, 700.0}}) {
        SetupHarness h;
        h.run(size);
        ASSERT_FALSE(h.steps.empty());
        EXPECT_EQ(h.steps.front(), "window size");
    }
}

TEST(SetupHook, AMissingMostRecentFileIsReportedOnceAndTheOthersAreNotTried) {
    SetupHarness h;
    const std::string missing = (h.home / "gone.vlm").string();
    // This file would open and log its unknown pieces. The absence of that log entry below is what
    // proves that it was never tried.
    const std::string other = fixtures::fixture_path("documents/unknown_piece.vlm");
    h.write_recent("{\"paths\": [" + json_string(missing) + ", " + json_string(other) + "]}");
    const auto before = fixtures::last_log_id();
    h.run();
    // Taking the error hands it over, so it is fetched once and then examined.
    auto failure = h.app.state().get<AutoReopenError>()->take();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, missing);
    EXPECT_FALSE(failure->error.empty());
    EXPECT_EQ(fixtures::logged_since("log.project.auto_reopen_failed", before), 1u);
    EXPECT_EQ(fixtures::logged_since("log.project.unknown_track_ref", before), 0u) << "the second path is not tried";
    EXPECT_FALSE(h.open().file_path);
    EXPECT_EQ(h.shell->titles.back(), window_title_text(Locale::English, std::nullopt, false));
    // The missing path keeps its place at the head of the list; a failed reopening does not remove
    // it.
    EXPECT_EQ(h.app.state().get<RecentProjects>()->paths, (std::vector<std::string>{missing, other}));
    for (const auto& e : h.shell->emitted_snapshot()) EXPECT_NE(e.event, "project-loaded");
}

TEST(SetupHook, ReopensTheMostRecentProjectWarningForEachUnknownPieceBeforeTheTitle) {
    SetupHarness h;
    const std::string file = fixtures::fixture_path("documents/unknown_piece.vlm");
    h.write_recent("{\"paths\": [" + json_string(file) + "]}");
    // An undo step from before the reopening, which must be gone afterwards because it belongs to
    // the replaced project.
    h.open().undo_stack.push_back({"{}", "history.add_track"});
    const auto before = fixtures::last_log_id();
    h.run();
    EXPECT_EQ(h.open().file_path, file);
    EXPECT_TRUE(h.open().undo_stack.empty());
    // One title in all, and it already has the file name and the asterisk, so it is set after the
    // file is loaded and not once before and once after.
    EXPECT_EQ(h.shell->titles, std::vector<std::string>{"Velmora - unknown_piece.vlm*"});
    std::vector<std::string> keys;
    for (const auto& entry : log_history_snapshot()) {
        // The start entry is skipped because its place among the others is not what this test is
        // about.
        if (entry.id > before && entry.key != "log.system.started") keys.push_back(entry.key);
    }
    // Two warnings, one for each unknown piece, come first and the success entry comes last; other
    // entries may stand between them.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0], "log.project.unknown_track_ref");
    EXPECT_EQ(keys[1], "log.project.unknown_track_ref");
    EXPECT_EQ(keys.back(), "log.project.auto_reopened");
    auto events = h.shell->emitted_snapshot();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) { return e.event == "project-loaded"; }));
    EXPECT_EQ(h.app.state().get<RecentProjects>()->paths, std::vector<std::string>{file});
    EXPECT_FALSE(h.app.state().get<AutoReopenError>()->take());

    // The reopened project reports its changes to the page.
    const auto emitted = h.shell->emitted_snapshot().size();
    {
        std::lock_guard lock(h.project->mutex);
        h.open().infra.notify().execution_mode_changed(false);
    }
    // Exactly one more event: none would mean that the reopened project has no listener, two that
    // it was given a second one.
    EXPECT_EQ(h.shell->emitted_snapshot().size(), emitted + 1);
}

TEST(SetupHook, TheRecentFileIsReadStrictly) {
    struct Case {
        std::string text;
        std::vector<std::string> paths;
    };
    // An unknown extra field is accepted, and so is the form where an array holds the field's
    // value by position. A wrong type, a single wrong element, a repeated field, text after the
    // end or a missing field gives an empty list, never a partial one: ["/a.vlm", 3] does not keep
    // "/a.vlm".
    const std::vector<Case> cases = {
        {R"({"paths": ["/a.vlm"], "other": 1})", {"/a.vlm"}},
        {R"([["/a.vlm", "/b.vlm"]])", {"/a.vlm", "/b.vlm"}},
        {R"({"paths": "/a.vlm"})", {}},
        {R"({"paths": ["/a.vlm", 3]})", {}},
        {R"({"paths": ["/a.vlm"], "paths": ["/b.vlm"]})", {}},
        {R"({"paths": ["/a.vlm"]} x)", {}},
        {R"({})", {}},
        {"not json", {}},
    };
    for (const auto& c : cases) {
        SetupHarness h;
        h.write_recent(c.text);
        h.run();
        EXPECT_EQ(h.app.state().get<RecentProjects>()->paths, c.paths) << c.text;
        // Compared as text, so even a file that cannot be read as a list is neither repaired nor
        // emptied.
        EXPECT_EQ(fixtures::read_text_file(h.data("recent_projects.json")), c.text) << "the file is left alone";
    }
}

TEST(SetupHook, TheCopyOfTheLastRunBecomesThePreviousOne) {
    SetupHarness h;
    // Both generations have different contents, so the checks can tell a move from a file that was
    // merely left in place.
    fixtures::write_text_file(h.data("autosave/current.vlm"), "current copy");
    fixtures::write_text_file(h.data("autosave/current.json"), "current info");
    fixtures::write_text_file(h.data("autosave/previous.vlm"), "older copy");
    fixtures::write_text_file(h.data("autosave/previous.json"), "older info");
    h.run();
    EXPECT_FALSE(fs::exists(h.data("autosave/current.vlm")));
    EXPECT_FALSE(fs::exists(h.data("autosave/current.json")));
    // The older copy is overwritten and its info file with it, so the two files of a generation
    // stay together.
    EXPECT_EQ(fixtures::read_text_file(h.data("autosave/previous.vlm")), "current copy");
    EXPECT_EQ(fixtures::read_text_file(h.data("autosave/previous.json")), "current info");
}

TEST(SetupHook, OnlyASideFileLeftMovesNothing) {
    SetupHarness h;
    // Only the info file of the last run, without the project copy. Moving it would pair "current
    // info" with the older copy, so the hook must leave both generations alone.
    fixtures::write_text_file(h.data("autosave/current.json"), "current info");
    fixtures::write_text_file(h.data("autosave/previous.vlm"), "older copy");
    h.run();
    EXPECT_EQ(fixtures::read_text_file(h.data("autosave/current.json")), "current info");
    EXPECT_EQ(fixtures::read_text_file(h.data("autosave/previous.vlm")), "older copy");
}

TEST(SetupHook, TheMenuHandlerReachesTheApplication) {
    SetupHarness h;
    h.run();
    h.shell->listen_event("menu-save");
    // Calls the handler that the hook stored in the shell, as a click would. The item id "save"
    // comes out as the event "menu-save".
    h.shell->menu_handler("save");
    EXPECT_EQ(h.shell->emitted_snapshot().back().event, "menu-save");
}
