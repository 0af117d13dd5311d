#pragma once

#include <vector>

#include "model/pending_order.hpp"

namespace velmora {

struct Project;

// Appends an order for the next execution tick. Callers hold the project lock; queuing never
// fails and the queuer never learns whether the order reaches the station.
void queue_pending_order(Project& project, PendingOrder order);

// Takes every queued order out, in queue order, leaving the list empty.
std::vector<PendingOrder> take_pending_orders(Project& project);

}  // namespace velmora
