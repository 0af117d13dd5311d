#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The shell's own error texts.
std::string unknown_command_error(std::string_view command);
std::string command_not_allowed_error(std::string_view command);
std::string invalid_args_error(std::string_view command, std::string_view key, std::string_view reason);

}  // namespace velmora
