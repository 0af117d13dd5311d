#include "app/app_setup.hpp"

#include <memory>
#include <mutex>

#include "events/event_listener.hpp"
#include "app/logger.hpp"
#include "app/run.hpp"
#include "feedback/feedback_outbox.hpp"
#include "project/project.hpp"
#include "project/recent_projects.hpp"
#include "platform/data_directories.hpp"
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
    if (!shared) return;
    std::lock_guard lock(shared->mutex);
    shared->project.infra.listener = make_ui_project_listener(app);
}

void register_recent_projects(const AppHandle& app) {
    auto recent = std::make_shared<RecentProjects>();
    // Read only: nothing is made in the data directory until the list is first saved.
    recent->paths = read_recent_projects(app_directories(app).data / "recent_projects.json");
    app.state().manage(std::move(recent));
}

void register_feedback_outbox(const AppHandle& app) {
    auto outbox = std::make_shared<FeedbackOutbox>();
    // Not created here: the first report that waits creates it.
    outbox->directory = app_directories(app).data / feedback_outbox_name;
    // One resend thread per outbox, however often the set-up runs.
    if (!app.state().manage(outbox)) return;
    if (auto starter = app.state().get<FeedbackResendStarter>(); starter && starter->start) {
        if (auto started = starter->start(outbox); !started) fatal_error("feedback thread: " + started.error());
    }
}

void setup_app(const AppHandle& app, std::optional<double> width, std::optional<double> height) {
    // 1. From here on every log entry also reaches the interface.
    set_log_app_handle(app);
    // 2.
    log_info("log.system.started", {}, "System");
    install_ui_listener(app);
    register_feedback_outbox(app);
    // The project file commands keep the recent list; the rest of the start sequence adds the
    // other shared state as it is built.
    register_recent_projects(app);
    app.state().manage(std::make_shared<VoiceState>());
    // The window size options are applied by the window-size thread, which is not built yet.
    (void)width;
    (void)height;
}

}  // namespace velmora
