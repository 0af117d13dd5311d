/*
 * Runs the ramp functions on small track layouts and compares segments, altitudes and error texts
 * exactly. Each test places pieces, gets ids counted from 0 in order of placing, joins ports with
 * connect and then calls links() before a layout with joints is used. order_ramp_chain turns an
 * unordered selection into directed segments, and apply_ramp takes those segments and writes an
 * altitude to each port. plan_ramp reads the same layout without a chain being built first, and
 * its result is turned into text.
 */
#include <gtest/gtest.h>

#include "design/layout_fixture.hpp"
#include "design/ramps.hpp"

namespace velmora {
namespace {

using namespace fixture;

std::vector<TrackID> chain_tracks(const std::vector<RampSegment>& chain) {
    std::vector<TrackID> ids;
    for (const RampSegment& s : chain) ids.push_back(s.track);
    return ids;
}

TEST(OrderRampChain, OrdersJoinedTracksFromTheEndWithTheSmallerId) {
    Layout layout;
    const auto ids = layout.chain(3);  // 0 - 1 - 2
    layout.links();
    // Neither selection is in track order, and the second names track 2 twice. Both must give
    // three segments, so a repeated id counts once.
    for (const auto& selection : {std::vector<TrackID>{2, 0, 1}, std::vector<TrackID>{1, 2, 0, 2}}) {
        auto chain = order_ramp_chain(layout.infra, selection);
        ASSERT_TRUE(chain) << chain.error();
        ASSERT_EQ(chain_tracks(*chain), ids);
        // A segment holds the path, the port it is entered by, the port it is left by, the length
        // and the track. Comparing it whole also proves the direction of travel.
        EXPECT_EQ(chain->front(), (RampSegment{straight_path, straight_a, straight_b, 100.0, ids[0]}));
        EXPECT_EQ(chain->back(), (RampSegment{straight_path, straight_a, straight_b, 100.0, ids[2]}));
    }
}

TEST(OrderRampChain, StartsAtTheSmallerEndWhateverTheDirectionOfThePieces) {
    Layout layout;
    const TrackID low = layout.straight();
    const TrackID high = layout.straight();
    // With b joined to b, the free ends are port a of both tracks. The walk starts at low, runs a
    // to b, enters high at b and leaves it at a, so the second segment has its ports swapped.
    layout.connect(at(high, straight_b), at(low, straight_b));  // nose to nose
    layout.links();
    // The larger id comes first here, so the start must be chosen by comparing ids and not by the
    // order of the selection.
    auto chain = order_ramp_chain(layout.infra, {high, low});
    ASSERT_TRUE(chain);
    EXPECT_EQ(*chain, (std::vector<RampSegment>{{straight_path, straight_a, straight_b, 100.0, low},
                                                {straight_path, straight_b, straight_a, 100.0, high}}));
}

TEST(OrderRampChain, SingleTrackRunsAlongItsActivePath) {
    Layout layout;
    const TrackID sw = layout.place(turnout_def, turnout_diverging_path);
    // The straight has no path 999. A lone track has no joints to tell which path is meant, so its
    // active path is looked up and this one fails.
    const TrackID lost = layout.place(straight_def, 999);
    auto chain = order_ramp_chain(layout.infra, {sw});
    ASSERT_TRUE(chain);
    EXPECT_EQ(*chain, (std::vector<RampSegment>{{turnout_diverging_path, turnout_common, turnout_diverging, 104.0, sw}}));
    EXPECT_EQ(order_ramp_chain(layout.infra, {lost}), std::unexpected("Path not found"));
}

TEST(OrderRampChain, SelectionsThatAreNoChain) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the builders capture nothing. They only place
        // and connect pieces, and the loop below calls links() after each of them.
        std::vector<TrackID> (*build)(Layout&);
        std::string error;
    };
    const Case cases[] = {
        {"empty", [](Layout&) { return std::vector<TrackID>{}; }, "ramp.error.empty"},
        {"unknown track",
         [](Layout& l) {
             l.straight();
             // Track 0 exists and 42 does not, so the message has to name the id that is missing
             // and not simply the first one.
             return std::vector<TrackID>{0, 42};
         },
         "Track not found: 42"},
        {"two separate tracks",
         [](Layout& l) {
             return std::vector<TrackID>{l.straight(), l.straight()};
         },
         "ramp.error.not_a_chain"},
        {"closed loop", [](Layout& l) { return l.loop(4); }, "ramp.error.not_a_chain"},
        {"turnout with three selected neighbours",
         [](Layout& l) {
             const TrackID sw = l.turnout();
             std::vector<TrackID> ids{sw};
             // Each leg gets a selected neighbour, which gives the turnout three joints inside the
             // selection. A piece within a chain can have two at most.
             for (PortID leg : {turnout_common, turnout_straight, turnout_diverging}) {
                 ids.push_back(l.straight());
                 l.connect(at(sw, leg), at(ids.back(), straight_a));
             }
             return ids;
         },
         "ramp.error.not_a_chain"},
        {"chain plus a separate loop",
         [](Layout& l) {
             // The two chained tracks would be a valid ramp alone. A walk from their free end
             // meets only 2 of the 5 selected tracks, because a loop has no end to start from, so
             // the tracks left over must cause the refusal.
             auto ids = l.chain(2);
             for (TrackID t : l.loop(3)) ids.push_back(t);
             return ids;
         },
         "ramp.error.not_a_chain"},
        {"turnout entered on one leg and left by the other",
         [](Layout& l) {
             const TrackID a = l.straight();
             const TrackID sw = l.turnout();
             const TrackID b = l.straight();
             // Each track has at most two neighbours here, so counting joints finds nothing wrong.
             // It fails because both paths of the turnout start at the common end and none runs
             // from one leg to the other.
             l.connect(at(a, straight_b), at(sw, turnout_straight));
             l.connect(at(sw, turnout_diverging), at(b, straight_a));
             return std::vector<TrackID>{a, sw, b};
         },
         "ramp.error.not_a_chain"},
    };
    for (const Case& c : cases) {
        Layout layout;
        const auto selection = c.build(layout);
        layout.links();
        auto chain = order_ramp_chain(layout.infra, selection);
        // This must be an ASSERT, since reading error() from a result that holds a value is
        // undefined.
        ASSERT_FALSE(chain) << c.name;
        EXPECT_EQ(chain.error(), c.error) << c.name;
    }
}

