// Block commands, with the route table and the track-to-block map derived from the blocks.
#include <unordered_map>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "events/event_values.hpp"
#include "network/routes.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/project.hpp"

namespace velmora {
namespace {

CommandResult get_all_blocks(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    auto blocks = sorted_copies(shared.project.infra.blocks);
    lock.unlock();
    return array_reply(blocks, [](JsonWriter& w, const Block& block) { write_json(w, block); });
}

CommandResult get_all_routes(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::vector<Route> routes = collect_routes(shared.project.infra.network.routes);
    lock.unlock();
    nlohmann::json list = nlohmann::json::array();
    for (const Route& route : routes) list.push_back(route_value(route));
    return list;
}

CommandResult get_all_track_to_block(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::unordered_map<TrackID, BlockID> map = shared.project.infra.network.track_to_block;
    lock.unlock();
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [track, block] : map) table[decimal_text(track)] = block;
    return table;
}

}  // namespace

void register_block_commands(CommandTable& table) {
    add_command(table, "get_all_blocks", Runs::Direct, get_all_blocks, state<SharedProject>("state"));
    add_command(table, "get_all_routes", Runs::Direct, get_all_routes, state<SharedProject>("state"));
    add_command(table, "get_all_track_to_block", Runs::Direct, get_all_track_to_block, state<SharedProject>("state"));
}

}  // namespace velmora
