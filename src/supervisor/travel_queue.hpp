#pragma once

#include <unordered_set>
#include <vector>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/pending_order.hpp"
#include "model/rolling_stock.hpp"
#include "model/supervisor.hpp"

namespace velmora {

// Tries every queued request once, front to back: a request that can start becomes an active
// travel (its blocks reserved), the others stay in place with the reason as their status. The
// orders that the new travels need, turnouts first and then the start speed, are returned.
std::vector<PendingOrder> supervisor_process_queue(Supervisor& supervisor, Infrastructure& infra,
                                                   const EntityManager<Train>& trains);

// The tracks a train must not use: those other trains stand on and those still ahead of other
// trains' travels.
std::unordered_set<TrackID> collect_locked_tracks(const Supervisor& supervisor, const Infrastructure& infra,
                                                  const EntityManager<Train>& trains, TrainID train);

}  // namespace velmora
