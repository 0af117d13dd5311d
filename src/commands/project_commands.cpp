/*
 * Replaces, saves and creates whole projects, and keeps the window title, the menu and the page in
 * step with the open one. A replacement is prepared on a project no other thread can reach; only
 * the swap itself, the clearing of the autosave copy and the first announcements need the
 * project's lock. The project and the recent list sit behind separate mutexes, and since the menu
 * is built from both, both are held here whenever it is installed.
 */
#include "commands/project_commands.hpp"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "base/logger.hpp"
#include "base/translations.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/metadata_commands.hpp"
#include "model/track_definition.hpp"
#include "network/connectivity.hpp"
#include "platform/atomic_file.hpp"
#include "project/autosave.hpp"
#include "project/document/read_rules.hpp"
#include "project/example_projects.hpp"
#include "project/history.hpp"
#include "project/loading.hpp"
#include "project/project_catalogue.hpp"
#include "services/app_services.hpp"

namespace velmora {

namespace {

// The autosave state may be absent, and then there is nothing to clear. Callers come here only
// once the copy has lost its purpose: after a save has succeeded, or after another project has
// been swapped in.
void clear_autosave_copy(const AppHandle& app) {
    if (auto autosave = app.state().get<AutosaveState>()) clear_current_autosave(*autosave);
}

// What the interface shows of the travels of a project that was just swapped in.
void announce_travel_tables(Project& project) {
    const Supervisor& supervisor = project.supervisor;
    ProjectListener& listener = project.infra.notify();
    // An empty table is sent too, as an empty list, so that the travels of the previous project do
    // not stay on view.
    listener.travel_queue_changed({supervisor.queue.begin(), supervisor.queue.end()});
    listener.finished_travels_changed({supervisor.finished.begin(), supervisor.finished.end()});
    listener.active_travels_changed({supervisor.active.begin(), supervisor.active.end()});
}



// Swaps `next` in for the open project. The old one goes after the lock is released, so its
// command station is not shut down while every other thread waits.
void replace_open_project(const AppHandle& app, SharedProject& shared, Project next,
                          const std::function<void(Project&)>& announce) {
    // Its place above the block decides when the old project is destroyed: declared inside, after
    // the lock, it would be destroyed first, with the mutex still held.
    Project old;
    {
        std::lock_guard lock(shared.mutex);
        old = std::exchange(shared.project, std::move(next));
        clear_autosave_copy(app);
        // `next` has been moved from by now, so the callback gets the project in its new place. It
        // runs under the lock and need not take it.
        announce(shared.project);
    }
}

}  // namespace

void log_skipped_tracks(const Project& project) {
    for (const auto& skipped : project.infra.unknown_track_references) {
        log_warning("log.project.unknown_track_ref",
                    log_params_3("id", std::to_string(skipped.track_id), "vendor",
                                 std::string(vendor_name(skipped.vendor)), "reference", skipped.reference),
                    "Project");
    }
}

void emit_project_loaded(const AppHandle& app) { (void)app.emit("project-loaded", "null"); }

CommandResult issues_reply(std::expected<std::vector<ConnectivityIssue>, std::string> issues) {
    // Only a failed load takes the error side. A project that loaded with connectivity issues is
    // still a success, and the issues are its result.
    if (!issues) return std::unexpected(std::move(issues.error()));
    return CommandValue::from_text(connectivity_issues_json(*issues));
}

void install_project_menu(const AppHandle& app, const std::vector<std::string>& recent_paths, const Project& project) {
    build_app_menu(app, recent_paths, last_history_label(project.undo_stack), last_history_label(project.redo_stack));
}

std::expected<std::vector<ConnectivityIssue>, std::string> load_project_body(const AppHandle& app, SharedProject& shared,
                                                             RecentProjects& recent, std::string path, bool remember) {
    // Read, migrated and checked before the lock: the other threads keep the old project meanwhile.
    LoadResult loaded = project_from_json(std::filesystem::path(path));
    if (!loaded) {
        log_error("log.project.load_failed", log_params_2("path", path, "error", loaded.error()), "Project");
        return std::unexpected(std::move(loaded.error()));
    }
    Project next = std::move(*loaded);
    log_info("log.project.loaded", log_params_1("path", path), "Project");
    log_skipped_tracks(next);
    // Set before the swap, because announce_travel_tables speaks through this project's infra as
    // soon as it is in place.
    next.infra.listener = make_ui_project_listener(app);
    // Without a path, a later save_project that names none answers PATH_REQUIRED instead of
    // writing over the file this was read from.
    if (!remember) next.file_path.reset();
    // Checked while the project is still private to this thread. Issues do not stop the load: they
    // are logged here and returned at the end.
    std::vector<ConnectivityIssue> issues = validate_connectivity(next.infra);
    for (const auto& issue : issues) {
        log_error("log.infrastructure.connectivity_issue", log_params_1("message", issue.message), "Infrastructure");
    }

    replace_open_project(app, shared, std::move(next), announce_travel_tables);
    {
        std::lock_guard recent_lock(recent.mutex);
        if (remember) {
            add_recent_project(recent.paths, path);
            RecentProjects::save(recent.paths, app);
        }
        // The lock was free since the swap, so another thread may have changed or replaced the
        // project. Title and menu therefore read shared.project afresh, not what was loaded above.
        std::lock_guard lock(shared.mutex);
        refresh_window_title(app, shared.project.file_path, shared.project.dirty);
        install_project_menu(app, recent.paths, shared.project);
    }
    // Sent after this function has released both locks, so a view that answers by asking for the
    // project does not have to wait for this thread.
    emit_project_loaded(app);
    {
        std::lock_guard lock(shared.mutex);
        emit_project_metadata_updated(app, shared.project.metadata);
    }
    return issues;
}

std::expected<std::vector<ConnectivityIssue>, std::string> load_project_from_path(const AppHandle& app, SharedProject& shared,
                                                                  RecentProjects& recent, std::string path) {
    return load_project_body(app, shared, recent, std::move(path), true);
}

std::expected<void, std::string> write_project_file(const Project& project, const std::string& target) {
    // The whole document is built in memory first, so a writer error returns before anything is
    // written to disk.
    std::string text;
    if (auto written = project.write_pretty_json(text); !written) return std::unexpected(std::move(written.error()));
    return write_file_atomically(std::filesystem::path(target), text);
}

namespace {

CommandResult load_project(const AppHandle& app, SharedProject& shared, RecentProjects& recent, std::string path) {
    return issues_reply(load_project_from_path(app, shared, recent, std::move(path)));
}

CommandResult save_project(const AppHandle& app, SharedProject& shared, RecentProjects& recent,
                           const std::optional<std::string>& path) {
    // Held from the write to the clearing of `dirty`: a change made in between would be missing
    // from the file and yet be marked as saved.
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // A given path wins over the project's own and becomes its path below. With "b.json" given and
    // "a.json" stored, b.json is written and later plain saves go there too.
    std::optional<std::string> target = path ? path : project.file_path;
    if (!target) return std::unexpected("PATH_REQUIRED");
    // Every step below depends on the write. When it fails, the autosave copy, the stored path and
    // the dirty flag stay as they were.
    if (auto written = write_project_file(project, *target); !written) return std::unexpected(std::move(written.error()));
    clear_autosave_copy(app);
    project.file_path = *target;
    project.dirty = false;
    refresh_window_title(app, project.file_path, false);
    std::lock_guard recent_lock(recent.mutex);
    add_recent_project(recent.paths, *target);
    RecentProjects::save(recent.paths, app);
    install_project_menu(app, recent.paths, project);
    return nullptr;
}

CommandResult new_project(const AppHandle& app, SharedProject& shared, RecentProjects& recent) {
    Project next = Project::make_new();
    next.infra.listener = make_ui_project_listener(app);
    build_track_catalogue(next);
    // Locals are destroyed in reverse order, so declaring this before the lock frees the mutex
    // first and ends the previous project afterwards.
    Project old;
    std::lock_guard lock(shared.mutex);
    old = std::exchange(shared.project, std::move(next));
    Project& project = shared.project;
    clear_autosave_copy(app);
    project.infra.notify().travel_queue_changed({});
    project.infra.notify().finished_travels_changed({});
    project.infra.notify().active_travels_changed({});
    project.dirty = false;
    refresh_window_title(app, std::nullopt, false);
    log_info("log.project.created", {}, "Project");
    {
        std::lock_guard recent_lock(recent.mutex);
        install_project_menu(app, recent.paths, project);
    }
    emit_project_loaded(app);
    emit_project_metadata_updated(app, project.metadata);
    // The same shape as the reply of a load, a list of issues, here with none.
    return nlohmann::json::array();
}

bool french_locale(const AppHandle& app) {
    // A missing locale state counts as not French.
    auto locale = app.state().get<SharedLocale>();
    return locale && locale->get() == Locale::French;
}

CommandResult open_example(const AppHandle& app, SharedProject& shared, RecentProjects& recent,
                           const std::string& name) {
    // One wording serves both a missing examples directory and a name that is not in it.
    auto unknown = [&] { return std::unexpected("unknown example: " + name); };
    auto dir = example_projects_dir(app, french_locale(app));
    if (!dir) return unknown();
    const auto examples = list_example_projects(*dir);
    const ExampleFile* file = find_example_file(examples, name);
    if (!file) return unknown();
    // The path goes to the loader as the system gave it, never through a lossy text form.
    return issues_reply(load_project_body(app, shared, recent, file->path.string(), false));
}

CommandResult get_current_project_path(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    // Null stands for an untitled project, such as a new one or an opened example.
    if (!shared.project.file_path) return nullptr;
    return *shared.project.file_path;
}

}  // namespace

// The descriptors after each handler follow the order of its parameters. The path is optional for
// a save, which can fall back on the project's own, but not for a load.
void register_project_commands(CommandTable& table) {
    add_command(table, "load_project", Runs::Direct, load_project, app_handle(), state<SharedProject>("state"),
                state<RecentProjects>("recentsState"), arg("path", read_string));
    add_command(table, "save_project", Runs::Direct, save_project, app_handle(), state<SharedProject>("state"),
                state<RecentProjects>("recentsState"), optional_arg("path", read_string));
    add_command(table, "new_project", Runs::Direct, new_project, app_handle(), state<SharedProject>("state"),
                state<RecentProjects>("recentsState"));
    add_command(table, "open_example", Runs::Direct, open_example, app_handle(), state<SharedProject>("state"),
                state<RecentProjects>("recentsState"), arg("name", read_string));
    add_command(table, "get_current_project_path", Runs::Direct, get_current_project_path,
                state<SharedProject>("state"));
}

}  // namespace velmora
