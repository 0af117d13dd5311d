/*
 * Checks how connections and block boundaries that name a port their piece lacks are reported, and
 * which port is suggested instead. Layouts are built by hand in a NetworkBuilder, often around one
 * odd piece, and validate_connectivity is run on them. Its findings are read from the returned
 * list, the list stored in the network and the lists caught by a recorder. The last two tests need
 * no layout: they pin down the JSON text of issues and the replacement rule of the remap table.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"

namespace velmora {
namespace {

using namespace fixture;

constexpr DefinitionID odd_def = 900;

// A track on a piece that has only the given ports.
TrackID odd_track(NetworkBuilder& net, std::vector<PortID> ports) {
    // Callers place this piece before anything else, so it becomes track 0, the number written in
    // the expected messages.
    net.define(odd_def, "ODD", TrackType::Fixed, ports, {});
    return net.place(odd_def);
}

// Orders a copy by connection, track and port, so that an expectation does not depend on the order
// in which issues are reported. Suggestion and message are not part of the key.
std::vector<ConnectivityIssue> sorted(std::vector<ConnectivityIssue> issues) {
    std::sort(issues.begin(), issues.end(), [](const ConnectivityIssue& x, const ConnectivityIssue& y) {
        return std::tie(x.id, x.track_id, x.port_id) < std::tie(y.id, y.track_id, y.port_id);
    });
    return issues;
}

TEST(ValidateConnectivity, ASoundLayoutStoresAndPublishesAnEmptyList) {
    NetworkBuilder net;
    net.chain(3);
    net.block("B", at(0, straight_a), at(2, straight_b));
    net.infra.network.connectivity_issues.push_back({});  // from an earlier run
    auto rec = record(net.infra);
    EXPECT_TRUE(validate_connectivity(net.infra).empty());
    EXPECT_TRUE(net.infra.network.connectivity_issues.empty());
    ASSERT_EQ(rec->issues.size(), 1u);
    EXPECT_TRUE(rec->issues[0].empty());
}

// Missing and free ports are paired in ascending order: 3 gets 9 and 7 gets 12. The piece lists 12
// before 9 and the connection to 7 is made first, so neither order of entry may decide. The odd
// track is once end a and once end b.
TEST(ValidateConnectivity, SmallestMissingPortIsSuggestedTheSmallestFreePort) {
    NetworkBuilder net;
    const TrackID odd = odd_track(net, {12, 9});
    const TrackID s1 = net.straight(), s2 = net.straight();
    const ConnectionID c7 = net.connect(at(odd, 7), at(s1, straight_a));
    const ConnectionID c3 = net.connect(at(s2, straight_a), at(odd, 3));
    auto rec = record(net.infra);
    const auto issues = validate_connectivity(net.infra);
    EXPECT_EQ(sorted(issues),
              (std::vector<ConnectivityIssue>{
                  {c7, odd, 7, 12, "Connection: Port 7 not found on track 0 (reference ODD)"},
                  {c3, odd, 3, 9, "Connection: Port 3 not found on track 0 (reference ODD)"},
              }));
    EXPECT_EQ(net.infra.network.connectivity_issues, issues);
    ASSERT_EQ(rec->issues.size(), 1u);
    EXPECT_EQ(rec->issues[0], issues);
}

// Ports 5 and 6 are missing and one port is free. The smaller one gets it, so 5 is paired with 8
// and 6 goes without, although 6 was connected first.
TEST(ValidateConnectivity, MissingPortsBeyondTheFreeOnesGetNoSuggestion) {
    NetworkBuilder net;
    const TrackID odd = odd_track(net, {1, 8});
    const auto chain = net.chain(3);
    net.connect(at(odd, 1), at(chain[0], straight_a));  // port 1 is used, so 8 is the only free port
    const ConnectionID c6 = net.connect(at(odd, 6), at(chain[1], straight_a));
    const ConnectionID c5 = net.connect(at(odd, 5), at(chain[2], straight_b));
    EXPECT_EQ(sorted(validate_connectivity(net.infra)),
              (std::vector<ConnectivityIssue>{
                  {c6, odd, 6, std::nullopt, "Connection: Port 6 not found on track 0 (reference ODD)"},
                  {c5, odd, 5, 8, "Connection: Port 5 not found on track 0 (reference ODD)"},
              }));
    // The suggestion never lands on a port a reference of the track already uses.
    const auto remaps = suggest_port_remaps(net.infra);
    // Fatal on failure, since at() throws for a track without remaps. Port 6 found no partner and
    // so has no entry.
    ASSERT_TRUE(remaps.contains(odd));
    EXPECT_EQ(remaps.at(odd), (PortRemap{{5, 8}}));
}

// The block's `to` uses port 1, which leaves 8 free; if block boundaries did not count as uses, 5
// would be paired with 1. Port 5 is named by both the connection and the block and gets the same
// suggestion each time.
TEST(ValidateConnectivity, BlockBoundariesAndRepeatedReferences) {
    NetworkBuilder net;
    const TrackID odd = odd_track(net, {1, 8});
    const TrackID s = net.straight();
    const ConnectionID both = net.connect(at(odd, 5), at(s, 55));  // both ends fail
    net.block("Main", at(odd, 5), at(odd, 1));
    const auto issues = validate_connectivity(net.infra);
    ASSERT_EQ(issues.size(), 3u);
    // Connections come first, end a before end b, then the blocks.
    EXPECT_EQ(issues[0], (ConnectivityIssue{both, odd, 5, 8, "Connection: Port 5 not found on track 0 (reference ODD)"}));
    EXPECT_EQ(issues[1], (ConnectivityIssue{both, s, 55, straight_a,
                                            "Connection: Port 55 not found on track 1 (reference S100)"}));
    // A block issue has no connection to name, so its id holds the largest 32-bit value.
    EXPECT_EQ(issues[2], (ConnectivityIssue{4294967295u, odd, 5, 8,
                                            "Block 'Main' boundary: Port 5 not found on track 0 (reference ODD)"}));
}

TEST(ValidateConnectivity, TracksThatCannotBeCheckedGiveNoIssue) {
    NetworkBuilder net;
    const TrackID s = net.straight();
    const TrackID bare = net.place(no_definition);
    const TrackID unknown_piece = net.place(4711);
    net.connect(at(s, straight_a), at(99, 3));              // no such track
    net.connect(at(s, straight_b), at(bare, 3));            // no catalogue piece
    net.connect(at(unknown_piece, 1), at(unknown_piece, 2));  // a piece the catalogue lacks
    net.block("Ghost", at(99, 1), at(bare, 2));
    EXPECT_TRUE(validate_connectivity(net.infra).empty());
}

TEST(ValidateConnectivity, ARepeatedRunGivesTheSameIssuesAndReplacesTheList) {
    NetworkBuilder net;
    const TrackID odd = odd_track(net, {12, 9});
    const auto chain = net.chain(2);
    net.connect(at(odd, 7), at(chain[0], straight_a));
    net.connect(at(odd, 3), at(chain[1], straight_b));
    auto rec = record(net.infra);
    const auto first = validate_connectivity(net.infra);
    const auto second = validate_connectivity(net.infra);
    EXPECT_EQ(sorted(first), sorted(second));
    // Two issues, not four: the second run replaced the list of the first. The 2 on the next line
    // counts something else, the runs, with one publication each.
    EXPECT_EQ(net.infra.network.connectivity_issues.size(), 2u);
    EXPECT_EQ(rec->issues.size(), 2u);
}

TEST(ConnectivityIssueJson, MembersInTheirOrderAndNullSuggestion) {
    const std::vector<ConnectivityIssue> issues = {
        {3, 1, 7, 12, "Connection: Port 7 not found on track 1 (reference ODD)"},
        {4294967295u, 2, 9007199254740990ull, std::nullopt, "Block 'A' boundary: ..."},
    };
    const std::string list = connectivity_issues_json(issues);
    EXPECT_EQ(list,
              R"j([{"id":3,"track_id":1,"port_id":7,"suggested_port_id":12,)j"
              R"j("message":"Connection: Port 7 not found on track 1 (reference ODD)"},)j"
              R"j({"id":4294967295,"track_id":2,"port_id":9007199254740990,"suggested_port_id":null,)j"
              R"j("message":"Block 'A' boundary: ..."}])j");
    EXPECT_EQ(connectivity_issues_json({}), "[]");

    using Result = std::expected<std::vector<ConnectivityIssue>, std::string>;
    EXPECT_EQ(write_json_list(Result(issues)).value(), list);
    EXPECT_EQ(write_json_list(Result(std::unexpected("Project not loaded"))).error(), "Project not loaded");
}

// The second insert replaces the whole remap instead of merging into it, so port 7 is gone
// afterwards.
TEST(InsertPortRemap, ReplacesAndReturnsTheEarlierRemap) {
    PortRemapTable table;
    EXPECT_EQ(insert_port_remap(table, 4, {{7, 12}}), std::nullopt);
    EXPECT_EQ(insert_port_remap(table, 4, {{3, 9}}), (PortRemap{{7, 12}}));
    EXPECT_EQ(table.at(4), (PortRemap{{3, 9}}));
}

}  // namespace
}  // namespace velmora
