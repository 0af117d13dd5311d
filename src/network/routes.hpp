#pragma once

#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"
#include "network/blocks.hpp"

namespace velmora {

// Rebuilds the route table between every ordered pair of block ends and publishes it. Route ids
// continue from the table's counter, which is never reset. Routes are numbered by source block
// (ascending), source side (Start, End), target block (ascending), target side (Start, End).
void compute_routes(Infrastructure& infra);
// The same on the block track lists and the track pieces of a rebuild.
void compute_routes(Infrastructure& infra, const BlockTrackLists& block_track_lists, const TrackPieces& pieces);

// A copy of every route of the table, in the table's (undefined) order.
std::vector<Route> collect_routes(const RouteTable& routes);

}  // namespace velmora
