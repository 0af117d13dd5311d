#pragma once

// The console bridge on the application handle: each action runs on the main thread with the
// managed state, and the console thread waits for its one reply without holding the project
// lock.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "console/console_bridge.hpp"
#include "platform/shell.hpp"

namespace velmora {

using ConsoleActionResult = std::expected<void, std::string>;
using MainThreadBody = std::function<ConsoleActionResult(const AppHandle&)>;

// Posts the body to the main thread and waits for its reply. A post that fails, or an action
// that the main loop drops without running it, answers an error instead of waiting for ever.
ConsoleActionResult run_on_main_thread(const AppHandle& app, MainThreadBody body);

ConsoleActionResult open_project_on_main_thread(const AppHandle& app, const std::string& path);
ConsoleActionResult set_turnout_on_main_thread(const AppHandle& app, ActuatorID actuator, const std::string& state);

}  // namespace velmora
