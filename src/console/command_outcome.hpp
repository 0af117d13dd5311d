#pragma once

#include <expected>
#include <string>

#include "services/command_result.hpp"

namespace velmora {

// A command's outcome as the console passes it on: nothing, or its refusal as text (a message
// in its debug form).
std::expected<void, std::string> console_outcome(const CommandResult& result);

}  // namespace velmora
