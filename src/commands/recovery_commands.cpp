// The copy a run that did not end cleanly left behind, why the last project could not be
// reopened at start, and the recent-project list.

#include <mutex>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/project_commands.hpp"
#include "project/autosave.hpp"
#include "services/auto_reopen_error.hpp"

namespace velmora {

namespace {

CommandResult get_auto_reopen_error(AutoReopenError& slot) {
    auto failure = slot.take();
    if (!failure) return nullptr;
    return nlohmann::json::array({std::move(failure->path), std::move(failure->error)});
}

CommandResult get_recovery(AutosaveState& autosave) {
    auto info = read_recovery_info(autosave);
    if (!info) return nullptr;
    return CommandValue::from_text(recovery_info_text(*info, JsonStyle::Compact));
}

// The restored copy takes the path it was saved from, so a plain save writes back there; it is
// dirty because nothing guarantees that file holds what the copy does.
void retitle_restored(const AppHandle& app, SharedProject& shared, const std::optional<std::string>& path) {
    std::lock_guard lock(shared.mutex);
    shared.project.file_path = path;
    shared.project.dirty = true;
    refresh_window_title(app, path, true);
}

void remember_restored(const AppHandle& app, SharedProject& shared, RecentProjects& recent, const std::string& path) {
    std::lock_guard recent_lock(recent.mutex);
    add_recent_project(recent.paths, path);
    RecentProjects::save(recent.paths, app);
    std::lock_guard lock(shared.mutex);
    install_project_menu(app, recent.paths, shared.project);
}

CommandResult restore_recovery(const AppHandle& app, SharedProject& shared, RecentProjects& recent,
                               AutosaveState& autosave) {
    auto info = read_recovery_info(autosave);
    if (!info) return std::unexpected("no project to restore");
    // Handed on as the system's own bytes: a data directory whose name is not UTF-8 still opens.
    auto issues = load_project_body(app, shared, recent, autosave.file(previous_autosave_copy).string(), false);
    if (issues) {
        retitle_restored(app, shared, info->path);
        if (info->path) remember_restored(app, shared, recent, *info->path);
        clear_previous_autosave(autosave);
    }
    return issues_reply(std::move(issues));
}

CommandResult discard_recovery(AutosaveState& autosave) {
    clear_previous_autosave(autosave);
    return nullptr;
}

CommandResult clear_recent_projects(const AppHandle& app, SharedProject& shared, RecentProjects& recent) {
    std::lock_guard recent_lock(recent.mutex);
    recent.paths.clear();
    RecentProjects::save(recent.paths, app);
    std::lock_guard lock(shared.mutex);
    install_project_menu(app, recent.paths, shared.project);
    return nullptr;
}

}  // namespace

void register_recovery_commands(CommandTable& table) {
    add_command(table, "get_auto_reopen_error", Runs::Direct, get_auto_reopen_error, state<AutoReopenError>("state"));
    add_command(table, "get_recovery", Runs::Direct, get_recovery, state<AutosaveState>("autosave"));
    add_command(table, "restore_recovery", Runs::Direct, restore_recovery, app_handle(), state<SharedProject>("state"),
                state<RecentProjects>("recentsState"), state<AutosaveState>("autosave"));
    add_command(table, "discard_recovery", Runs::Direct, discard_recovery, state<AutosaveState>("autosave"));
    add_command(table, "clear_recent_projects", Runs::Direct, clear_recent_projects, app_handle(),
                state<SharedProject>("state"), state<RecentProjects>("recentsState"));
}

}  // namespace velmora
