// Interaction and execution mode commands.
#include <string>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "project/project.hpp"
#include "project/view_state.hpp"

namespace velmora {
namespace {

CommandResult get_interaction_mode(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    return std::string(interaction_mode_name(shared.project.interaction_mode));
}

CommandResult get_execution_mode(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    return std::string(execution_mode_name(shared.project.simulation));
}

}  // namespace

void register_mode_commands(CommandTable& table) {
    add_command(table, "get_execution_mode", Runs::Direct, get_execution_mode, state<SharedProject>("state"));
    add_command(table, "get_interaction_mode", Runs::Direct, get_interaction_mode, state<SharedProject>("state"));
}

}  // namespace velmora