TEST(OrderRampChain, ThroughATurnoutAlongTheLegsThatAreSelected) {
    Layout layout;
    const TrackID a = layout.straight();
    const TrackID sw = layout.turnout();  // its active path is the straight one
    const TrackID b = layout.straight();
    layout.connect(at(a, straight_b), at(sw, turnout_common));
    layout.connect(at(sw, turnout_diverging), at(b, straight_a));
    layout.links();
    auto chain = order_ramp_chain(layout.infra, {a, sw, b});
    ASSERT_TRUE(chain);
    // The selected joints outrank the active path: the segment takes the diverging path and its
    // 104 mm, although the turnout is set to straight.
    EXPECT_EQ((*chain)[1], (RampSegment{turnout_diverging_path, turnout_common, turnout_diverging, 104.0, sw}));
}

TEST(ApplyRamp, SpreadsByDistanceAndJointsShareTheirAltitude) {
    Layout layout;
    const TrackID a = layout.straight();
    const TrackID b = layout.long_straight();
    const TrackID c = layout.straight();
    layout.connect(at(a, straight_b), at(b, long_a));
    layout.connect(at(b, long_b), at(c, straight_a));
    layout.links();
    auto chain = order_ramp_chain(layout.infra, {a, b, c});
    ASSERT_TRUE(chain);
    // The length is 100 + 200 + 100 = 400, so 40 of rise gives 0.1 per mm. The joints lie at 100
    // and 300 mm and get 10 and 30. Sharing the rise equally among three tracks would give 13.3
    // and 26.7 instead.
    EXPECT_EQ(apply_ramp(layout.infra, *chain, 0.0, 40.0), 400.0);
    EXPECT_FALSE(layout.stored(a, straight_a));  // 0 is no entry
    EXPECT_EQ(layout.get(a, straight_b), 10.0);
    // Altitudes are kept per track and port, so a joint has two entries. Both sides are read to
    // show that neither was left behind.
    EXPECT_EQ(layout.get(b, long_a), 10.0);
    EXPECT_EQ(layout.get(b, long_b), 30.0);
    EXPECT_EQ(layout.get(c, straight_a), 30.0);
    EXPECT_EQ(layout.get(c, straight_b), 40.0);
}

