// Undo and redo: one step moves between the two lists, carrying its label, and the project is
// put back into the state the step recorded.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/logger.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "project/history.hpp"
#include "project/recent_projects.hpp"

namespace velmora {

namespace {

// Takes the last step of `from` and restores it, keeping the state it replaces as a step of
// `to` under the same label. A step whose snapshot does not read goes back where it was and the
// project is left as it stood: false, with the reason logged.
bool move_step(const AppHandle& app, SharedProject& shared, std::vector<HistoryEntry> Project::*from,
               std::vector<HistoryEntry> Project::*to, std::string_view failure_key) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    if ((project.*from).empty()) return false;
    HistoryEntry step = std::move((project.*from).back());
    (project.*from).pop_back();
    std::string current;
    // A state that cannot be written leaves an empty step, which no later restore accepts.
    if (!project.write_json(current)) current.clear();
    if (auto restored = Project::from_snapshot(project, step.snapshot); !restored) {
        log_error(std::string(failure_key), log_params_2("label", step.label, "error", restored.error()), "Project");
        (project.*from).push_back(std::move(step));
        return false;
    }
    (project.*to).push_back(HistoryEntry{std::move(current), std::move(step.label)});
    refresh_edit_menu_for(app, project);
    // The title shows the mark at its next refresh, as it always has after an undo.
    project.dirty = true;
    return true;
}

CommandResult undo(const AppHandle& app, SharedProject& shared, RecentProjects&) {
    return move_step(app, shared, &Project::undo_stack, &Project::redo_stack, "log.project.undo_failed");
}

CommandResult redo(const AppHandle& app, SharedProject& shared, RecentProjects&) {
    return move_step(app, shared, &Project::redo_stack, &Project::undo_stack, "log.project.redo_failed");
}

}  // namespace

void register_history_commands(CommandTable& table) {
    add_command(table, "undo", Runs::Direct, undo, app_handle(), state<SharedProject>("state"),
                state<RecentProjects>("recentsState"));
    add_command(table, "redo", Runs::Direct, redo, app_handle(), state<SharedProject>("state"),
                state<RecentProjects>("recentsState"));
}

}  // namespace velmora
