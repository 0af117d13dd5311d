#pragma once

#include <vector>

#include "network/network_types.hpp"
#include "project/infrastructure.hpp"

namespace velmora {

// Rebuilds the route table between every ordered pair of block ends and publishes it. Route ids
// continue from the table's counter, which is never reset. Routes are numbered by source block
// (ascending), source side (Start, End), target block (ascending), target side (Start, End).
void compute_routes(Infrastructure& infra);

// A copy of every route of the table, in the table's (undefined) order.
std::vector<Route> collect_routes(const RouteTable& routes);

}  // namespace velmora
