/*
 * Checks how connections become the table of port links and how that table is published. Each
 * connection is stored once from either side, so a lookup from a port finds its partner directly.
 * The tests fill the table through insert_port_link or rebuild_infrastructure, then compare it, as
 * a set, with the pairs expected. Where order matters, the published list itself is compared, and
 * the recorder also shows the order of events in a rebuild.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"

namespace velmora {
namespace {

using namespace fixture;

// Drops order and duplicates, so a test that cares about either has to check the list itself as
// well.
std::set<PortLink> as_set(const std::vector<PortLink>& pairs) { return {pairs.begin(), pairs.end()}; }

std::set<PortLink> table_pairs(const Infrastructure& infra) {
    return {infra.network.port_links.begin(), infra.network.port_links.end()};
}

// The reverse entry is left to the caller: after linking p to q, nothing is stored under q. A
// second insert for p overwrites the partner and hands back the old one.
TEST(InsertPortLink, SetsOneDirectionAndReturnsTheReplacedPartner) {
    PortLinks links;
    const PortReference p{1, 10}, q{2, 20}, r{3, 30};
    EXPECT_EQ(insert_port_link(links, p, q), std::nullopt);
    EXPECT_EQ(insert_port_link(links, p, r), q);
    EXPECT_EQ(links.size(), 1u);
    EXPECT_EQ(links.at(p), r);
    EXPECT_FALSE(links.contains(q));
}

TEST(RebuildInfrastructure, WithoutConnectionsPublishesAnEmptyLinkList) {
    NetworkBuilder b;
    b.straight();
    b.infra.network.port_links[at(7, 1)] = at(8, 2);  // stale: a rebuild starts from nothing
    auto rec = record(b.infra);
    rebuild_infrastructure(b.infra);
    EXPECT_TRUE(b.infra.network.port_links.empty());
    ASSERT_EQ(rec->connections.size(), 1u);
    EXPECT_TRUE(rec->connections[0].empty());
}

// The payload lists every table entry as (port, partner), in ascending order whatever the table's
// own: a connection twice, a self link once.
TEST(RebuildInfrastructure, PortLinkTableAndPayload) {
    struct Case {
        const char* name;
        std::vector<std::pair<PortReference, PortReference>> connections;
        std::set<PortLink> expected;
    };
    const PortReference a = at(0, straight_b), b2 = at(1, straight_a), c = at(1, straight_b), d = at(2, straight_a);
    const std::vector<Case> cases = {
        {"one connection", {{a, b2}}, {{a, b2}, {b2, a}}},
        {"two connections", {{a, b2}, {c, d}}, {{a, b2}, {b2, a}, {c, d}, {d, c}}},
        {"self link", {{a, a}}, {{a, a}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NetworkBuilder net;
        net.chain(3);
        // The chain is wanted for its three tracks; its own connections are removed so that those
        // of the case stand alone.
        net.infra.connectivities = {};
        for (const auto& [x, y] : test.connections) net.connect(x, y);
        auto rec = record(net.infra);
        rebuild_infrastructure(net.infra);
        EXPECT_EQ(table_pairs(net.infra), test.expected);
        ASSERT_EQ(rec->connections.size(), 1u);
        // The size reveals a repeated pair, which the comparison as sets on the next line would
        // hide. For the self link both directions have the same key, hence one entry.
        EXPECT_EQ(rec->connections[0].size(), test.expected.size());
        EXPECT_EQ(as_set(rec->connections[0]), test.expected);
        EXPECT_EQ(rec->connections[0], std::vector<PortLink>(test.expected.begin(), test.expected.end()));
    }
}

// Both connections write an entry for p, and the later write wins. Which one is later is left
// open, so either partner is accepted. The entries under q and r have keys of their own and both
// point to p, which makes three.
TEST(RebuildInfrastructure, APortNamedByTwoConnectionsKeepsOnePartner) {
    NetworkBuilder net;
    const PortReference p{0, straight_b}, q{1, straight_a}, r{2, straight_a};
    net.chain(3);
    net.infra.connectivities = {};
    net.connect(p, q);
    net.connect(p, r);
    rebuild_infrastructure(net.infra);
    const auto& links = net.infra.network.port_links;
    EXPECT_EQ(links.size(), 3u);
    EXPECT_TRUE(links.at(p) == q || links.at(p) == r);
    EXPECT_EQ(links.at(q), p);
    EXPECT_EQ(links.at(r), p);
}

TEST(RebuildInfrastructure, RepeatsTheSameLinksAndPublishesActivePathsBeforeLinks) {
    NetworkBuilder net;
    const auto ids = net.chain(2);
    net.infra.tracks.find(ids[0])->active_path_id = 0;  // a plain piece gets its only path
    auto rec = record(net.infra);
    rebuild_infrastructure(net.infra);
    const auto first = table_pairs(net.infra);
    rebuild_infrastructure(net.infra);
    EXPECT_EQ(table_pairs(net.infra), first);
    // The first rebuild fills in the cleared active path and so begins with tracks_changed. The
    // second finds nothing to fill in, which leaves three events instead of four.
    EXPECT_EQ(rec->events,
              (std::vector<std::string>{"tracks_changed", "routes_changed", "value_changed", "connections_changed",
                                        "routes_changed", "value_changed",
                                        "connections_changed"}));
    EXPECT_EQ(as_set(rec->connections[0]), as_set(rec->connections[1]));
}

// Dealt out by track where the ids are dense, sorted whole where they lie far apart: both give
// the order of the ports, several ports of one track included.
TEST(LinksInPortOrder, AscendByPortForDenseAndSparseTrackIds) {
    const std::vector<std::vector<TrackID>> layouts = {
        {}, {0}, {3, 1, 2, 0, 5}, {7, 7'000'000, 4'294'967'295u, 12}, {0, 4'294'967'295u}};
    for (const auto& tracks : layouts) {
        SCOPED_TRACE(::testing::PrintToString(tracks));
        PortLinks links;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            // The last track links back to the first, and a lone track to itself. Partner ports
            // are one higher than the keys, so they do not occur as keys.
            const TrackID next = tracks[(i + 1) % tracks.size()];
            // Ports of one track given out of order.
            for (PortID port : {PortID{900}, PortID{5}, PortID{70}}) {
                insert_port_link(links, PortReference{tracks[i], port}, PortReference{next, port + 1});
            }
        }
        // Pairs compare by port first and the keys of the table are unique, so a plain sort gives
        // the order of the ports.
        std::vector<PortLink> expected(links.begin(), links.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(links_in_port_order(links), expected);
    }
}

TEST(CollectTrackIds, ListsEveryPlacedTrack) {
    NetworkBuilder net;
    net.chain(3);
    net.turnout();
    auto ids = collect_track_ids(net.infra);
    // Sorted because the order of collection is not part of what is checked.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<TrackID>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace velmora
