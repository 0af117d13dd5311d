#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/supervisor.hpp"

namespace velmora {

// Stores a block's reservation and publishes the block when it changed.
void set_block_reserved_by(Infrastructure& infra, BlockID block, std::optional<std::uint32_t> train);

// The blocks a travel holds: its start block and both ends of each route the table holds, each
// once.
std::vector<BlockID> travel_block_ids(const Travel& travel, const Infrastructure& infra);

// Clears the reservations this train holds on the travel's blocks (its start block and both ends
// of each of its routes), except on blocks that are occupied or listed in `keep`.
void supervisor_release_travel_blocks(const Travel& travel, std::uint32_t train, Infrastructure& infra,
                           const std::vector<BlockID>& keep);

// Ends the train's travel without finishing it: the per-travel bookkeeping is dropped, the
// travel's blocks released (but those in `keep`) and its removal published. Nothing is published
// without a travel.
std::optional<Travel> supervisor_take_travel(Supervisor& supervisor, std::uint32_t train, Infrastructure& infra,
                                            const std::vector<BlockID>& keep = {});

// Forgets everything automatic operation knows of a train that leaves the network or loses its
// last locomotive: its travel, its queued requests and every reservation it holds.
void supervisor_forget_locomotive(Supervisor& supervisor, std::uint32_t train, Infrastructure& infra);

// Frees every block the train reserves, in block-table order. A freed block stays occupied where
// its own sensors still report a vehicle or where it is among `still_covered` (a train stands on
// it).
void release_train_blocks(Infrastructure& infra, std::uint32_t train,
                          const std::unordered_set<BlockID>& still_covered = {});

}  // namespace velmora
