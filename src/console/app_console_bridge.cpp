/*
 * Carries console actions over to the main thread and brings their outcome back. An action is
 * posted with the sending end of a one-reply channel, and the calling thread blocks on the
 * receiving end. The two main-thread bodies fetch the managed project state and call the same
 * operations as the commands.
 */
#include "console/app_console_bridge.hpp"

#include <memory>
#include <typeinfo>

#include <fmt/format.h>

#include "app/logger.hpp"
#include "app/run.hpp"
#include "commands/project_commands.hpp"
#include "commands/turnout_commands.hpp"
#include "platform/channel.hpp"
#include "project/project.hpp"
#include "project/recent_projects.hpp"

namespace velmora {

namespace {

constexpr std::string_view console_log_source = "Command line";

// A managed state that is missing after set-up is a programming error.
template <class T>
std::shared_ptr<T> managed(const AppHandle& app, std::string_view type_name) {
    // Shared ownership keeps the state alive while the caller uses it.
    auto state = app.state().get<T>();
    if (!state) fatal_error(fmt::format("state not managed: {}", type_name));
    return state;
}

}  // namespace

ConsoleActionResult run_on_main_thread(const AppHandle& app, MainThreadBody body) {
    auto [reply, answer] = make_channel<ConsoleActionResult>();
    // The action owns the only sending end: when the main loop drops it unrun, the receiver
    // learns it at once.
    auto action = [reply = std::move(reply), app, body = std::move(body)]() { (void)reply.send(body(app)); };
    // A failed post returns here, before the wait, as no reply could be expected.
    if (auto posted = app.shell().post_to_main(std::move(action)); !posted) {
        return std::unexpected(fmt::format("cannot reach the app's main thread: {}", posted.error()));
    }
    // Blocks until the body has finished, so the caller must not hold a lock that the body needs.
    auto result = answer.recv();
    if (!result) return std::unexpected(std::string("the action stopped on the app's main thread"));
    return std::move(*result);
}

ConsoleActionResult open_project_on_main_thread(const AppHandle& app, const std::string& path) {
    auto shared = managed<SharedProject>(app, "SharedProject");
    auto recent = managed<RecentProjects>(app, "RecentProjects");
    auto loaded = load_project_body(app, *shared, *recent, path, true);
    if (!loaded) return std::unexpected(loaded.error());
    return {};
}

ConsoleActionResult set_turnout_on_main_thread(const AppHandle& app, ActuatorID actuator, const std::string& state) {
    auto shared = managed<SharedProject>(app, "SharedProject");
    // The body takes the project lock itself, so none is taken here.
    return switch_actuator_body(app, *shared, actuator, state);
}

}  // namespace velmora
