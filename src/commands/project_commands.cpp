#include "commands/dispatcher.hpp"
#include "commands/command_groups.hpp"

namespace velmora {

void register_project_commands(CommandTable& table) {
    (void)table;
}

}  // namespace velmora
