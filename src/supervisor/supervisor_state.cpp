/*
 * Changes which train reserves a block, and ends or forgets a train's travel on top of that.
 * Taking a travel drops the train's per-travel marks, pulls the travel out of the active table,
 * releases its blocks and only then publishes the removal. That release spares occupied blocks,
 * while the wider one used for a forgotten train goes through the whole block table and works out
 * each freed block's occupancy anew.
 */
#include "supervisor/supervisor_state.hpp"

#include <algorithm>

#include "network/sensors.hpp"

namespace velmora {

void set_block_reserved_by(Infrastructure& infra, BlockID block_id, std::optional<std::uint32_t> train) {
    Block* block = infra.blocks.find(block_id);
    if (block == nullptr || block->reserved_by == train) return;
    block->reserved_by = train;
    infra.notify().block_changed(*block);
}

std::vector<BlockID> travel_block_ids(const Travel& travel, const Infrastructure& infra) {
    // The start block goes in first, so a travel whose routes are empty or no longer in the table
    // still holds one block.
    std::vector<BlockID> blocks{travel.from.block_id};
    auto add = [&](BlockID block) {
        if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
    };
    for (std::uint32_t route_id : travel.routes) {
        auto it = infra.network.routes.find(route_id);
        if (it == infra.network.routes.end()) continue;
        add(it->second.from.block_id);
        add(it->second.to.block_id);
    }
    return blocks;
}

void supervisor_release_travel_blocks(const Travel& travel, std::uint32_t train, Infrastructure& infra,
                           const std::vector<BlockID>& keep) {
    for (BlockID id : travel_block_ids(travel, infra)) {
        const Block* block = infra.blocks.find(id);
        // A block that another train has reserved meanwhile is left to that train, and an occupied
        // one stays reserved because the train may still be standing on it.
        if (block == nullptr || block->reserved_by != train || block->occupied) continue;
        if (std::find(keep.begin(), keep.end(), id) != keep.end()) continue;
        set_block_reserved_by(infra, id, std::nullopt);
    }
}

std::optional<Travel> supervisor_take_travel(Supervisor& supervisor, std::uint32_t train, Infrastructure& infra,
                                            const std::vector<BlockID>& keep) {
    supervisor.arrived.erase(train);
    supervisor.stopping.erase(train);
    supervisor.pending_reversals.erase(train);
    supervisor.turning.erase(train);
    supervisor.paused_speeds.erase(train);
    auto node = supervisor.active.extract(train);
    if (node.empty()) return std::nullopt;
    // Moved out of the extracted node, so the travel is already gone from the active table when
    // listeners hear of the freed blocks.
    Travel travel = std::move(node.mapped());
    supervisor_release_travel_blocks(travel, train, infra, keep);
    infra.notify().active_travel_removed(train);
    return travel;
}

void supervisor_forget_locomotive(Supervisor& supervisor, std::uint32_t train, Infrastructure& infra) {
    (void)supervisor_take_travel(supervisor, train, infra);
    std::erase_if(supervisor.queue, [&](const TravelRequest& request) { return request.locomotive_id == train; });
    infra.notify().travel_queue_changed({supervisor.queue.begin(), supervisor.queue.end()});
    supervisor.current_blocks.erase(train);
    supervisor.arrived.erase(train);
    supervisor.stopping.erase(train);
    supervisor.pending_reversals.erase(train);
    supervisor.turning.erase(train);

    // Also frees the occupied blocks that taking the travel left reserved; with no covered blocks
    // passed, their occupancy rests on the sensors alone.
    release_train_blocks(infra, train);
}

void release_train_blocks(Infrastructure& infra, std::uint32_t train, const std::unordered_set<BlockID>& still_covered) {
    std::vector<BlockID> reserved;
    for (BlockID id : infra.blocks.sorted_ids()) {
        if (infra.blocks.find(id)->reserved_by == train) reserved.push_back(id);
    }
    for (BlockID id : reserved) {
        set_block_reserved_by(infra, id, std::nullopt);
        // What the block's own sensors still report stays: only the train's claim goes.
        auto sensors = infra.network.sensor_occupancy.find(id);
        const bool reported = sensors != infra.network.sensor_occupancy.end() && sensors->second;
        set_block_occupied(infra, id, reported || still_covered.contains(id));
    }
}

}  // namespace velmora
