/*
 * Builds the shell's error texts for a refused command. In the text on bad arguments the key comes
 * before the command, the reverse of the parameter order.
 */
#include "services/shell_errors.hpp"

namespace velmora {

std::string unknown_command_error(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

std::string command_not_allowed_error(std::string_view command) {
    return "Command " + std::string(command) + " not allowed";
}

std::string invalid_args_error(std::string_view command, std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " +
           std::string(reason);
}

}  // namespace velmora
