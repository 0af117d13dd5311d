/*
 * Queues orders on the project and drains them again; neither function takes a lock itself.
 */
#include "model/pending_orders.hpp"

#include <utility>

#include "model/project.hpp"

namespace velmora {

void queue_pending_order(Project& project, PendingOrder order) { project.pending_orders.push_back(std::move(order)); }

// The exchange moves the vector out, so no order is copied.
std::vector<PendingOrder> take_pending_orders(Project& project) { return std::exchange(project.pending_orders, {}); }

}  // namespace velmora
