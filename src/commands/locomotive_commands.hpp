#pragma once

// The locomotive commands that the console drives as well: each takes the project lock itself.

#include <cstdint>

#include "commands/command_frame.hpp"
#include "platform/shell.hpp"
#include "project/project.hpp"

namespace velmora {

CommandResult set_locomotive_speed(SharedProject& shared, LocomotiveID id, double speed);
CommandResult set_locomotive_function(const AppHandle& app, SharedProject& shared, LocomotiveID id, std::uint8_t index,
                                      bool active);

}  // namespace velmora
