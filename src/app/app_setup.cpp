/*
 * Sets up the application before use: it registers the managed states, reopens the most recent
 * project, and connects the project, the menu and the console to the window. The order in
 * setup_app matters, because later steps look up states that earlier ones registered. The project
 * is either the reopened one, which arrives with its listener already set, or the one already
 * shared, which is given a listener afterwards. Work that starts threads or reaches outside goes
 * through seams, and an empty seam is skipped.
 */
#include "app/app_setup.hpp"

#include <memory>
#include <mutex>
#include <utility>

#include "services/app_settings.hpp"
#include "services/auto_reopen_error.hpp"
#include "base/logger.hpp"
#include "app/menu.hpp"
#include "app/run.hpp"
#include "base/translations.hpp"
#include "app/window_geometry.hpp"
#include "commands/command_frame.hpp"
#include "commands/project_commands.hpp"
#include "app/app_console_bridge.hpp"
#include "events/event_listener.hpp"
#include "feedback/feedback_outbox.hpp"
#include "network/connectivity.hpp"
#include "platform/data_directories.hpp"
#include "project/autosave.hpp"
#include "project/loading.hpp"
#include "model/project.hpp"
#include "project/recent_projects.hpp"
#include "voice/voice_state.hpp"

namespace velmora {

std::shared_ptr<ProjectListener> make_ui_project_listener(const AppHandle& app) {
    // Only the shell is held: the project (and so its listener) lives in the registry, and holding
    // the registry here would make the two keep each other alive.
    return std::make_shared<UiProjectListener>([shell = app.shell_handle()](std::string_view event, std::string payload) {
        (void)shell->emit(event, std::move(payload));
    });
}

void install_ui_listener(const AppHandle& app) {
    auto shared = app.state().get<SharedProject>();
    // Without a shared project there is nothing to listen to, and set-up goes on.
    if (!shared) return;
    std::lock_guard lock(shared->mutex);
    shared->project.infra.listener = make_ui_project_listener(app);
}

std::vector<std::string> register_recent_projects(const AppHandle& app) {
    auto recent = std::make_shared<RecentProjects>();
    // Read only: nothing is made in the data directory until the list is first saved.
    recent->paths = read_recent_projects(app_directories(app).data / "recent_projects.json");
    // Copied before the list moves into the registry. The caller can then use the start-up list
    // for reopening and for the menu without touching the shared one.
    std::vector<std::string> copy = recent->paths;
    app.state().manage(std::move(recent));
    return copy;
}

void register_feedback_outbox(const AppHandle& app) {
    auto outbox = std::make_shared<FeedbackOutbox>();
    // Not created here: the first report that waits creates it.
    outbox->directory = app_directories(app).data / feedback_outbox_name;
    // One resend thread per outbox, however often the set-up runs.
    if (!app.state().manage(outbox)) return;
    // Without a starter, or with an empty one, the outbox stays registered and no thread runs. A
    // starter that fails ends in a fatal error.
    if (auto starter = app.state().get<FeedbackResendStarter>(); starter && starter->start) {
        if (auto started = starter->start(outbox); !started) fatal_error("feedback thread: " + started.error());
    }
}

SetupSeams program_setup_seams() {
    SetupSeams seams;
    // The thread needs both states, so it is not started when either is missing. setup_app
    // registers the autosave state before it calls this.
    seams.start_autosave = [](const AppHandle& app) {
        auto autosave = app.state().get<AutosaveState>();
        auto project = app.state().get<SharedProject>();
        if (autosave && project) start_autosave_thread(std::move(autosave), std::move(project));
    };
    seams.start_window_size = start_window_size_thread;
    seams.install_console_bridge = install_app_console_bridge;
    return seams;
}

// Tries the first entry only; a failure does not move on to the next. An empty result tells
// setup_app that the shared project was not replaced and still needs its listener.
std::optional<ReopenOutcome> reopen_most_recent(const AppHandle& app, const std::vector<std::string>& recent) {
    if (recent.empty()) return std::nullopt;
    const std::string& path = recent.front();
    LoadResult loaded = project_from_json(std::filesystem::path(path));
    if (!loaded) {
        // The failure is kept in the registry as well as logged, which is why setup_app registers
        // AutoReopenError before this call.
        if (auto slot = app.state().get<AutoReopenError>()) slot->put({path, loaded.error()});
        log_error("log.project.auto_reopen_failed", log_params_2("path", path, "error", loaded.error()), "System");
        return std::nullopt;
    }
    Project next = std::move(*loaded);
    log_skipped_tracks(next);
    // Read now, because next is moved from before the outcome is built.
    const bool dirty = next.dirty;
    // Set before the swap, so other threads do not see the new project without a listener.
    next.infra.listener = make_ui_project_listener(app);
    // Issues are reported but do not stop the reopening.
    for (const auto& issue : validate_connectivity(next.infra)) {
        log_error("log.infrastructure.connectivity_issue", log_params_1("message", issue.message), "Infrastructure");
    }
    if (auto shared = app.state().get<SharedProject>()) {
        // Declared outside the locked block, so the replaced project is destroyed after the lock
        // is released and other threads need not wait for that.
        Project old;
        {
            std::lock_guard lock(shared->mutex);
            old = std::exchange(shared->project, std::move(next));
        }
    }
    log_info("log.project.auto_reopened", log_params_1("path", path), "System");
    // Sent after the swap and outside the lock, so whoever reacts by reading the project finds the
    // new one.
    emit_project_loaded(app);
    return ReopenOutcome{path, dirty};
}

void setup_app(const AppHandle& app, const WindowSizeOptions& size, const SetupSeams& seams) {
    // 1-2. From here on every log entry also reaches the interface.
    set_log_app_handle(app);
    log_info("log.system.started", {}, "System");
    // 3.
    if (seams.start_window_size && (size.width || size.height)) seams.start_window_size(size, app);
    // 4-5. Opening the autosave directory turns the copy a run left behind into the previous one.
    const AppDirectories dirs = app_directories(app);
    (void)create_directory_tree(dirs.data);
    // This comes before start_autosave, which looks the state up, and before the reopening, so the
    // earlier run's copy is set aside first.
    app.state().manage(open_autosave(dirs.data));
    // 6-11.
    register_feedback_outbox(app);
    app.state().manage(std::make_shared<SharedLocale>());
    const std::vector<std::string> recent = register_recent_projects(app);
    app.state().manage(std::make_shared<SharedAppSettings>());
    app.state().manage(std::make_shared<AutoReopenError>());
    app.state().manage(std::make_shared<VoiceState>());
    // 12-13.
    const std::optional<ReopenOutcome> reopened = reopen_most_recent(app, recent);
    // A reopened project already carries its listener; only the project that was there before
    // needs one here.
    if (!reopened) install_ui_listener(app);
    // 14-16.
    if (seams.start_autosave) seams.start_autosave(app);
    // The menu receives the list as it was read at the start of set-up.
    build_app_menu(app, recent, std::nullopt, std::nullopt);
    if (seams.install_console_bridge) seams.install_console_bridge(app);
    // 17-18.
    refresh_window_title(app, reopened ? reopened->path : std::nullopt, reopened && reopened->dirty);
    // The shell keeps the handler; holding the application weakly keeps the two from owning
    // each other.
    app.shell().set_menu_handler([shell = std::weak_ptr<Shell>(app.shell_handle()),
                                  state = std::weak_ptr<StateRegistry>(app.state_handle())](std::string_view id) {
        // Both must still exist: an event that arrives while the application is being torn down is
        // dropped. The two locked pointers hold shell and registry alive until the event is
        // handled.
        auto shell_now = shell.lock();
        auto state_now = state.lock();
        if (shell_now && state_now) on_menu_event(AppHandle(shell_now, state_now), id);
    });
}

}  // namespace velmora
