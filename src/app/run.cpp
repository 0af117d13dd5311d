/*
 * Puts the application together and hands it to the shell. run takes a plan from prepare_run, adds
 * the feedback starter to the registry and enters the shell's main loop. From then on the shell
 * calls back through the plan's handlers: setup for the start sequence, message for commands,
 * which reach the dispatcher through invoke_handler, and window_event for closing, moving and
 * resizing. The shared state has to be registered before the loop starts, because those handlers
 * look it up.
 */
#include "app/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "app/app_config.hpp"
#include "app/app_setup.hpp"
#include "app/close_protocol.hpp"
#include "services/close_request.hpp"
#include "app/window_geometry.hpp"
#include "app/shell_services.hpp"
#include "commands/dispatcher.hpp"
#include "feedback/feedback_outbox.hpp"
#include "platform/task_pool.hpp"

namespace velmora {

bool invoke_handler(Invocation& invocation) {
    // Built on the first call and kept for the rest of the run, so later invocations reuse the
    // same command table. Tasks the dispatcher passes on are queued on the command pool.
    static const Dispatcher dispatcher(application_command_table(), [](std::function<void()> task) {
        async_command_pool().submit(std::move(task));
    });
    return dispatcher.dispatch(invocation);
}

bool on_window_event(const AppHandle& app, const WindowEvent& event) {
    switch (event.kind) {
        case WindowEventKind::CloseRequested: return handle_close_requested(app, system_close_seams());
        // Moved shares the Resized branch; both are noted and let through.
        case WindowEventKind::Moved:
        case WindowEventKind::Resized: note_window_change(app); return false;
        default: return false;
    }
}

void register_run_state(StateRegistry& state, ProjectHandle project, HardwareEventSender sender) {
    state.manage<SharedProject>(std::move(project));
    auto tx = std::make_shared<SharedEventTx>();
    tx->tx = std::move(sender);
    state.manage<SharedEventTx>(std::move(tx));
    state.manage<CloseRequests>(std::make_shared<CloseRequests>());
}

void run_on_large_stack(const std::function<void()>& task) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) fatal_error("failed to create a thread with an 8 MiB stack");
    // 8 << 20 is 8388608 bytes.
    pthread_attr_setstacksize(&attr, std::size_t(8) << 20);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    // Only a pointer to the task is passed, with no copy. It stays valid because this function
    // joins the thread before returning.
    int rc = pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&task));
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // pthread_create returns its error code and does not set errno, hence strerror(rc).
        fatal_error("failed to create a thread with an 8 MiB stack: " + std::string(std::strerror(rc)));
    }
    pthread_join(thread, nullptr);
}

RunPlan prepare_run(ProjectHandle project, HardwareEventSender sender, std::span<const std::string> args,
                    const EmbeddedFileTable& files, const char* automation_env) {
    RunPlan plan;
    plan.window_size = parse_window_size_args(args);
    bool automation = automation_requested(args, automation_env);

    // The window-state, opener and dialog services are the shell's own; the registry holds
    // the shared state.
    plan.state = std::make_shared<StateRegistry>();
    register_run_state(*plan.state, std::move(project), std::move(sender));

    // A copy for the setup handler to capture by value, since the handler runs after this function
    // has returned.
    auto size = plan.window_size;
    plan.handlers.setup = [size](const AppHandle& app) { setup_app(app, size, program_setup_seams()); };
    plan.handlers.message = [](Invocation invocation) {
        route_invocation(std::move(invocation), [](Invocation& inv) { return invoke_handler(inv); });
    };
    plan.handlers.window_event = [](const AppHandle& app, const WindowEvent& event) {
        return on_window_event(app, event);
    };

    // Capturing by reference works because the call waits: plan.context is filled before the plan
    // is returned.
    run_on_large_stack([&] { plan.context = build_app_context(files, automation); });
    return plan;
}

void run(ShellRuntime& runtime, ProjectHandle project, HardwareEventSender sender, std::span<const std::string> args,
         const EmbeddedFileTable& files) {
    auto plan = prepare_run(std::move(project), std::move(sender), args, files, std::getenv("VELMORA_AUTOMATION"));
    // Has to be registered before the loop starts, as the set-up hook looks for a starter. It is
    // added here and not in prepare_run, so a plan that is only prepared has none.
    plan.state->manage(std::make_shared<FeedbackResendStarter>(FeedbackResendStarter{start_feedback_resend_thread}));
    runtime.run(std::move(plan.context), std::move(plan.handlers), std::move(plan.state));
    // run is declared noreturn, so coming back from the loop must end the program.
    fatal_error("the shell's main loop returned");
}

}  // namespace velmora
