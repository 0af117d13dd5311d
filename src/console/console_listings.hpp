#pragma once

// The console's listings: one newline-terminated line per entry, entities by ascending id.
// Callers hold the project lock, except for the history, which only reads the console's lines.

#include <string>
#include <vector>

#include "model/project.hpp"

namespace velmora {

std::string list_console_blocks(const Project& project);
std::string list_console_sensors(const Project& project);
std::string list_console_tracks(const Project& project);
std::string list_console_locomotives(const Project& project);
std::string list_console_routes(const Project& project);
std::string list_console_queue(const Project& project);
std::string list_console_history(const std::vector<std::string>& history);

// The debug forms the listings show: Wio { node: 3, pin: 7 }, Derailed("reason").
std::string sensor_address_debug_text(const SensorAddress& address);
std::string train_status_debug_text(const TrainStatus& status);

}  // namespace velmora
