/*
 * Checks the search for a way between two ports and the answers built on it: which tracks a block
 * covers, in which spans and direction it runs over them, and which block a track belongs to. The
 * last test covers the usable extent of a path and the factor from that extent to the measured
 * length. Networks are put together by hand, and their port links must be rebuilt before a search
 * can follow new connections. A block is given as two ports, and its track list may name a facing
 * track on which it has no span.
 */
#include <gtest/gtest.h>

#include <variant>

#include "fixtures/network_fixtures.hpp"
#include "network/blocks.hpp"
#include "network/connectivity.hpp"
#include "network/tracks.hpp"

namespace velmora {
namespace {

using namespace fixture;

// s0 - s1 - t2 (points facing s1); straight leg - s3 (dead end); diverging leg - s4 - s5 (dead end);
// s6 stands alone.
struct Siding {
    NetworkBuilder net;
    Siding() {
        // Track ids follow the order of placing, and the tests use them as plain numbers: 0 and 1
        // here, turnout 2, straight 3, chain 4 and 5, lone straight 6. Another order would give
        // the expectations below other tracks.
        net.chain(2);
        net.turnout();
        net.straight();
        net.chain(2);
        net.straight();
        net.connect(at(1, straight_b), at(2, turnout_common));
        net.connect(at(2, turnout_straight), at(3, straight_a));
        net.connect(at(2, turnout_diverging), at(4, straight_a));
        // The searches follow port links, which the rebuild makes from the connections above.
        rebuild_infrastructure(net.infra);
    }
};

using Steps = std::vector<PathStep>;
using Outcome = std::variant<Steps, std::string>;

// Puts steps and error into one variant, so that a single comparison covers both; an empty step
// list stays distinct from a failure.
Outcome outcome(const std::expected<Steps, std::string>& result) {
    if (result) return *result;
    return result.error();
}

// Knows the turnout only by its id in Siding, so it is of use with that network alone.
const TrackFilter no_turnouts = [](TrackID id) { return id != 2; };

TEST(FindPortPath, OnASiding) {
    struct Case {
        const char* name;
        PortReference from;
        PortReference to;
        bool only_plain_track;
        Outcome expected;
    };
    const PathStep s0{0, straight_path}, s1{1, straight_path}, s3{3, straight_path}, s4{4, straight_path},
        s5{5, straight_path}, t2_straight{2, turnout_straight_path}, t2_diverging{2, turnout_diverging_path};
    // The start port is where the first track is entered. The goal may be the exit port of the
    // last track or the port facing it: straight_b of s1 and turnout_common of t2 both give s0,
    // s1, while straight_a of s1 faces the exit of s0 and gives s0 alone. Steps carry no
    // direction, so s0 looks the same both ways. From s3 to s5 there is no way, because a leg
    // leads only to the points and the search does not turn back there.
    const std::vector<Case> cases = {
        {"one track", at(0, straight_a), at(0, straight_b), false, Steps{s0}},
        {"one track, reversed", at(0, straight_b), at(0, straight_a), false, Steps{s0}},
        {"one port twice", at(0, straight_a), at(0, straight_a), false,
         std::string("No path found within single track")},
        {"two legs of one turnout", at(2, turnout_straight), at(2, turnout_diverging), false,
         std::string("No path found within single track")},
        {"one turnout across its straight path", at(2, turnout_straight), at(2, turnout_common), false,
         Steps{t2_straight}},
        {"one track the filter rejects", at(2, turnout_common), at(2, turnout_straight), true,
         std::string("No path found (track disallowed by validator)")},
        {"points to straight leg", at(0, straight_a), at(3, straight_b), false, Steps{s0, s1, t2_straight, s3}},
        {"points to diverging leg", at(0, straight_a), at(5, straight_b), false,
         Steps{s0, s1, t2_diverging, s4, s5}},
        {"frog to points", at(3, straight_b), at(0, straight_a), false, Steps{s3, t2_straight, s1, s0}},
        {"frog to frog", at(3, straight_b), at(5, straight_b), false, std::string("No path found")},
        {"exit port of the last track", at(0, straight_a), at(1, straight_b), false, Steps{s0, s1}},
        {"port facing the exit", at(0, straight_a), at(2, turnout_common), false, Steps{s0, s1}},
        {"port facing the exit, one track", at(0, straight_a), at(1, straight_a), false, Steps{s0}},
        {"against a dead end", at(0, straight_a), at(6, straight_b), false, std::string("No path found")},
        {"wrong way out of the start", at(0, straight_b), at(3, straight_b), false, std::string("No path found")},
        {"filter rejects the turnout", at(0, straight_a), at(3, straight_b), true, std::string("No path found")},
        {"filter accepts plain track", at(0, straight_a), at(1, straight_b), true, Steps{s0, s1}},
        {"entry port the piece lacks", at(0, 999), at(1, straight_b), false, std::string("No path found")},
    };
    Siding siding;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TrackFilter filter = test.only_plain_track ? no_turnouts : TrackFilter{};
        EXPECT_EQ(outcome(find_port_path(siding.net.infra, test.from, test.to, filter)), test.expected);
    }
}

TEST(FindPortPath, StopsAtMissingTracksDefinitionsAndPaths) {
    struct Case {
        const char* name;
        DefinitionID next_definition;  // the piece placed after s0; none: a track id that does not exist
        bool drop_path;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"link to a track that does not exist", 0, false, "Track not found"},
        {"track without a catalogue piece", no_definition, false, "Definition not found"},
        {"piece listing an unknown path", straight_def, true, "Path not found"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NetworkBuilder net;
        const TrackID first = net.straight();
        // The target is linked to nothing. The expected errors therefore show that a broken piece
        // ends the search with its own message, not with the plain "No path found".
        const TrackID target = net.straight();
        TrackID next = 77;
        if (test.next_definition != 0) next = net.place(test.next_definition);
        net.connect(at(first, straight_b), at(next, straight_a));
        rebuild_infrastructure(net.infra);
        // The path goes only after the rebuild, so the links are made with a whole catalogue and
        // the piece still lists a path that is gone.
        if (test.drop_path) net.infra.catalogue.paths.erase(straight_path);
        // With the path erased the first straight is broken as well, so this row starts right at
        // the second one and needs no repeated check below.
        const auto from = test.drop_path ? at(next, straight_a) : at(first, straight_a);
        EXPECT_EQ(outcome(find_port_path(net.infra, from, at(target, straight_b))), Outcome(test.expected));
        // The same holds when the start track itself is the broken one.
        if (!test.drop_path) {
            EXPECT_EQ(outcome(find_port_path(net.infra, at(next, straight_a), at(target, straight_b))),
                      Outcome(test.expected));
        }
    }
}

TEST(FindPortPath, EqualLengthBranchesTakeThePieceFirstPath) {
    // A passing loop: both legs of t1 meet again at t2 over one straight each.
    NetworkBuilder net;
    const TrackID in = net.straight(), t1 = net.turnout(), main = net.straight(), side = net.straight(),
                  t2 = net.turnout(), out = net.straight();
    net.connect(at(in, straight_b), at(t1, turnout_common));
    net.connect(at(t1, turnout_diverging), at(side, straight_a));  // stored first, still not preferred
    net.connect(at(t1, turnout_straight), at(main, straight_a));
    net.connect(at(main, straight_b), at(t2, turnout_straight));
    net.connect(at(side, straight_b), at(t2, turnout_diverging));
    net.connect(at(t2, turnout_common), at(out, straight_a));
    rebuild_infrastructure(net.infra);
    // Both ways have five steps, so length cannot decide; the one over main wins because the
    // turnout's straight path comes first in the piece.
    EXPECT_EQ(outcome(find_port_path(net.infra, at(in, straight_a), at(out, straight_b))),
              Outcome(Steps{{in, straight_path},
                            {t1, turnout_straight_path},
                            {main, straight_path},
                            {t2, turnout_straight_path},
                            {out, straight_path}}));
}

TEST(FindPortPath, ALoopIsNotSearchedAgain) {
    NetworkBuilder net;
    // The ring has no end, so a search for the unlinked track finishes only if it does not expand
    // the same curves again.
    const auto ring = net.loop(6);
    const TrackID away = net.straight();
    rebuild_infrastructure(net.infra);
    EXPECT_EQ(outcome(find_port_path(net.infra, at(ring[0], curve_a), at(away, straight_b))),
              Outcome(std::string("No path found")));
    // All the way round to the start's own entry: the last curve's exit faces it.
    const auto round = find_port_path(net.infra, at(ring[0], curve_a), at(ring[5], curve_b));
    ASSERT_TRUE(round);
    EXPECT_EQ(round->size(), 6u);
}

TEST(FindPortPath, GivesUpWhenMoreThanTenThousandBranchesWait) {
    // The last level of a tree of turnouts puts 2^depth items in the queue at once.
    for (auto [depth, expected] : {std::pair{13, "No path found"}, std::pair{14, "Search space too large"}}) {
        SCOPED_TRACE(depth);
        NetworkBuilder net;
        const TrackID root = turnout_tree(net, depth);
        const TrackID away = net.straight();
        rebuild_infrastructure(net.infra);
        // With depth 13 the last level holds 8192 items, under the limit of 10,000, and the search
        // runs out of track; depth 14 brings 16,384 and is refused.
        EXPECT_EQ(outcome(find_port_path(net.infra, at(root, turnout_common), at(away, straight_b))),
                  Outcome(std::string(expected)));
    }
}

TEST(FindPortPath, TenThousandWaitingItemsAreStillAccepted) {
    // A piece with n legs fans out into n waiting items at its first expansion.
    for (auto [legs, expected] : {std::pair{10'000, "No path found"}, std::pair{10'001, "Search space too large"}}) {
        SCOPED_TRACE(legs);
        NetworkBuilder net;
        // Ports run from 1,000,000 to at most 1,010,001, paths start at 2,000,001 and the piece is
        // 3,000,000, so these id ranges do not meet.
        const PortID common = 1'000'000;
        std::vector<PortID> ports{common};
        std::vector<NetworkBuilder::PathEntry> paths;
        for (int i = 1; i <= legs; ++i) {
            ports.push_back(common + static_cast<PortID>(i));
            paths.push_back({2'000'000 + static_cast<PathID>(i), common, common + static_cast<PortID>(i), 100.0, {}});
        }
        net.define(3'000'000, "FAN", TrackType::Fixed, ports, paths);
        const TrackID fan = net.place(3'000'000);
        for (int i = 1; i <= legs; ++i) {
            // Each leg leads to a straight of its own, so the items waiting after the first
            // expansion number exactly the legs: 10,000 is still accepted, 10,001 is not.
            net.connect(at(fan, common + static_cast<PortID>(i)), at(net.straight(), straight_a));
        }
        const TrackID away = net.straight();
        rebuild_infrastructure(net.infra);
        EXPECT_EQ(outcome(find_port_path(net.infra, at(fan, common), at(away, straight_b))),
                  Outcome(std::string(expected)));
    }
}

using TrackList = std::variant<std::vector<TrackID>, std::string>;

TEST(BlockTracks, ListsEachTrackOnceAndRefusesTurnouts) {
    struct Case {
        const char* name;
        PortReference from;
        PortReference to;
        TrackList expected;
    };
    // Unlike find_port_path, the list names the facing track too: from s0 to turnout_common it
    // holds 0, 1 and 2, though the search gives steps for 0 and 1 only. The facing turnout is
    // allowed because no step runs over it; a block that crosses it gets an error with the
    // turnout's id instead of a list.
    const std::vector<Case> cases = {
        {"one straight", at(0, straight_a), at(0, straight_b), std::vector<TrackID>{0}},
        {"one straight, reversed", at(0, straight_b), at(0, straight_a), std::vector<TrackID>{0}},
        {"exit port form", at(0, straight_a), at(1, straight_b), std::vector<TrackID>{0, 1}},
        {"facing port form lists the facing track", at(0, straight_a), at(2, turnout_common),
         std::vector<TrackID>{0, 1, 2}},
        {"through a turnout", at(0, straight_a), at(3, straight_b), std::string("Block contains a turnout: TrackID(2)")},
        {"one port twice", at(0, straight_a), at(0, straight_a), std::string("No path found within single track")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Siding siding;
        const BlockID block = siding.net.block("B", test.from, test.to);
        const auto result = block_tracks(siding.net.infra, block);
        EXPECT_EQ(result ? TrackList(*result) : TrackList(result.error()), test.expected);
    }
    Siding siding;
    EXPECT_EQ(block_tracks(siding.net.infra, 5).error(), "Block not found");
}

// A rebuild finds every block's tracks with the pieces of the tracks gathered once; the lists
// are those block_tracks gives, with track ids side by side or far apart, and with a track whose
// piece is missing or a link to no track on the way.
TEST(AllBlockTracks, AreTheListsOfEachBlock) {
    for (const bool far_apart : {false, true}) {
        SCOPED_TRACE(far_apart);
        NetworkBuilder net;
        const std::vector<TrackID> run = net.chain(3);
        // The near id follows directly on 0, 1 and 2. The far one still fits into 32 unsigned
        // bits, but a table indexed by id up to there would be huge.
        const TrackID far = far_apart ? 4'000'000'000u : 3;
        // A copy of the last straight goes into the container under a chosen id, past the usual
        // placing, which gives out ids itself.
        TrackInstance moved = net.infra.tracks.entities.at(run[2]);
        moved.id = far;
        net.infra.tracks.entities.emplace(far, moved);
        const TrackID broken = net.place(no_definition);
        net.connect(at(run[2], straight_b), at(far, straight_a));
        net.connect(at(far, straight_b), at(broken, straight_a));
        net.connect(at(run[0], straight_a), at(77, straight_b));
        // Blocks get the ids 0 to 3 in this order, which the lookups at the end rely on.
        net.block("whole", at(run[0], straight_a), at(far, straight_b));
        net.block("over the broken piece", at(far, straight_a), at(broken, straight_b));
        // Entered at straight_b, this block runs backwards over run[1] and run[0] and then meets
        // the link to track 77.
        net.block("towards no track", at(run[1], straight_b), at(77, straight_a));
        net.block("one track", at(far, straight_b), at(far, straight_a));
        rebuild_port_links(net.infra);

        const BlockTrackLists lists = all_block_tracks(net.infra);
        ASSERT_EQ(lists.size(), net.infra.blocks.size());
        for (const auto& [block, tracks] : lists) {
            SCOPED_TRACE(net.infra.blocks.find(block)->name);
            const auto alone = block_tracks(net.infra, block);
            EXPECT_EQ(tracks ? TrackList(*tracks) : TrackList(tracks.error()),
                      alone ? TrackList(*alone) : TrackList(alone.error()));
        }
        EXPECT_EQ(find_block_tracks(lists, 0)->value(), (std::vector<TrackID>{run[0], run[1], run[2], far}));
        EXPECT_EQ(find_block_tracks(lists, 1)->error(), "Definition not found");
        EXPECT_EQ(find_block_tracks(lists, 2)->error(), "Track not found");
        // A block id not in the lists gives a null pointer, which keeps it apart from a known
        // block whose search failed.
        EXPECT_EQ(find_block_tracks(lists, 9), nullptr);
    }
}

TEST(BlockSpans, FollowTheBlockPathWithDirectionAndExtent) {
    Siding siding;
    auto& net = siding.net;
    TrackInstance& s1 = *net.infra.tracks.find(1);
    // The straight is 100 long; cut by 10 and 5 it runs from 10 to 95, which is 85. The real
    // length of 170 over these 85 gives the factor 2.0 in s1_fwd.
    s1.port_offsets = {{straight_a, 10.0}, {straight_b, 5.0}};
    s1.real_length = 170.0;

    const BlockID along = net.block("along", at(0, straight_a), at(1, straight_b));
    const BlockID against = net.block("against", at(1, straight_b), at(0, straight_a));
    const BlockID facing = net.block("facing", at(0, straight_a), at(2, turnout_common));
    const BlockID through = net.block("through", at(3, straight_b), at(0, straight_a));

    const BlockSpan s0_fwd{0, straight_path, 0.0, 100.0, true, 1.0}, s1_fwd{1, straight_path, 10.0, 95.0, true, 2.0};
    EXPECT_EQ(block_spans(net.infra, along), (std::vector<BlockSpan>{s0_fwd, s1_fwd}));
    BlockSpan s0_back = s0_fwd, s1_back = s1_fwd;
    // Run backwards, a span keeps its start below its end; only the flag and the order of the
    // spans change.
    s0_back.forward = s1_back.forward = false;
    EXPECT_EQ(block_spans(net.infra, against), (std::vector<BlockSpan>{s1_back, s0_back}));
    EXPECT_EQ(block_spans(net.infra, facing), (std::vector<BlockSpan>{s0_fwd, s1_fwd}));  // none on the turnout
    // A block through a turnout has no track list but still its spans.
    EXPECT_EQ(block_spans(net.infra, through),
              (std::vector<BlockSpan>{{3, straight_path, 0.0, 100.0, false, 1.0},
                                      {2, turnout_straight_path, 0.0, 100.0, false, 1.0},
                                      s1_back,
                                      s0_back}));

    // One port used twice has no way through, and the answer is then no value, not an empty list
    // of spans.
    const BlockID broken = net.block("broken", at(0, straight_a), at(0, straight_a));
    EXPECT_EQ(block_spans(net.infra, broken), std::nullopt);
    EXPECT_EQ(block_spans(net.infra, 99), std::nullopt);
}

TEST(BlockSpans, AMissingLinkEndsTheWalkWithThePartialSpans) {
    Siding siding;
    auto& infra = siding.net.infra;
    const Steps steps{{0, straight_path}, {1, straight_path}, {2, turnout_straight_path}};
    ASSERT_EQ(spans_along_steps(infra, at(0, straight_a), steps)->size(), 3u);
    // The link tells at which port the next track is entered. Without it the walk cannot go on to
    // the turnout, and it ends with the spans of the two tracks before.
    infra.network.port_links.erase(at(1, straight_b));
    EXPECT_EQ(spans_along_steps(infra, at(0, straight_a), steps),
              (std::vector<BlockSpan>{{0, straight_path, 0.0, 100.0, true, 1.0},
                                      {1, straight_path, 0.0, 100.0, true, 1.0}}));
    // A step on an unknown path gives nothing at all.
    EXPECT_EQ(spans_along_steps(infra, at(0, straight_a), Steps{{0, straight_path}, {1, 4711}}), std::nullopt);
}

TEST(DirectionInBlock, SignOfTheBlockAlongATrackPath) {
    Siding siding;
    auto& net = siding.net;
    const BlockID single = net.block("single", at(0, straight_a), at(0, straight_b));
    const BlockID reversed = net.block("reversed", at(0, straight_b), at(0, straight_a));
    const BlockID through = net.block("through", at(3, straight_b), at(0, straight_a));
    struct Case {
        BlockID block;
        TrackID track;
        PathID path;
        std::optional<double> expected;
    };
    // The sign compares the block's run with the path as the piece stores it. The block from s3 to
    // s0 enters s3 at straight_b, against a path running from straight_a to straight_b, hence
    // -1.0. A block through a turnout has a direction although it has no track list; a track or
    // path off its route gives no value.
    const std::vector<Case> cases = {
        {single, 0, straight_path, 1.0},
        {reversed, 0, straight_path, -1.0},
        {through, 3, straight_path, -1.0},
        {through, 2, turnout_straight_path, -1.0},
        {through, 2, turnout_diverging_path, std::nullopt},  // the block does not take that path
        {through, 5, straight_path, std::nullopt},
        {99, 0, straight_path, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.block << "/" << test.track << "/" << test.path);
        EXPECT_EQ(direction_in_block(net.infra, test.block, test.track, test.path), test.expected);
    }
}

TEST(BlockOfTrack, FirstBlockWhoseTrackListHoldsTheTrack) {
    Siding siding;
    auto& net = siding.net;
    const BlockID plain = net.block("plain", at(0, straight_a), at(1, straight_b));
    // This block runs over s3, but the turnout on the way denies it a track list, so a lookup of
    // s3 finds nothing.
    net.block("through a turnout", at(0, straight_a), at(3, straight_b));
    // The goal faces the exit of s4, so the block has a step over s4 alone, yet its list holds 4
    // and 5.
    const BlockID facing = net.block("facing", at(4, straight_a), at(5, straight_a));
    EXPECT_EQ(block_of_track(net.infra, 1), plain);
    EXPECT_EQ(block_of_track(net.infra, 3), std::nullopt);  // only in a block without a track list
    EXPECT_EQ(block_of_track(net.infra, 5), facing);        // the facing track is listed
    EXPECT_EQ(block_of_track(net.infra, 6), std::nullopt);
}

TEST(PathExtent, OffsetsFlexibleLengthAndRealLengthFactor) {
    struct Case {
        const char* name;
        DefinitionID definition;
        PathID path;
        std::unordered_map<PortID, double> offsets;
        std::optional<double> flexible_length;
        std::optional<double> real_length;
        std::optional<std::pair<double, double>> extent;
        double factor;
    };
    // Offsets are taken off at the ends, and the factor is the real length divided by what
    // remains. The flexible track replaces the piece's 100 by its own 250: less 10 at the start
    // that leaves 240, and 480 / 240 = 2.0. The diverging path is 104 long, so 208 gives 2.0 as
    // well. An extent from 50 to 50 would mean dividing by zero and keeps the factor 1.0, as do
    // real lengths of zero or below.
    const std::vector<Case> cases = {
        {"whole piece", straight_def, straight_path, {}, {}, {}, std::pair{0.0, 100.0}, 1.0},
        {"trimmed ends", straight_def, straight_path, {{straight_a, 10.0}, {straight_b, 5.0}}, {}, {},
         std::pair{10.0, 95.0}, 1.0},
        {"measured over the trimmed extent", straight_def, straight_path, {{straight_a, 10.0}, {straight_b, 5.0}}, {},
         170.0, std::pair{10.0, 95.0}, 2.0},
        {"zero real length", straight_def, straight_path, {}, {}, 0.0, std::pair{0.0, 100.0}, 1.0},
        {"negative real length", straight_def, straight_path, {}, {}, -50.0, std::pair{0.0, 100.0}, 1.0},
        {"empty extent", straight_def, straight_path, {{straight_a, 50.0}, {straight_b, 50.0}}, {}, 170.0,
         std::pair{50.0, 50.0}, 1.0},
        {"flexible track uses its own length", straight_def, straight_path, {{straight_a, 10.0}}, 250.0, 480.0,
         std::pair{10.0, 250.0}, 2.0},
        {"each turnout path has its own factor", turnout_def, turnout_diverging_path, {}, {}, 208.0,
         std::pair{0.0, 104.0}, 2.0},
        {"a path of another piece still has a length", straight_def, turnout_straight_path, {}, {}, {},
         std::pair{0.0, 100.0}, 1.0},
        {"unknown path", straight_def, 4711, {}, {}, 200.0, std::nullopt, 1.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        NetworkBuilder net;
        const TrackID track = net.place(test.definition);
        TrackInstance& placed = *net.infra.tracks.find(track);
        placed.port_offsets = test.offsets;
        if (test.flexible_length) placed.flexible_data = FlexibleData{{}, *test.flexible_length};
        placed.real_length = test.real_length;
        EXPECT_EQ(path_extent(net.infra, track, test.path), test.extent);
        EXPECT_EQ(real_length_factor(net.infra, track, test.path), test.factor);
    }
    NetworkBuilder net;
    EXPECT_EQ(path_extent(net.infra, 3, straight_path), std::nullopt);
    // Without a track there is no extent, but the factor is still the neutral 1.0, so it alone
    // cannot tell a missing track from an unmeasured one.
    EXPECT_EQ(real_length_factor(net.infra, 3, straight_path), 1.0);
}

}  // namespace
}  // namespace velmora
