/*
 * Checks how spans_between turns two positions into the ordered stretches of track between them,
 * or into nullopt when no walk joins them. The tests build small networks, call
 * rebuild_infrastructure once the joints and offsets are in place, and then query. A stretch whose
 * first abscissa is the larger one is run from b towards a. Chains leave a single walk to find,
 * while rings offer two and so test the choice between them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "network/spans_between.hpp"

namespace velmora {
namespace {

using namespace fixture;

using Segments = std::vector<TrackSegment>;

// Neither the track id nor the abscissa is checked, which lets a test ask for a track that does
// not exist, such as 99.
NetworkPosition on_straight(TrackID track, double abscissa) { return {track, straight_path, abscissa}; }

// n straights of 100 mm joined b to a in a ring.
std::vector<TrackID> ring(NetworkBuilder& net, int n) {
    // The chain leaves port a of its first straight and port b of its last one free; joining these
    // two gives a second way round between any two tracks.
    auto ids = net.chain(n);
    net.connect(at(ids.back(), straight_b), at(ids.front(), straight_a));
    return ids;
}

TEST(SpansBetween, OnOneTrack) {
    NetworkBuilder net;
    // The chain goes in first because the positions below use its ids 0 and 1 as literals.
    net.chain(2);
    const TrackID turnout = net.turnout();
    rebuild_infrastructure(net.infra);

    EXPECT_EQ(spans_between(net.infra, on_straight(0, 20), on_straight(0, 70)),
              (Segments{{0, straight_path, 20, 70}}));
    EXPECT_EQ(spans_between(net.infra, on_straight(0, 70), on_straight(0, 20)),
              (Segments{{0, straight_path, 70, 20}}));
    // Sharing the track is not enough: the two positions must also name the same path.
    EXPECT_EQ(spans_between(net.infra, on_straight(0, 20), NetworkPosition{0, curve_path, 70}), std::nullopt);
    // A position on a turnout is refused, whatever the other one is.
    const NetworkPosition on_turnout{turnout, turnout_straight_path, 10};
    EXPECT_EQ(spans_between(net.infra, on_turnout, NetworkPosition{turnout, turnout_straight_path, 50}), std::nullopt);
    EXPECT_EQ(spans_between(net.infra, on_straight(0, 20), on_turnout), std::nullopt);
    EXPECT_EQ(spans_between(net.infra, on_turnout, on_straight(1, 20)), std::nullopt);
    // Unknown track.
    EXPECT_EQ(spans_between(net.infra, on_straight(0, 20), on_straight(99, 20)), std::nullopt);
}

TEST(SpansBetween, AlongAChainInEitherDirection) {
    NetworkBuilder net;
    net.chain(3);
    rebuild_infrastructure(net.infra);

    EXPECT_EQ(spans_between(net.infra, on_straight(0, 30), on_straight(2, 40)),
              (Segments{{0, straight_path, 30, 100}, {1, straight_path, 0, 100}, {2, straight_path, 0, 40}}));
    // The mirror image of the walk above: the tracks come in reverse order and each pair of
    // abscissas is swapped, 210 mm either way.
    EXPECT_EQ(spans_between(net.infra, on_straight(2, 40), on_straight(0, 30)),
              (Segments{{2, straight_path, 40, 0}, {1, straight_path, 100, 0}, {0, straight_path, 100, 30}}));
    // The target on the right track but another path fails.
    EXPECT_EQ(spans_between(net.infra, on_straight(0, 30), NetworkPosition{2, curve_path, 40}), std::nullopt);
}

TEST(SpansBetween, UsesTheUsableExtentOfEachPath) {
    NetworkBuilder net;
    net.chain(3);
    // The offset at a moves the start of the usable extent from 0 to 10, the one at b moves its
    // end from 100 to 95. The walk therefore covers 85 mm of track 1.
    net.infra.tracks.find(1)->port_offsets = {{straight_a, 10.0}, {straight_b, 5.0}};
    rebuild_infrastructure(net.infra);
    EXPECT_EQ(spans_between(net.infra, on_straight(0, 30), on_straight(2, 40)),
              (Segments{{0, straight_path, 30, 100}, {1, straight_path, 10, 95}, {2, straight_path, 0, 40}}));
}

TEST(SpansBetween, NeverPassesAMultiPathPiece) {
    // s0 - turnout (straight leg) - s2
    NetworkBuilder net;
    net.straight();
    const TrackID turnout = net.turnout();
    const TrackID s2 = net.straight();
    net.connect(at(0, straight_b), at(turnout, turnout_common));
    net.connect(at(turnout, turnout_straight), at(s2, straight_a));
    rebuild_infrastructure(net.infra);
    // The straights are joined through the turnout's straight leg, yet the walk ends at the
    // turnout because that piece has more than one path.
    EXPECT_EQ(spans_between(net.infra, on_straight(0, 10), on_straight(s2, 10)), std::nullopt);
}

TEST(SpansBetween, OnACircleTakesTheShorterWalkUnlessTheAllowedTracksSayOtherwise) {
    NetworkBuilder net;
    const auto ids = ring(net, 6);
    rebuild_infrastructure(net.infra);
    // From the middle of the first track to the middle of the third: 50 + 100 + 50 = 200 mm
    // forwards, 50 + 3 x 100 + 50 = 400 mm backwards.
    const NetworkPosition from = on_straight(ids[0], 50), to = on_straight(ids[2], 50);
    const Segments forwards{{ids[0], straight_path, 50, 100}, {ids[1], straight_path, 0, 100}, {ids[2], straight_path, 0, 50}};
    const Segments backwards{{ids[0], straight_path, 50, 0},
                             {ids[5], straight_path, 100, 0},
                             {ids[4], straight_path, 100, 0},
                             {ids[3], straight_path, 100, 0},
                             {ids[2], straight_path, 100, 50}};

    EXPECT_EQ(spans_between(net.infra, from, to), forwards);
    // Leaves out ids[1], which the forward walk needs, so the 400 mm walk is the only one that
    // stays within the list.
    const std::vector<TrackID> backwards_block{ids[0], ids[5], ids[4], ids[3], ids[2]};
    EXPECT_EQ(spans_between(net.infra, from, to, backwards_block), backwards);
    const std::vector<TrackID> both{ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]};
    // Both walks qualify: the first in direction order (leaving through the path's from port).
    EXPECT_EQ(spans_between(net.infra, from, to, both), backwards);
    // Neither qualifies: the shorter one.
    const std::vector<TrackID> neither{ids[0], ids[2]};
    // A list that fits no walk does not lead to nullopt; the choice falls back to length, 200 mm
    // against 400 mm.
    EXPECT_EQ(spans_between(net.infra, from, to, neither), forwards);
}

TEST(SpansBetween, AWalkBackToAVisitedTrackFails) {
    NetworkBuilder net;
    const auto ids = ring(net, 4);
    const TrackID apart = net.straight();
    rebuild_infrastructure(net.infra);
    // The target is joined to nothing, so a walk round the ring can only come back to ids[0].
    // Stopping there is what keeps the search finite.
    EXPECT_EQ(spans_between(net.infra, on_straight(ids[0], 50), on_straight(apart, 50)), std::nullopt);
}

TEST(SpansBetween, EqualTotalsPreferAWalkWithoutEmptyEnds) {
    // Ring of four: leaving t0 from abscissa 0 through its from port begins with an empty
    // stretch; the other way round runs over t1, whose usable length is set by its offset.
    struct Case {
        const char* name;
        double t1_from_offset;  // usable length of t1 is 100 - offset
        bool expect_second;
    };
    // The first walk covers 0 + 100 + 50 = 150 mm, the second 100 + (100 - offset) + 50. The
    // second is thus longer by 0, 0.5e-6 and 2e-6 mm in turn, and the first two differences still
    // count as equal.
    const std::vector<Case> cases = {
        {"exactly equal totals", 100.0, true},
        {"within the tolerance, second longer", 100.0 - 0.5e-6, true},
        {"beyond the tolerance, second longer", 100.0 - 2e-6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkBuilder net;
        const auto ids = ring(net, 4);
        net.infra.tracks.find(ids[1])->port_offsets = {{straight_a, c.t1_from_offset}};
        rebuild_infrastructure(net.infra);
        const auto result = spans_between(net.infra, on_straight(ids[0], 0), on_straight(ids[2], 50));
        ASSERT_TRUE(result.has_value());
        // Empty stretches stay in the result, so both walks have three entries and the middle one
        // tells them apart.
        ASSERT_EQ(result->size(), 3u);
        // The second walk leaves t0 through its to port, towards t1.
        EXPECT_EQ((*result)[1].track_id, c.expect_second ? ids[1] : ids[3]);
    }
}

TEST(SpansBetween, EqualTotalsWithEmptyEndsOnBothKeepTheFirst) {
    NetworkBuilder net;
    const auto ids = ring(net, 4);
    rebuild_infrastructure(net.infra);
    // Both ways cover 200 mm; each has one empty end stretch.
    const auto result = spans_between(net.infra, on_straight(ids[0], 0), on_straight(ids[2], 0));
    // Leaving through port a gives 0 + 100 + 100, the other way 100 + 100 + 0. With an empty end
    // on each side nothing separates them, and direction order decides.
    EXPECT_EQ(result, (Segments{{ids[0], straight_path, 0, 0},
                                {ids[3], straight_path, 100, 0},
                                {ids[2], straight_path, 100, 0}}));
}

TEST(SpansBetween, OneDeadEndLeavesTheOtherWalk) {
    NetworkBuilder net;
    net.chain(4);
    rebuild_infrastructure(net.infra);
    // Towards b the walk runs into the open end of track 3. That failure ends only its own
    // direction.
    EXPECT_EQ(spans_between(net.infra, on_straight(2, 50), on_straight(0, 50)),
              (Segments{{2, straight_path, 50, 0}, {1, straight_path, 100, 0}, {0, straight_path, 100, 50}}));
}

}  // namespace
}  // namespace velmora
