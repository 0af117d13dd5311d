#pragma once

// The console bridge on the application handle: each action runs on the main thread with the
// managed state, and the console thread waits for its one reply without holding the project
// lock.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "console/console_bridge.hpp"
#include "platform/shell.hpp"

namespace velmora {

using ConsoleActionResult = std::expected<void, std::string>;
using MainThreadBody = std::function<ConsoleActionResult(const AppHandle&)>;

// Posts the body to the main thread and waits for its reply. A post that fails, or an action
// that the main loop drops without running it, answers an error instead of waiting for ever.
ConsoleActionResult run_on_main_thread(const AppHandle& app, MainThreadBody body);

// The console's open refuses while the open project has unsaved changes, with this text.
inline constexpr std::string_view unsaved_changes_console_error =
    "the open project has unsaved changes: save it first (File > Save or Ctrl+S in the window), then open again";

ConsoleActionResult open_project_on_main_thread(const AppHandle& app, const std::string& path);
ConsoleActionResult set_execution_mode_on_main_thread(const AppHandle& app, bool simulation);
void set_interaction_mode_on_main_thread(const AppHandle& app, std::uint8_t mode);
ConsoleActionResult set_turnout_on_main_thread(const AppHandle& app, ActuatorID actuator, const std::string& state);
ConsoleActionResult set_locomotive_function_on_main_thread(const AppHandle& app, LocomotiveID locomotive,
                                                           std::uint8_t function, bool on);

class AppConsoleBridge final : public ConsoleBridge {
public:
    explicit AppConsoleBridge(AppHandle app) : app_(std::move(app)) {}

    ConsoleActionResult open_project(std::string path) override;
    ConsoleActionResult set_execution_mode(bool simulation) override;
    // A failure to reach the main thread is logged as an Error of the command line.
    void set_interaction_mode(std::uint8_t mode) override;
    ConsoleActionResult set_turnout(ActuatorID actuator, std::string state) override;
    ConsoleActionResult set_locomotive_function(LocomotiveID locomotive, std::uint8_t function, bool on) override;

private:
    AppHandle app_;
};

// The program's bridge, offered once the application is set up.
void install_app_console_bridge(const AppHandle& app);

}  // namespace velmora
