// Camera, floating-locomotive and window commands: the view state the page keeps in the
// project, and the native window around the page (printing, closing, language, View menu).
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/translations.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "model/project.hpp"
#include "project/document/read_rules.hpp"
#include "project/document/view_reader.hpp"
#include "project/document/view_writer.hpp"
#include "project/history.hpp"
#include "project/recent_projects.hpp"
#include "services/app_services.hpp"
#include "services/app_settings.hpp"
#include "services/close_request.hpp"

namespace velmora {
namespace {

CommandResult get_floating_locomotives(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::vector<FloatingLocomotiveState> floating = shared.project.floating_locomotives;
    lock.unlock();
    return written_reply([&](JsonWriter& w) { write_floating_locomotives(w, floating); });
}

// The page keeps its own copy: the new list goes to it directly, not through the project's
// listener, and is saved with the project without an undo step.
CommandResult set_floating_locomotives(const AppHandle& app, SharedProject& shared,
                                       std::vector<FloatingLocomotiveState> floating) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    project.floating_locomotives = std::move(floating);
    std::string payload;
    JsonWriter w(payload);
    w.begin_object();
    w.key("path");
    w.string("floating_locomotives");
    w.key("value");
    write_floating_locomotives(w, project.floating_locomotives);
    w.end_object();
    if (app) (void)app.emit("project-update", std::move(payload));
    mark_project_changed(app, project);
    return nullptr;
}

// The argument must hold a camera: null is no camera to store, and only the object and the
// array form describe one.
ReadResult<CameraState> camera_state_arg(const nlohmann::json& value) {
    if (!value.is_object() && !value.is_array()) return wrong_type(value, with_elements("struct CameraState", 4));
    auto camera = camera_state_from_value(value);
    if (!camera) return std::unexpected(camera.error());
    return **camera;
}

// Not undoable: the camera is the view's, but it is saved with the file.
CommandResult set_camera_state(const AppHandle& app, SharedProject& shared, CameraState camera) {
    std::lock_guard lock(shared.mutex);
    shared.project.camera_state = camera;
    shared.project.dirty = true;
    refresh_window_title(app, shared.project.file_path, true);
    return nullptr;
}

CommandResult get_camera_state(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::optional<CameraState> camera = shared.project.camera_state;
    lock.unlock();
    if (!camera) return nullptr;
    return written_reply([&](JsonWriter& w) { write_json(w, *camera); });
}

CommandResult is_project_dirty(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    return nlohmann::json(shared.project.dirty);
}

// What the page's print dialog chose. The page lays itself out for it; the engine's print dialog
// starts from the same paper, so that the sheets come out at their size.
ReadResult<PrintPageSetup> page_setup_from_value(const nlohmann::json& value) {
    using P = PrintPageSetup;
    return read_record(value, RecordShape{"struct PageSetup"}, PrintPageSetup{}, fields::required("paper", &P::paper),
                       fields::required("width_mm", &P::width_mm), fields::required("height_mm", &P::height_mm),
                       fields::required("landscape", &P::landscape), fields::required("margin_mm", &P::margin_mm));
}

CommandResult print_window(const CallingWindow& window, const std::optional<PrintPageSetup>& page) {
    if (auto printed = window.app.shell().print_page(page); !printed) return std::unexpected(std::move(printed.error()));
    return nullptr;
}

// The page has settled the unsaved changes already: no question here.
CommandResult close_window(const AppHandle& app) {
    exit_after_cleanup(app);
    return nullptr;
}

// The menu and an untitled project's title follow the page's language.
CommandResult set_locale(const AppHandle& app, SharedLocale& locale, const std::string& lang) {
    locale.set(locale_from_language_tag(lang));
    auto shared = app.state().get<SharedProject>();
    auto recent = app.state().get<RecentProjects>();
    if (!shared || !recent) return nullptr;
    std::lock_guard project_lock(shared->mutex);
    std::lock_guard recent_lock(recent->mutex);
    const Project& project = shared->project;
    build_app_menu(app, recent->paths, last_history_label(project.undo_stack), last_history_label(project.redo_stack));
    refresh_window_title(app, project.file_path, project.dirty);
    return nullptr;
}

// The page shows or hides a panel; the View menu's check mark follows when it changed.
CommandResult sync_view_flag(const AppHandle& app, SharedAppSettings& settings, bool ViewFlags::*flag, bool visible) {
    bool changed = false;
    {
        std::lock_guard lock(settings.mutex);
        changed = settings.flags.*flag != visible;
        settings.flags.*flag = visible;
    }
    if (changed) rebuild_menu(app);
    return nullptr;
}

CommandResult sync_console_visibility(const AppHandle& app, SharedAppSettings& settings, bool visible) {
    return sync_view_flag(app, settings, &ViewFlags::console_visible, visible);
}
CommandResult sync_level_picker_visibility(const AppHandle& app, SharedAppSettings& settings, bool visible) {
    return sync_view_flag(app, settings, &ViewFlags::level_picker_visible, visible);
}
CommandResult sync_scenery_visibility(const AppHandle& app, SharedAppSettings& settings, bool visible) {
    return sync_view_flag(app, settings, &ViewFlags::scenery_visible, visible);
}

}  // namespace

void register_window_commands(CommandTable& table) {
    add_command(table, "get_camera_state", Runs::Direct, get_camera_state, state<SharedProject>("project"));
    add_command(table, "get_floating_locomotives", Runs::Direct, get_floating_locomotives, state<SharedProject>("state"));
    add_command(table, "set_floating_locomotives", Runs::Direct, set_floating_locomotives, app_handle(),
                state<SharedProject>("state"), arg("floatingLocomotives", read_floating_locomotives));
    add_command(table, "is_project_dirty", Runs::Direct, is_project_dirty, state<SharedProject>("state"));
    add_command(table, "print_window", Runs::Direct, print_window, calling_window(),
                optional_arg("page", page_setup_from_value));
    add_command(table, "close_window", Runs::Direct, close_window, app_handle());
    add_command(table, "set_locale", Runs::Direct, set_locale, app_handle(), state<SharedLocale>("state"),
                arg("lang", read_string));
    add_command(table, "sync_console_visibility", Runs::Direct, sync_console_visibility, app_handle(),
                state<SharedAppSettings>("state"), arg("visible", read_bool));
    add_command(table, "sync_level_picker_visibility", Runs::Direct, sync_level_picker_visibility, app_handle(),
                state<SharedAppSettings>("state"), arg("visible", read_bool));
    add_command(table, "sync_scenery_visibility", Runs::Direct, sync_scenery_visibility, app_handle(),
                state<SharedAppSettings>("state"), arg("visible", read_bool));
    add_command(table, "set_camera_state", Runs::Direct, set_camera_state, app_handle(), state<SharedProject>("project"),
                arg("cameraState", camera_state_arg));
}

}  // namespace velmora
