// Turnout and actuator commands.
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/project.hpp"

namespace velmora {
namespace {

CommandResult get_all_actuators(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    auto actuators = sorted_copies(shared.project.infra.actuators);
    lock.unlock();
    return array_reply(actuators, [](JsonWriter& w, const Actuator& actuator) { write_json(w, actuator); });
}

}  // namespace

void register_turnout_commands(CommandTable& table) {
    add_command(table, "get_all_actuators", Runs::Direct, get_all_actuators, state<SharedProject>("state"));
}

}  // namespace velmora
