#pragma once

#include <optional>

#include "platform/shell.hpp"

namespace velmora {

// The set-up hook: runs once on the main thread after the window exists and before any
// command. It connects the log to the interface and logs the start.
void setup_app(const AppHandle& app, std::optional<double> width, std::optional<double> height);

}  // namespace velmora
