/*
 * Carries console actions over to the main thread and brings their results back. Each method of
 * the bridge packs its arguments into a body, run_on_main_thread posts it and blocks until the one
 * reply arrives, and the matching function ending in on_main_thread does the work on the managed
 * project. Failures come back as text, except for the interaction mode, whose method returns
 * nothing and logs them instead.
 */
#include "app/app_console_bridge.hpp"

#include <memory>
#include <mutex>
#include <typeinfo>

#include <fmt/format.h>

#include "base/logger.hpp"
#include "app/run.hpp"
#include "commands/locomotive_commands.hpp"
#include "commands/mode_commands.hpp"
#include "commands/project_commands.hpp"
#include "commands/turnout_commands.hpp"
#include "console/command_outcome.hpp"
#include "platform/channel.hpp"
#include "model/project.hpp"
#include "project/recent_projects.hpp"

namespace velmora {

namespace {

constexpr std::string_view console_log_source = "Command line";

// A managed state that is missing after set-up is a programming error.
template <class T>
std::shared_ptr<T> managed(const AppHandle& app, std::string_view type_name) {
    // The shared pointer keeps the state alive for as long as the caller works with it. The type
    // name serves only the message.
    auto state = app.state().get<T>();
    if (!state) fatal_error(fmt::format("state not managed: {}", type_name));
    return state;
}

}  // namespace

// The calling thread must not hold the project lock here: the bodies take that lock on the main
// thread, and each side would wait for the other.
ConsoleActionResult run_on_main_thread(const AppHandle& app, MainThreadBody body) {
    auto [reply, answer] = make_channel<ConsoleActionResult>();
    // The action owns the only sending end: when the main loop drops it unrun, the receiver
    // learns it at once.
    auto action = [reply = std::move(reply), app, body = std::move(body)]() { (void)reply.send(body(app)); };
    // A refused post returns before the wait, since no reply would come.
    if (auto posted = app.shell().post_to_main(std::move(action)); !posted) {
        return std::unexpected(fmt::format("cannot reach the app's main thread: {}", posted.error()));
    }
    // There are two layers of result. The outer one fails when the sending end is gone without a
    // reply; the inner one is the body's own success or error, passed on unchanged.
    auto result = answer.recv();
    if (!result) return std::unexpected(std::string("the action stopped on the app's main thread"));
    return std::move(*result);
}

ConsoleActionResult open_project_on_main_thread(const AppHandle& app, const std::string& path) {
    auto shared = managed<SharedProject>(app, "SharedProject");
    auto recent = managed<RecentProjects>(app, "RecentProjects");
    // The console cannot ask whether to drop unsaved work, as the window does, so it never does.
    // Checked on the main thread, where every command that saves runs too.
    {
        // The lock covers the check alone and is released before load_project_body receives the
        // whole shared project.
        std::lock_guard lock(shared->mutex);
        if (shared->project.dirty) return std::unexpected(std::string(unsaved_changes_console_error));
    }
    auto loaded = load_project_body(app, *shared, *recent, path, true);
    // The project counts as opened only when the load succeeds; otherwise its error text goes back
    // to the console.
    if (!loaded) return std::unexpected(loaded.error());
    return {};
}

ConsoleActionResult set_execution_mode_on_main_thread(const AppHandle& app, bool simulation) {
    auto shared = managed<SharedProject>(app, "SharedProject");
    std::lock_guard lock(shared->mutex);
    // Called with the lock held, because it is given the bare project and not the mutex beside it.
    apply_execution_mode(app, shared->project, simulation ? ExecutionMode::Simulation : ExecutionMode::Normal);
    return {};
}

void set_interaction_mode_on_main_thread(const AppHandle& app, std::uint8_t mode) {
    auto shared = managed<SharedProject>(app, "SharedProject");
    std::lock_guard lock(shared->mutex);
    // The cast keeps the number as it is, so mode has to be the value of an InteractionMode
    // enumerator.
    apply_interaction_mode(shared->project, static_cast<InteractionMode>(mode));
}

ConsoleActionResult set_turnout_on_main_thread(const AppHandle& app, ActuatorID actuator, const std::string& state) {
    auto shared = managed<SharedProject>(app, "SharedProject");
    // No lock is taken here: the body receives the shared project together with its mutex. The
    // state is passed on as text, and a rejection comes back as the result.
    return switch_actuator_body(app, *shared, actuator, state);
}

ConsoleActionResult set_locomotive_function_on_main_thread(const AppHandle& app, LocomotiveID locomotive,
                                                           std::uint8_t function, bool on) {
    auto shared = managed<SharedProject>(app, "SharedProject");
    // The command has its own result type, which console_outcome turns into the console's.
    return console_outcome(set_locomotive_function(app, *shared, locomotive, function, on));
}

ConsoleActionResult AppConsoleBridge::open_project(std::string path) {
    // The path is moved into the body, so the action owns its text when it runs on the other
    // thread.
    return run_on_main_thread(app_, [path = std::move(path)](const AppHandle& app) {
        return open_project_on_main_thread(app, path);
    });
}

ConsoleActionResult AppConsoleBridge::set_execution_mode(bool simulation) {
    return run_on_main_thread(app_, [simulation](const AppHandle& app) {
        return set_execution_mode_on_main_thread(app, simulation);
    });
}

void AppConsoleBridge::set_interaction_mode(std::uint8_t mode) {
    // The return type is spelled out because it cannot be deduced from the empty braces. As this
    // body only succeeds, an error in done means that it was not run to its end.
    const auto done = run_on_main_thread(app_, [mode](const AppHandle& app) -> ConsoleActionResult {
        set_interaction_mode_on_main_thread(app, mode);
        return {};
    });
    if (!done) write_log_entry(make_message_entry(Severity::Error, done.error(), std::string(console_log_source)));
}

ConsoleActionResult AppConsoleBridge::set_turnout(ActuatorID actuator, std::string state) {
    return run_on_main_thread(app_, [actuator, state = std::move(state)](const AppHandle& app) {
        return set_turnout_on_main_thread(app, actuator, state);
    });
}

ConsoleActionResult AppConsoleBridge::set_locomotive_function(LocomotiveID locomotive, std::uint8_t function, bool on) {
    return run_on_main_thread(app_, [locomotive, function, on](const AppHandle& app) {
        return set_locomotive_function_on_main_thread(app, locomotive, function, on);
    });
}

// The bridge holds its own copy of the handle, so it does not depend on the caller's.
void install_app_console_bridge(const AppHandle& app) { install_console_bridge(std::make_shared<AppConsoleBridge>(app)); }

}  // namespace velmora
