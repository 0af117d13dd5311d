// Camera, floating-locomotive and window commands.
#include <optional>
#include <string>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "project/document/view_reader.hpp"
#include "project/document/view_writer.hpp"
#include "project/project.hpp"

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

}  // namespace

void register_window_commands(CommandTable& table) {
    add_command(table, "get_camera_state", Runs::Direct, get_camera_state, state<SharedProject>("project"));
    add_command(table, "get_floating_locomotives", Runs::Direct, get_floating_locomotives, state<SharedProject>("state"));
    add_command(table, "set_floating_locomotives", Runs::Direct, set_floating_locomotives, app_handle(),
                state<SharedProject>("state"), arg("floatingLocomotives", read_floating_locomotives));
    add_command(table, "is_project_dirty", Runs::Direct, is_project_dirty, state<SharedProject>("state"));
    add_command(table, "set_camera_state", Runs::Direct, set_camera_state, app_handle(), state<SharedProject>("project"),
                arg("cameraState", camera_state_arg));
}

}  // namespace velmora
