// The page's side of closing safely: it takes each close request by its number before it asks
// the user, so that the program does not ask a second time.

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "project/document/read_rules.hpp"
#include "services/app_services.hpp"
#include "services/close_request.hpp"

namespace velmora {

namespace {

CommandResult acknowledge_close_request(CloseRequests& requests, std::uint64_t id) {
    acknowledge_close(requests, id);
    return nullptr;
}

}  // namespace

void register_close_commands(CommandTable& table) {
    add_command(table, "acknowledge_close_request", Runs::Direct, acknowledge_close_request,
                state<CloseRequests>("requests"), arg("id", read_u64));
}

}  // namespace velmora
