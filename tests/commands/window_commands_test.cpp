/*
 * Checks the commands around the window: camera, floating locomotives, printing, the dirty flag,
 * closing, language and the visibility switches. Each goes through the command harness, and its
 * effect is read from the open project, the settings or the recording shell, which keeps titles,
 * menus, events, prints and exit codes. Stored values are compared as text where the written form
 * matters, and refused arguments must leave the earlier state in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/translations.hpp"
#include "commands/command_frame.hpp"
#include "fixtures/command_harness.hpp"
#include "project/history.hpp"
#include "services/app_settings.hpp"

using namespace velmora;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Adds the language and the settings to the application, and keeps both pointers so that tests can
// set a starting value and read the result.
struct WindowHarness : fixtures::CommandHarness {
    std::shared_ptr<SharedLocale> locale = std::make_shared<SharedLocale>();
    std::shared_ptr<SharedAppSettings> settings = std::make_shared<SharedAppSettings>();
    WindowHarness() {
        app.state().manage(locale);
        app.state().manage(settings);
    }
    // Makes a call that is expected to fail and returns its error text. If the answer is not a
    // string, the raw reply is returned, so a failing comparison still shows what came back.
    std::string refusal(const std::string& command, const json& args) {
        auto answer = call(command, args);
        EXPECT_FALSE(answer.ok) << command << " " << args.dump();
        return answer.value.is_string() ? answer.value.get<std::string>() : answer.text;
    }
};

// Mixes whole numbers with 1.5 on purpose: 2, -3 and 30 have to come back as 2.0, -3.0 and 30.0.
const json camera = {{"is_3d", true}, {"position", {1.5, 2, -3}}, {"target", {0, 0, 0}}, {"zoom", 30}};

}  // namespace

TEST(CameraState, IsStoredMarkedDirtyWithoutAnUndoStepAndAnsweredAsFloats) {
    WindowHarness h;
    EXPECT_EQ(h.call("get_camera_state").text, "null");
    // Puts one step on the undo stack and then clears the recorded menu changes, so that the
    // checks below see what the camera command does to a history that is not empty.
    record_history(h.app, h.open(), "history.add_track");
    h.shell->menu_changes.clear();
    ASSERT_TRUE(h.call("set_camera_state", {{"cameraState", camera}}).ok);
    // Compared as text, since parsed JSON numbers treat 2 and 2.0 as equal and would hide the
    // difference.
    EXPECT_EQ(h.call("get_camera_state").text, R"({"is_3d":true,"position":[1.5,2.0,-3.0],"target":[0.0,0.0,0.0],"zoom":30.0})");
    EXPECT_EQ(h.call("is_project_dirty").value, json(true));
    EXPECT_EQ(h.shell->titles.back(), window_title_text(Locale::English, std::nullopt, true));
    EXPECT_EQ(h.open().undo_stack.size(), 1u);
    EXPECT_TRUE(h.shell->menu_changes.empty()) << "the Edit menu is left alone";

    // The same camera may come as an array, read in field order: is_3d, position, target, zoom.
    // The answer is still an object.
    h.call("set_camera_state", {{"cameraState", json::array({false, {1, 2, 3}, {4, 5, 6}, 0.1})}});
    EXPECT_EQ(h.call("get_camera_state").text, R"({"is_3d":false,"position":[1.0,2.0,3.0],"target":[4.0,5.0,6.0],"zoom":0.1})");
}

TEST(CameraState, RefusedCamerasChangeNothing) {
    struct Case {
        json value;
        std::string reason_part;
    };
    // One case for each way to be wrong: a missing field, a position with four numbers, a wrong
    // type, an array one element short, and two values that are neither object nor array.
    const std::vector<Case> cases = {
        {{{"is_3d", true}, {"position", {0, 0, 0}}, {"target", {0, 0, 0}}}, "missing field `zoom`"},
        {{{"is_3d", true}, {"position", {0, 0, 0, 0}}, {"target", {0, 0, 0}}, {"zoom", 1}}, "invalid length 4"},
        {{{"is_3d", "yes"}, {"position", {0, 0, 0}}, {"target", {0, 0, 0}}, {"zoom", 1}}, "invalid type"},
        {json::array({true, {0, 0, 0}, {0, 0, 0}}), "invalid length 3"},
        {nullptr, "struct CameraState with 4 elements"},
        {"camera", "struct CameraState with 4 elements"},
    };
    for (const auto& c : cases) {
        // A new harness for each case, so an empty camera state means that this very call stored
        // nothing.
        WindowHarness h;
        const std::string reason = h.refusal("set_camera_state", {{"cameraState", c.value}});
        EXPECT_NE(reason.find("invalid args `cameraState` for command `set_camera_state`"), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reason_part), std::string::npos) << reason;
        EXPECT_FALSE(h.open().camera_state);
        EXPECT_FALSE(h.open().dirty);
    }
    WindowHarness h;
    json extra = camera;
    extra["fov"] = 50;
    EXPECT_TRUE(h.call("set_camera_state", {{"cameraState", extra}}).ok) << "unknown members are ignored";
}

TEST(FloatingLocomotives, ReplaceTheListAnnounceItAndMarkDirty) {
    WindowHarness h;
    // Listening starts before the command, so that the event it sends is seen.
    h.shell->listen_event("project-update");
    // The first locomotive is given as an object and the second as nested arrays; both forms may
    // stand in one list, and both are written back as objects with float coordinates.
    const json list = json::array({{{"id", 7}, {"position", {{"x", 10.5}, {"y", 20}}}}, json::array({99, {1, 2}})});
    ASSERT_TRUE(h.call("set_floating_locomotives", {{"floatingLocomotives", list}}).ok);
    const std::string written = R"([{"id":7,"position":{"x":10.5,"y":20.0}},{"id":99,"position":{"x":1.0,"y":2.0}}])";
    EXPECT_EQ(h.call("get_floating_locomotives").text, written);
    // One event for the two calls so far: setting the list announces it, reading it does not.
    ASSERT_EQ(h.shell->emitted_snapshot().size(), 1u);
    EXPECT_EQ(h.shell->emitted_snapshot().back().payload, R"({"path":"floating_locomotives","value":)" + written + "}");
    EXPECT_TRUE(h.open().dirty);
    EXPECT_TRUE(h.open().undo_stack.empty());

    const std::string reason = h.refusal("set_floating_locomotives", {{"floatingLocomotives", json::array({{{"id", 1}}})}});
    EXPECT_NE(reason.find("missing field `position`"), std::string::npos) << reason;
    EXPECT_EQ(h.call("get_floating_locomotives").text, written) << "a refused list leaves the stored one";

    // An empty list is a valid value, not a missing one: it replaces the stored list and is
    // announced like any other.
    ASSERT_TRUE(h.call("set_floating_locomotives", {{"floatingLocomotives", json::array()}}).ok);
    EXPECT_EQ(h.call("get_floating_locomotives").text, "[]");
    EXPECT_EQ(h.shell->emitted_snapshot().back().payload, R"({"path":"floating_locomotives","value":[]})");
}

TEST(PrintWindow, PrintsWithOrWithoutACompletePageSetup) {
    WindowHarness h;
    EXPECT_EQ(h.call("print_window").value, json(nullptr));
    const json page = {{"paper", "A4"}, {"width_mm", 210}, {"height_mm", 297}, {"landscape", true}, {"margin_mm", 10}};
    EXPECT_EQ(h.call("print_window", {{"page", page}}).value, json(nullptr));
    // ASSERT, because the lines below dereference the optional page.
    ASSERT_TRUE(h.shell->last_print_page.has_value()) << "the print dialog starts from the page's paper";
    EXPECT_EQ(h.shell->last_print_page->paper, "A4");
    EXPECT_TRUE(h.shell->last_print_page->landscape);
    EXPECT_DOUBLE_EQ(h.shell->last_print_page->height_mm, 297.0);
    EXPECT_EQ(h.call("print_window", {{"page", json::array({"A4", 210, 297.5, false, 5})}}).value, json(nullptr));
    EXPECT_EQ(h.call("print_window", {{"page", nullptr}}).value, json(nullptr));
    // Four accepted calls: without a page, with an object, with an array and with null. The
    // refused pages below must leave this count alone.
    EXPECT_EQ(h.shell->prints, 4);

    json no_margin = page;
    no_margin.erase("margin_mm");
    json text_landscape = page;
    text_landscape["landscape"] = "yes";
    // A page is complete or refused: one lacks its margin, one has text for a boolean, and the
    // array holds three of the five values.
    for (const json& bad : {no_margin, text_landscape, json(json::array({"A4", 210, 297}))}) {
        const std::string reason = h.refusal("print_window", {{"page", bad}});
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(reason.rfind("invalid args `page` for command `print_window`", 0), 0u) << reason;
    }
    EXPECT_EQ(h.shell->prints, 4);

    // The arguments are fine this time; the refusal comes from the shell, whose loop no longer
    // runs.
    h.shell->loop_ended = true;
    EXPECT_EQ(h.refusal("print_window", json::object()), "the main loop has ended");
}

TEST(IsProjectDirty, FollowsTheFlag) {
    WindowHarness h;
    EXPECT_EQ(h.call("is_project_dirty").value, json(false));
    h.open().dirty = true;
    EXPECT_EQ(h.call("is_project_dirty").value, json(true));
    // A successful save is what lowers the flag again.
    ASSERT_TRUE(h.call("save_project", {{"path", h.path("saved.vlm")}}).ok);
    EXPECT_EQ(h.call("is_project_dirty").value, json(false));
}

TEST(CloseWindow, ExitsWithoutAskingAfterDeletingTheAutosaveCopy) {
    WindowHarness h;
    // Unsaved changes and an autosave copy are both set up, so that a question to the user or a
    // file left behind would show in the checks below.
    h.open().dirty = true;
    fixtures::write_text_file(h.autosave->file("current.vlm"), "{}");
    EXPECT_EQ(h.call("close_window").value, json(nullptr));
    EXPECT_FALSE(fs::exists(h.autosave->file("current.vlm")));
    EXPECT_EQ(h.shell->window_state_saves, 1);
    EXPECT_EQ(h.shell->exit_codes, std::vector<int>{0});
    EXPECT_TRUE(h.shell->messages.empty());
}

TEST(SetLocale, FrenchForEveryFrenchTagAndTheMenuAndTitleFollow) {
    struct Case {
        std::string lang;
        Locale expected;
    };
    // French is "fr" in either case, alone or followed by a hyphen and a region. An underscore, a
    // longer word such as "French" and the empty string all give English.
    const std::vector<Case> cases = {
        {"fr", Locale::French},      {"FR-fr", Locale::French}, {"fr-CA", Locale::French},
        {"fr_FR", Locale::English},  {"French", Locale::English}, {"en", Locale::English},
        {"", Locale::English},       {"de", Locale::English},
    };
    for (const auto& c : cases) {
        WindowHarness h;
        // Starts from the opposite language, so the command has to change it: "de" starts in
        // French and must end in English. Otherwise a call that did nothing would pass.
        h.locale->set(c.expected == Locale::French ? Locale::English : Locale::French);
        EXPECT_EQ(h.call("set_locale", {{"lang", c.lang}}).value, json(nullptr));
        EXPECT_EQ(h.locale->get(), c.expected) << c.lang;
        ASSERT_FALSE(h.shell->menu.empty());
        EXPECT_EQ(h.shell->menu.front().text, translate(c.expected, "menu.file")) << c.lang;
        EXPECT_EQ(h.shell->titles.back(), window_title_text(c.expected, std::nullopt, false)) << c.lang;
        EXPECT_TRUE(h.shell->emitted_snapshot().empty()) << "no event";
    }
    WindowHarness h;
    EXPECT_FALSE(h.call("set_locale", {{"lang", 1}}).ok);
}

TEST(SyncVisibility, StoresTheFlagAndRebuildsTheMenuOnlyWhenItChanged) {
    struct Case {
        const char* command;
        // Lets one loop read and check a different flag for each command.
        bool ViewFlags::*flag;
        std::size_t check_item;  // in the View menu
    };
    for (const auto& c : {Case{"sync_console_visibility", &ViewFlags::console_visible, 0},
                          Case{"sync_level_picker_visibility", &ViewFlags::level_picker_visible, 1},
                          Case{"sync_scenery_visibility", &ViewFlags::scenery_visible, 2}}) {
        WindowHarness h;
        // Takes the starting value from the settings instead of assuming a default, so the first
        // call is certain to change nothing and the second to flip the flag.
        const bool start = h.settings->get().*c.flag;
        EXPECT_EQ(h.call(c.command, {{"visible", start}}).value, json(nullptr));
        EXPECT_TRUE(h.shell->menu.empty()) << c.command << ": unchanged, no rebuild";
        EXPECT_EQ(h.call(c.command, {{"visible", !start}}).value, json(nullptr));
        EXPECT_EQ(h.settings->get().*c.flag, !start);
        // The menu was empty until now, so its four entries come from the rebuild. ASSERT stops
        // here if they are missing, before entry 2, the View menu, is read.
        ASSERT_EQ(h.shell->menu.size(), 4u) << c.command;
        EXPECT_EQ(h.shell->menu.at(2).children.at(c.check_item).checked, !start) << c.command;
        // The text "true" is not taken for a boolean, and the flag keeps the value of the last
        // accepted call.
        EXPECT_FALSE(h.call(c.command, {{"visible", "true"}}).ok);
        EXPECT_EQ(h.settings->get().*c.flag, !start);
    }
}
