#pragma once

#include <expected>
#include <string>
#include <vector>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/pending_order.hpp"
#include "model/rolling_stock.hpp"
#include "model/supervisor.hpp"

namespace velmora {

// One supervisor step of the execution tick: follows every train from block to block; in the
// Auto interaction mode also stops and ends the travel of a train found off its route, moves travels on from route to route, keeps travelling trains within
// their limits, turns them back, stops them at their target and ends their travels, and every
// tenth step starts queued travels. The hardware orders it wants are returned, never sent.
std::expected<std::vector<PendingOrder>, std::string> supervisor_tick(Supervisor& supervisor, Infrastructure& infra,
                                                                      EntityManager<Train>& trains, bool auto_mode);

// Whether a train entering `block` by its `side` end has come close enough to the far end that
// it must brake now to stop short of it.
bool stop_point_due(const Supervisor& supervisor, const Train& train, const Infrastructure& infra, BlockID block,
                    BlockSide side);

}  // namespace velmora
