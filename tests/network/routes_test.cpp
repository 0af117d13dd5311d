/*
 * Checks the table of routes between block ends. Small layouts have their routes written out by
 * hand, and a plain search kept in this file works out the same table one pair of ends at a time
 * as a second opinion. Ids are part of the comparison, so the order in which routes are found
 * counts as well as their paths. Port links must be rebuilt before compute_routes runs, because
 * both searches follow them. Later tests cover the bound on waiting states and compare both
 * searches on random layouts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "fixtures/network_fixtures.hpp"
#include "network/blocks.hpp"
#include "network/connectivity.hpp"
#include "network/routes.hpp"

namespace velmora {
namespace {

using namespace fixture;

constexpr BlockSide Start = BlockSide::Start;
constexpr BlockSide End = BlockSide::End;

// Ids are handed out in the order routes are found, so sorting by id restores that order whatever
// order the table is iterated in.
std::vector<Route> by_id(std::vector<Route> routes) {
    std::sort(routes.begin(), routes.end(), [](const Route& a, const Route& b) { return a.id < b.id; });
    return routes;
}

std::vector<Route> table(const Infrastructure& infra) { return by_id(collect_routes(infra.network.routes)); }

using Steps = std::vector<RouteStep>;

Route route(std::uint32_t id, BlockEnd from, BlockEnd to, Steps path = {}) { return Route{id, from, to, std::move(path)}; }

RouteStep straight_step(TrackID track) { return RouteStep{track, straight_path}; }

// ---------------------------------------------------------------------------------------------
// The route search written out one pair of block ends at a time, exactly in the order of its
// rules, with a copied path per queued state: the table computed for a whole layout must be the
// one this gives.

using Membership = std::unordered_map<TrackID, BlockID>;

// A block without a track list is skipped: its tracks belong to no block and a search may pass
// over them. Where blocks overlap, the one visited last keeps the shared track, so the iteration
// order of the blocks is part of the result.
Membership reference_membership(const Infrastructure& infra) {
    Membership membership;
    for (const auto& [id, _] : infra.blocks.entities) {
        auto tracks = block_tracks(infra, id);
        if (!tracks) continue;
        for (TrackID track : *tracks) membership.insert_or_assign(track, id);
    }
    return membership;
}

PortReference boundary(const Block& block, BlockSide side) { return side == Start ? block.from : block.to; }

// Searches breadth first from the port facing the source end, so the first path found has the
// fewest steps. No value means no route, while an empty list of steps is a route between ends that
// are linked directly. A state is the port by which a track is entered.
std::optional<Steps> reference_search(const Infrastructure& infra, const Membership& membership, BlockEnd from,
                                      BlockEnd to) {
    const Block* source = infra.blocks.find(from.block_id);
    const Block* target = infra.blocks.find(to.block_id);
    if (source == nullptr || target == nullptr) return std::nullopt;
    const PortReference tb = boundary(*target, to.side);
    const auto& links = infra.network.port_links;
    auto l = links.find(boundary(*source, from.side));
    if (l == links.end()) return std::nullopt;
    if (l->second == tb) return Steps{};

    struct Item {
        PortReference entry;
        Steps path;
    };
    std::deque<Item> queue;
    std::unordered_set<PortReference, PortReferenceHash> visited;
    queue.push_back(Item{l->second, {}});
    // Ports are marked when they are queued, not when they are taken out, so no port can wait in
    // the queue twice.
    visited.insert(l->second);
    while (!queue.empty()) {
        Item item = queue.front();
        queue.pop_front();
        const TrackID k = item.entry.track;
        auto m = membership.find(k);
        // A track of another block ends this branch, which is why no route leads past a block in
        // between. Tracks of the source itself may be crossed, and so may tracks of no block.
        if (m != membership.end() && m->second != source->id) continue;
        const TrackInstance* track = infra.tracks.find(k);
        // A missing track gives up the whole search, not just this branch. It matters only if the
        // state is reached before the target, so the order of the queue affects the result. The
        // same holds for a missing definition or path below.
        if (track == nullptr) return std::nullopt;
        auto def = infra.catalogue.definitions.find(track->definition);
        if (def == infra.catalogue.definitions.end()) return std::nullopt;
        for (PathID pid : def->second.paths) {
            auto path = infra.catalogue.paths.find(pid);
            if (path == infra.catalogue.paths.end()) return std::nullopt;
            // A path can be run either way, so x becomes whichever end is not the entry. Paths
            // that do not touch the entry port are passed over.
            PortID x = 0;
            if (path->second.from_port == item.entry.port) {
                x = path->second.to_port;
            } else if (path->second.to_port == item.entry.port) {
                x = path->second.from_port;
            } else {
                continue;
            }
            Steps next_path = item.path;
            next_path.push_back(RouteStep{k, pid});
            // The target's boundary is reached from within its own track here, by leaving through
            // the boundary port. This happens when the target has no track list, as with a block
            // over a turnout.
            if (k == tb.track && x == tb.port) return next_path;
            auto link = links.find(PortReference{k, x});
            if (link == links.end()) continue;
            const PortReference next = link->second;
            // The boundary is reached from outside here. This test has to stand before the
            // membership test below: the boundary lies on the target's own track, which that test
            // would throw away.
            if (next == tb) return next_path;
            if (visited.contains(next)) continue;
            auto nm = membership.find(next.track);
            // Entering the target's track anywhere but at the wanted boundary leads nowhere. Such
            // states are not queued and so do not count towards the bound below.
            if (nm != membership.end() && nm->second == target->id) continue;
            visited.insert(next);
            queue.push_back(Item{next, std::move(next_path)});
        }
        // Tested after a state has been expanded completely. A target found during that expansion
        // is still returned, however many states it added.
        if (queue.size() > 10'000) return std::nullopt;
    }
    return std::nullopt;
}

std::vector<Route> reference_routes(const Infrastructure& infra, std::uint32_t first_id) {
    const Membership membership = reference_membership(infra);
    std::vector<Route> routes;
    // Ids are given out by source, source side, target and target side, in ascending order and
    // with Start before End. Pairs without a route use up no id, so the numbers have no gaps.
    const std::vector<BlockID> ids = infra.blocks.sorted_ids();
    for (BlockID s : ids) {
        for (BlockSide ss : {Start, End}) {
            for (BlockID t : ids) {
                for (BlockSide ts : {Start, End}) {
                    // Only an end paired with itself is left out. The two ends of one block form a
                    // proper pair, as on a loop that leads from a block back to itself.
                    if (s == t && ss == ts) continue;
                    auto path = reference_search(infra, membership, BlockEnd{s, ss}, BlockEnd{t, ts});
                    if (path) routes.push_back(Route{first_id++, BlockEnd{s, ss}, BlockEnd{t, ts}, std::move(*path)});
                }
            }
        }
    }
    return routes;
}

// ---------------------------------------------------------------------------------------------

TEST(ComputeRoutes, WithoutBlocksEmptiesTheTableAndKeepsTheCounter) {
    NetworkBuilder net;
    net.chain(3);
    rebuild_port_links(net.infra);
    // A leftover route and a counter at 7 show the two effects apart: the table is emptied, but
    // the counter is not reset.
    net.infra.network.routes.emplace(4, route(4, {0, Start}, {1, End}));
    net.infra.network.next_route_id = 7;
    auto listener = record(net.infra);

    compute_routes(net.infra);

    EXPECT_TRUE(net.infra.network.routes.empty());
    EXPECT_EQ(net.infra.network.next_route_id, 7u);
    ASSERT_EQ(listener->routes.size(), 1u);
    EXPECT_TRUE(listener->routes[0].empty());
}

// Each case builds a small layout; the table, sorted by id, must be exactly the expected one.
TEST(ComputeRoutes, TablesOfSmallLayouts) {
    struct Case {
        const char* name;
        void (*build)(NetworkBuilder&);
        std::vector<Route> expected;
    };
    // Blocks are numbered from 0 in the order they are added, and each route reads as id, source
    // end, target end and steps. In the row of three, a search from A towards C crosses track 1,
    // enters track 2 and stops there because that track belongs to B. In the last layout X has no
    // track list, so A still reaches B over track 1 with one step.
    const std::vector<Case> cases = {
        {"directly linked ends; an unlinked end leads nowhere",
         [](NetworkBuilder& n) {
             n.chain(2);  // tracks 0, 1
             n.block("A", at(0, straight_a), at(0, straight_b));
             n.block("B", at(1, straight_a), at(1, straight_b));
         },
         {route(0, {0, End}, {1, Start}), route(1, {1, Start}, {0, End})}},
        {"a block whose to is linked to its own from",
         [](NetworkBuilder& n) {
             n.loop(4);  // curves 0..3, 3's b joined to 0's a
             n.block("S", at(0, curve_a), at(3, curve_b));
         },
         {route(0, {0, Start}, {0, End}), route(1, {0, End}, {0, Start})}},
        {"a loop from a block's end back to its start",
         [](NetworkBuilder& n) {
             n.straight();  // 0: the block
             n.loop(3);     // 1..3, broken open between 3 and 1 to take the block in
             n.infra.connectivities.entities.clear();
             n.connect(at(0, straight_b), at(1, curve_a));
             n.connect(at(1, curve_b), at(2, curve_a));
             n.connect(at(2, curve_b), at(3, curve_a));
             n.connect(at(3, curve_b), at(0, straight_a));
             n.block("S", at(0, straight_a), at(0, straight_b));
         },
         {route(0, {0, Start}, {0, End}, {{3, curve_path}, {2, curve_path}, {1, curve_path}}),
          route(1, {0, End}, {0, Start}, {{1, curve_path}, {2, curve_path}, {3, curve_path}})}},
        {"three blocks in a row: no route past the middle one",
         [](NetworkBuilder& n) {
             n.chain(5);
             n.block("A", at(0, straight_a), at(0, straight_b));
             n.block("B", at(2, straight_a), at(2, straight_b));
             n.block("C", at(4, straight_a), at(4, straight_b));
         },
         {route(0, {0, End}, {1, Start}, {straight_step(1)}), route(1, {1, Start}, {0, End}, {straight_step(1)}),
          route(2, {1, End}, {2, Start}, {straight_step(3)}), route(3, {2, Start}, {1, End}, {straight_step(3)})}},
        {"a turnout between blocks: both paths from the points, one from each leg",
         [](NetworkBuilder& n) {
             n.straight();  // 0: A
             n.turnout();   // 1
             n.straight();  // 2: B on the straight leg
             n.straight();  // 3: C on the diverging leg
             n.connect(at(0, straight_b), at(1, turnout_common));
             n.connect(at(1, turnout_straight), at(2, straight_a));
             n.connect(at(1, turnout_diverging), at(3, straight_a));
             n.block("A", at(0, straight_a), at(0, straight_b));
             n.block("B", at(2, straight_a), at(2, straight_b));
             n.block("C", at(3, straight_a), at(3, straight_b));
         },
         {route(0, {0, End}, {1, Start}, {{1, turnout_straight_path}}),
          route(1, {0, End}, {2, Start}, {{1, turnout_diverging_path}}),
          route(2, {1, Start}, {0, End}, {{1, turnout_straight_path}}),
          route(3, {2, Start}, {0, End}, {{1, turnout_diverging_path}})}},
        {"a block over a turnout has no track list and is passed through",
         [](NetworkBuilder& n) {
             n.straight();  // 0: A
             n.turnout();   // 1: X runs over it
             n.straight();  // 2: B
             n.connect(at(0, straight_b), at(1, turnout_common));
             n.connect(at(1, turnout_straight), at(2, straight_a));
             n.block("A", at(0, straight_a), at(0, straight_b));
             n.block("X", at(1, turnout_common), at(1, turnout_straight));
             n.block("B", at(2, straight_a), at(2, straight_b));
         },
         {route(0, {0, End}, {1, Start}), route(1, {0, End}, {1, End}, {{1, turnout_straight_path}}),
          route(2, {0, End}, {2, Start}, {{1, turnout_straight_path}}),
          route(3, {1, Start}, {0, End}), route(4, {1, End}, {2, Start}),
          route(5, {2, Start}, {0, End}, {{1, turnout_straight_path}}),
          route(6, {2, Start}, {1, Start}, {{1, turnout_straight_path}}), route(7, {2, Start}, {1, End})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkBuilder net;
        c.build(net);
        rebuild_port_links(net.infra);
        compute_routes(net.infra);
        EXPECT_EQ(table(net.infra), c.expected);
        // The reference starts at id 0 like the fresh counter of this layout, so a wrong
        // hand-written table and a wrong computation show up separately.
        EXPECT_EQ(table(net.infra), reference_routes(net.infra, 0));
    }
}

// The row of three blocks has four routes. The first computation numbers them 0 to 3 and the
// second 4 to 7, which leaves the counter at 8. Apart from the ids both tables must be equal.
TEST(ComputeRoutes, IdsKeepCountingAcrossComputationsAndThePublishedListIsTheTable) {
    NetworkBuilder net;
    net.chain(5);
    net.block("A", at(0, straight_a), at(0, straight_b));
    net.block("B", at(2, straight_a), at(2, straight_b));
    net.block("C", at(4, straight_a), at(4, straight_b));
    auto listener = record(net.infra);

    rebuild_infrastructure(net.infra);
    const std::vector<Route> first = table(net.infra);
    rebuild_infrastructure(net.infra);
    const std::vector<Route> second = table(net.infra);

    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(first[i].id, i);
        EXPECT_EQ(second[i].id, i + 4);
        Route renumbered = first[i];
        renumbered.id = i + 4;
        EXPECT_EQ(second[i], renumbered);
    }
    EXPECT_EQ(net.infra.network.next_route_id, 8u);
    ASSERT_EQ(listener->routes.size(), 2u);
    EXPECT_EQ(by_id(listener->routes[0]), first);
    EXPECT_EQ(by_id(listener->routes[1]), second);
}

TEST(ComputeRoutes, GivesUpWhereTooManyStatesWait) {
    // A block before the root of a turnout tree and one behind a leaf: with 14 levels more than
    // 10,000 states wait before the leaf is reached, with 4 levels the route is found.
    for (int depth : {4, 14}) {
        SCOPED_TRACE(depth);
        NetworkBuilder net;
        const TrackID a = net.straight();
        // A turnout entered at its points offers two ways on, so the number of waiting states can
        // double with each level: 2^4 is 16, but 2^14 is 16,384.
        const TrackID root = turnout_tree(net, depth);
        net.connect(at(a, straight_b), at(root, turnout_common));
        // Read before the next straight is placed, because it relies on the leaf being the newest
        // track.
        const TrackID leaf = static_cast<TrackID>(net.infra.tracks.size() - 1);  // the last leaf straight
        const TrackID b = net.straight();
        net.connect(at(leaf, straight_b), at(b, straight_a));
        net.block("A", at(a, straight_a), at(a, straight_b));
        net.block("B", at(b, straight_a), at(b, straight_b));
        rebuild_port_links(net.infra);
        compute_routes(net.infra);

        // Looks for the route from A to B alone. Going the other way, from the leaf to the root,
        // each turnout is entered by a leg and offers one way on, so no crowd builds up.
        const bool found = std::any_of(net.infra.network.routes.begin(), net.infra.network.routes.end(), [](const auto& e) {
            return e.second.from == BlockEnd{0, End} && e.second.to == BlockEnd{1, Start};
        });
        EXPECT_EQ(found, depth == 4);
        EXPECT_EQ(table(net.infra), reference_routes(net.infra, 0));
    }
}

// The queue bound counts what each target's own search would hold, which never includes states on
// the target's own tracks: here one more state waits, on T's crossing, and T is still found
// while U, behind the same crowd, is not.
TEST(ComputeRoutes, QueueBoundLeavesOutTheTargetsOwnTracks) {
    NetworkBuilder net;
    constexpr DefinitionID fan_def = 900;
    constexpr PortID fan_entry = 901;
    // Expanding the fan reaches 10,001 tracks: z, x, y and 9,998 dead ends. Towards T the state on
    // x is left out, so 10,000 wait, which is just within the bound, and z then leads to T.
    // Towards U the state on x counts, 10,001 wait, and the search gives up before y is taken out.
    constexpr int exits = 10'001;
    std::vector<PortID> ports{fan_entry};
    std::vector<NetworkBuilder::PathEntry> paths;
    for (int i = 0; i < exits; ++i) {
        const PortID port = 1'000'000 + static_cast<PortID>(i);
        ports.push_back(port);
        paths.push_back({2'000'000 + static_cast<PathID>(i), fan_entry, port, 1.0, {}});
    }
    net.define(fan_def, "FAN", TrackType::Fixed, ports, paths);

    const TrackID a = net.straight();
    const TrackID fan = net.place(fan_def);
    const TrackID z = net.straight();
    const TrackID x = net.crossing();
    const TrackID y = net.straight();
    const TrackID u = net.straight();
    net.connect(at(a, straight_b), at(fan, fan_entry));
    net.connect(at(fan, ports[1]), at(z, straight_a));
    net.connect(at(z, straight_b), at(x, crossing_n));
    net.connect(at(fan, ports[2]), at(x, crossing_e));  // onto T's track, off its boundary
    net.connect(at(fan, ports[3]), at(y, straight_a));
    net.connect(at(y, straight_b), at(u, straight_a));
    // Index 0 of the ports is the entry, so the exits run from 1 to 10,001 and the remaining ones
    // start at 4. Each gets a straight of its own whose far end stays open.
    for (int i = 4; i <= exits; ++i) net.connect(at(fan, ports[static_cast<std::size_t>(i)]), at(net.straight(), straight_a));
    const BlockID block_a = net.block("A", at(a, straight_a), at(a, straight_b));
    const BlockID block_t = net.block("T", at(x, crossing_n), at(x, crossing_s));
    const BlockID block_u = net.block("U", at(u, straight_a), at(u, straight_b));
    rebuild_port_links(net.infra);
    compute_routes(net.infra);

    // The pointer leads into the route table and holds only until the routes are computed again.
    auto find = [&net](BlockEnd from, BlockEnd to) -> const Route* {
        for (const auto& [_, r] : net.infra.network.routes) {
            if (r.from == from && r.to == to) return &r;
        }
        return nullptr;
    };
    const Route* to_t = find({block_a, End}, {block_t, Start});
    ASSERT_NE(to_t, nullptr);
    EXPECT_EQ(to_t->path, (Steps{{fan, 2'000'000}, straight_step(z)}));
    EXPECT_EQ(find({block_a, End}, {block_u, Start}), nullptr);
    EXPECT_EQ(table(net.infra), reference_routes(net.infra, 0));
}

// Random layouts of every fixture piece, with blocks laid along walks (some over turnouts, some
// overlapping, some with their `to` on the facing track), links left open and now and then a link
// to a track that does not exist.
void random_layout(NetworkBuilder& net, std::mt19937& rng) {
    // Repeated kinds come up more often: a straight is drawn three times in nine, a turnout twice.
    const DefinitionID kinds[] = {straight_def, straight_def, straight_def, curve_def, turnout_def,
                                  turnout_def, crossing_def, double_slip_def, three_way_def};
    // Gives an index from 0 to n - 1. n must not be 0, as n - 1 would then wrap round to the
    // largest value.
    auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::size_t track_count = 6 + pick(30);
    for (std::size_t i = 0; i < track_count; ++i) net.place(kinds[pick(std::size(kinds))]);

    std::vector<PortReference> ports;
    for (const auto& [id, track] : net.infra.tracks.entities) {
        for (PortID port : net.infra.catalogue.definitions.at(track.definition).ports) ports.push_back(at(id, port));
    }
    // Sorted before shuffling so that the result does not depend on the iteration order of the
    // track table. For one standard library a seed then gives the same layout each time.
    std::sort(ports.begin(), ports.end());
    std::shuffle(ports.begin(), ports.end(), rng);
    // Takes the shuffled ports two by two, so no port occurs in two connections; an odd one at the
    // end stays open. About one pair in eight is left unlinked, and about one in forty of the
    // others points to track 9,999, which is never placed.
    for (std::size_t i = 0; i + 1 < ports.size(); i += 2) {
        if (pick(8) == 0) continue;
        PortReference b = ports[i + 1];
        if (pick(40) == 0) b.track = 9'999;
        net.connect(ports[i], b);
    }
    // Needed already here, because the walks that lay out the blocks follow the links.
    rebuild_port_links(net.infra);

    const std::size_t block_count = 2 + pick(6);
    for (std::size_t i = 0; i < block_count; ++i) {
        PortReference entry = ports[pick(ports.size())];
        const PortReference from = entry;
        PortReference to = entry;
        const std::size_t walk = 1 + pick(4);
        // Walks over one to four tracks and keeps `to` at the port by which the latest one is
        // left. An open port, a missing track or an entry without a path ends the walk early. If
        // the first entry has no path, `from` and `to` stay the same port.
        for (std::size_t s = 0; s < walk; ++s) {
            const TrackInstance* track = net.infra.tracks.find(entry.track);
            if (track == nullptr) break;
            std::vector<PortID> exits;
            for (PathID pid : net.infra.catalogue.definitions.at(track->definition).paths) {
                const TrackPath& p = net.infra.catalogue.paths.at(pid);
                if (p.from_port == entry.port) exits.push_back(p.to_port);
                if (p.to_port == entry.port) exits.push_back(p.from_port);
            }
            if (exits.empty()) break;
            to = at(entry.track, exits[pick(exits.size())]);
            auto link = net.infra.network.port_links.find(to);
            if (link == net.infra.network.port_links.end()) break;
            if (s + 1 == walk) {
                // One time in three the block ends on the partner port, on the next track, instead
                // of on the track just crossed.
                if (pick(3) == 0) to = link->second;
                break;
            }
            entry = link->second;
        }
        net.block(fmt::format("B{}", i), from, to);
    }
}

TEST(ComputeRoutes, AgreesWithTheOnePairAtATimeSearchOnRandomLayouts) {
    std::size_t routes_seen = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        NetworkBuilder net;
        random_layout(net, rng);
        // A different first id for each seed also checks that numbering continues from the stored
        // counter.
        net.infra.network.next_route_id = seed;
        compute_routes(net.infra);
        const std::vector<Route> expected = reference_routes(net.infra, seed);
        // Fatal, so the run stops at the first seed that disagrees, and the trace names it.
        ASSERT_EQ(table(net.infra), expected);
        routes_seen += expected.size();
    }
    EXPECT_GT(routes_seen, 300u);  // the layouts are not all disconnected
}

}  // namespace
}  // namespace velmora