TEST(ApplyRamp, OneTrackAndAChainWithoutLength) {
    Layout layout;
    const TrackID t = layout.straight();
    auto single = order_ramp_chain(layout.infra, {t});
    ASSERT_TRUE(single);
    // The whole rise falls on the one segment. Neither connect nor links() is needed for a track
    // without joints.
    apply_ramp(layout.infra, *single, 0.0, 40.0);
    EXPECT_FALSE(layout.stored(t, straight_a));
    EXPECT_EQ(layout.get(t, straight_b), 40.0);

    const TrackID p = layout.point_piece();
    const TrackID q = layout.point_piece();
    // Both pieces have no length, so the chain measures 0 and there is no distance to divide the
    // rise by. All four ports then take the start altitude of 12, and the end altitude of 99 is
    // not used.
    layout.connect(at(p, point_b), at(q, point_a));
    layout.links();
    auto flat = order_ramp_chain(layout.infra, {p, q});
    ASSERT_TRUE(flat);
    EXPECT_EQ(apply_ramp(layout.infra, *flat, 12.0, 99.0), 0.0);
    for (TrackID id : {p, q}) {
        EXPECT_EQ(layout.get(id, point_a), 12.0);
        EXPECT_EQ(layout.get(id, point_b), 12.0);
    }
}

TEST(ApplyRamp, ThirdPortOfAPieceInsideTheRamp) {
    // Straight - piece - straight, 100 mm each, from 0 to 300: the slope is 1 mm per mm.
    struct Case {
        const char* name;
        DefinitionID piece;
        PathID path;
        PortID in, out, third;
        // The altitude can lie outside those of the two ports on the ramp: 100 + 104 = 204 is
        // above the exit, and 200 - 104 = 96 is below the entry. The crossing takes (100 + 200) /
        // 2 = 150.
        double expected;
    };
    const Case cases[] = {
        // Entered at the common end: the diverging leg is 104 mm on from the entry at 100.
        {"from the entry", turnout_def, turnout_straight_path, turnout_common, turnout_straight, turnout_diverging,
         204.0},
        // Left by the common end: the diverging leg is 104 mm back from the exit at 200.
        {"back from the exit", turnout_def, turnout_straight_path, turnout_straight, turnout_common,
         turnout_diverging, 96.0},
        // Crossed north to south: east joins neither, so it takes the middle of the piece.
        {"middle", crossing_def, crossing_ns_path, crossing_n, crossing_s, crossing_e, 150.0},
    };
    for (const Case& c : cases) {
        Layout layout;
        const TrackID a = layout.straight();
        const TrackID piece = layout.place(c.piece, c.path);
        const TrackID b = layout.straight();
        // The first straight ends at 100 mm and the piece at 200 mm whichever way it is crossed,
        // so the altitudes at in and out are the same for all cases.
        layout.connect(at(a, straight_b), at(piece, c.in));
        layout.connect(at(piece, c.out), at(b, straight_a));
        layout.links();
        auto chain = order_ramp_chain(layout.infra, {a, piece, b});
        ASSERT_TRUE(chain) << c.name;
        apply_ramp(layout.infra, *chain, 0.0, 300.0);
        EXPECT_EQ(layout.get(piece, c.in), 100.0) << c.name;
        EXPECT_EQ(layout.get(piece, c.out), 200.0) << c.name;
        EXPECT_EQ(layout.get(piece, c.third), c.expected) << c.name;
    }
}

TEST(PlanRamp, ReportsWhatTheFreeEndsJoinAndWritesItsReply) {
    Layout layout;
    const TrackID outside = layout.straight();
    const auto ids = layout.chain(2);  // 1 - 2
    // This track is joined to the start of the chain but is not selected, so it must not appear
    // among the planned tracks or in the length of 200.
    layout.connect(at(outside, straight_b), at(ids[0], straight_a));
    layout.links();
    // The start altitude is set on the neighbour's side of the joint, and the plan must find it
    // there. The far end of the chain joins nothing, so its altitude is set on its own port.
    layout.set(outside, straight_b, 25.0);
    layout.set(ids[1], straight_b, 7.5);
    auto plan = plan_ramp(layout.infra, ids);
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (RampPlan{{1, 2}, {1, straight_a}, {2, straight_b}, 25.0, 7.5, 200.0}));
    // The text is compared byte for byte, so the order of the members and the ".0" on whole
    // altitudes are part of the format. The ports appear as their numbers.
    EXPECT_EQ(ramp_plan_text(*plan),
              R"({"start":{"track":1,"port":101},"end":{"track":2,"port":102},"start_altitude":25.0,)"
              R"("end_altitude":7.5,"length":200.0,"tracks":[1,2]})");
    // The serializer takes the result of plan_ramp as it is, so an error passes through it
    // unchanged instead of becoming text.
    EXPECT_EQ(ramp_plan_serialize(plan_ramp(layout.infra, {})), std::unexpected("ramp.error.empty"));
}

}  // namespace
}  // namespace velmora
