// Where a travel may have its train: its routes and the blocks it holds, and half a millimetre
// beyond a joint that leads onto them.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "network/tracks.hpp"
#include "supervisor/route_keeping.hpp"

namespace velmora {
namespace {

using namespace fixture;

// Blocks A (s0-s2) and B (s4-s6) joined by the free straight s3; s7 and s8 lie beyond B, free.
TEST(RouteKeeping, TheWayOfATravelIsItsRoutesAndBlocksAndHalfAMillimetreBeyond) {
    NetworkBuilder net;
    const auto s = net.chain(9);
    const BlockID a = net.block("A", at(s[0], straight_a), at(s[2], straight_b));
    const BlockID b = net.block("B", at(s[4], straight_a), at(s[6], straight_b));
    rebuild_infrastructure(net.infra);
    Travel travel;
    travel.from = {a, BlockSide::End};
    for (const auto& [id, route] : net.infra.network.routes) {
        if (route.from == BlockEnd{a, BlockSide::End} && route.to == BlockEnd{b, BlockSide::Start}) travel.routes.push_back(id);
    }
    ASSERT_EQ(travel.routes.size(), 1u);
    travel.to = {b, BlockSide::Start};

    struct Row {
        const char* name;
        NetworkPosition position;
        bool on_way;
    };
    for (const Row& row : std::vector<Row>{
             {"in the start block", {s[1], straight_path, 50.0}, true},
             {"on the route between the blocks", {s[3], straight_path, 50.0}, true},
             {"in the target block", {s[6], straight_path, 99.0}, true},
             {"just past the target block's end", {s[7], straight_path, 0.4}, true},
             {"beyond it", {s[7], straight_path, 0.6}, false},
             {"on a track further on", {s[8], straight_path, 0.2}, false},
             {"on another path of a route track", {s[3], curve_path, 50.0}, false},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(on_travel_way(net.infra, travel, row.position), row.on_way);
    }
}

}  // namespace
}  // namespace velmora
