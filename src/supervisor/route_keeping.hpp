#pragma once

#include <vector>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/pending_order.hpp"
#include "model/rolling_stock.hpp"
#include "model/supervisor.hpp"

namespace velmora {

// How near a path's end (mm, drawn) a leading end counts as on the track beyond it too: a train's
// extent may be that far from its front before it is traced again.
inline constexpr double route_end_tolerance_mm = 0.5;

// Whether a position lies on the way of a travel: on a track and path of one of its routes, or of
// a block it holds, or within the tolerance of a path end that leads onto one.
bool on_travel_way(const Infrastructure& infra, const Travel& travel, const NetworkPosition& position);

// The net under every other fault: a travelling train whose leading end has left its travel's
// way is stopped at once, as an emergency stop of that train, and its travel ends with an error
// naming where the train is, in the history and the log. The speed orders are returned.
std::vector<PendingOrder> stop_trains_off_route(Supervisor& supervisor, Infrastructure& infra,
                                                EntityManager<Train>& trains);

}  // namespace velmora
