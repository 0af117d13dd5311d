#pragma once

// The locomotive commands that the console drives as well: each takes the project lock itself.

#include <cstdint>

#include "commands/command_frame.hpp"
#include "model/project.hpp"
#include "platform/shell.hpp"
#include "services/console_operations.hpp"

namespace velmora {

CommandResult set_locomotive_function(const AppHandle& app, SharedProject& shared, LocomotiveID id, std::uint8_t index,
                                      bool active);

}  // namespace velmora
