/*
 * Checks the questions asked of a layout's geometry: which stretches of track a move of a given
 * distance covers, which path lies at a port, how tight a path is, which speed limit applies and
 * how high a port lies. Most tests are tables of cases run in a loop, with SCOPED_TRACE naming the
 * case that failed. Walks over joined pieces need rebuild_infrastructure after the connections are
 * made. The radius and speed tests work on catalogue pieces instead of the small fixture pieces,
 * and the last test covers changing the active path and what is published then.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "catalogue/geometry.hpp"
#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "network/geometry_queries.hpp"

namespace velmora {
namespace {

using namespace fixture;

using Spans = std::vector<TrackSpan>;
constexpr double inf = std::numeric_limits<double>::infinity();

NetworkPosition on_straight(TrackID track, double abscissa) { return {track, straight_path, abscissa}; }

// A span reads as track, path, abscissa where it begins, abscissa where it ends, and real length
// per unit of path length. An end below its start means the piece is run against the direction of
// its path, as in {1, p, 100, 80, 1}. The straights are 100 long.
TEST(TraceSpans, AlongStraights) {
    struct Case {
        const char* name;
        bool second_reversed;  // s1 joined by its b port
        double real_length;    // of s0; 0 for none
        NetworkPosition start;
        bool forward;
        double distance;
        Spans expected;
    };
    const PathID p = straight_path;
    // With a real length of 200 on a path of 100 the factor is 2, so a distance of 50 moves the
    // abscissa by 25, from 20 to 45. For a distance of 200, the 80 units left on the first piece
    // use up 160, and the other 40 fall on the second piece at factor 1. A start on the exit port
    // adds no zero-length span for the first piece.
    const std::vector<Case> cases = {
        {"no distance", false, 0, on_straight(0, 20), true, 0.0, {}},
        {"negative distance", false, 0, on_straight(0, 20), true, -5.0, {}},
        {"within one piece", false, 0, on_straight(0, 20), true, 50.0, {{0, p, 20, 70, 1}}},
        {"onto the next piece at its from port", false, 0, on_straight(0, 20), true, 100.0,
         {{0, p, 20, 100, 1}, {1, p, 0, 20, 1}}},
        {"onto the next piece at its to port", true, 0, on_straight(0, 20), true, 100.0,
         {{0, p, 20, 100, 1}, {1, p, 100, 80, 1}}},
        {"to the end of a piece exactly", false, 0, on_straight(0, 20), true, 80.0, {{0, p, 20, 100, 1}}},
        {"backwards to a dead end", false, 0, on_straight(0, 20), false, 50.0, {{0, p, 20, 0, 1}}},
        {"forwards to a dead end", false, 0, on_straight(0, 20), true, 500.0, {{0, p, 20, 100, 1}, {1, p, 0, 100, 1}}},
        {"twice the real length", false, 200.0, on_straight(0, 20), true, 50.0, {{0, p, 20, 45, 2}}},
        {"twice the real length, then on", false, 200.0, on_straight(0, 20), true, 200.0,
         {{0, p, 20, 100, 2}, {1, p, 0, 40, 1}}},
        {"start on the to port going forward", false, 0, on_straight(0, 100), true, 30.0, {{1, p, 0, 30, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkBuilder net;
        net.straight();
        net.straight();
        net.connect(at(0, straight_b), at(1, c.second_reversed ? straight_b : straight_a));
        if (c.real_length > 0) net.infra.tracks.find(0)->real_length = c.real_length;
        // Done after the connection is made, so the port link table holds the joint before the
        // walk begins.
        rebuild_infrastructure(net.infra);
        EXPECT_EQ(trace_spans(net.infra, c.start, c.forward, c.distance), c.expected);
    }
}

// Four straights closed into a ring give a walk that has no dead end. A distance of 1e9 would need
// ten million spans of 100, so the span limit is what ends it. An unknown track and an unknown
// path on a known track both give an empty result.
TEST(TraceSpans, StopsAtAnUnknownStartAndAfterAThousandSpans) {
    NetworkBuilder net;
    auto ids = net.chain(4);
    net.connect(at(ids.back(), straight_b), at(ids.front(), straight_a));
    rebuild_infrastructure(net.infra);
    EXPECT_TRUE(trace_spans(net.infra, on_straight(99, 0), true, 10.0).empty());
    EXPECT_TRUE(trace_spans(net.infra, NetworkPosition{0, 999, 0}, true, 10.0).empty());
    const auto spans = trace_spans(net.infra, on_straight(0, 0), true, 1e9);
    EXPECT_EQ(spans.size(), trace_span_limit);
}

TEST(TraceSpans, ALoopOfPiecesWithoutLengthEnds) {
    // Fully trimmed pieces record no span; the walk must end all the same.
    NetworkBuilder net;
    auto ids = net.chain(3);
    net.connect(at(ids.back(), straight_b), at(ids.front(), straight_a));
    // Offsets of 50 at both ends of a piece 100 long leave 100 - 50 - 50 = 0 to run on. The
    // remaining distance therefore never shrinks, and neither the distance nor the number of
    // recorded spans can end the walk round the ring. Abscissa 50 is the one point left to start
    // from.
    for (TrackID id : ids) net.infra.tracks.find(id)->port_offsets = {{straight_a, 50.0}, {straight_b, 50.0}};
    rebuild_infrastructure(net.infra);
    EXPECT_TRUE(trace_spans(net.infra, on_straight(0, 50), true, 100.0).empty());
    EXPECT_TRUE(trace_spans(net.infra, on_straight(0, 50), false, 100.0).empty());
}

// s0 - turnout (points at s0); straight leg - s2, diverging leg - s3.
struct Junction {
    NetworkBuilder net;
    TrackID turnout = 0;
    // Ids follow the order of placing: the first straight is 0, the turnout 1, the two leg
    // straights 2 and 3. The connections below use these numbers, so a piece added in between
    // would shift them.
    Junction() {
        net.straight();
        turnout = net.turnout();
        net.straight();
        net.straight();
        net.connect(at(0, straight_b), at(turnout, turnout_common));
        net.connect(at(turnout, turnout_straight), at(2, straight_a));
        net.connect(at(turnout, turnout_diverging), at(3, straight_a));
        rebuild_infrastructure(net.infra);
    }
};

TEST(TraceSpans, ThroughATurnout) {
    Junction j;
    auto& infra = j.net.infra;
    const TrackID t = j.turnout;
    // Of the distance 120, the first 50 finish track 0 and the other 70 fall on the turnout,
    // whichever of its paths is taken.
    const Spans straight_on{{0, straight_path, 50, 100, 1}, {t, turnout_straight_path, 0, 70, 1}};
    const Spans diverging_on{{0, straight_path, 50, 100, 1}, {t, turnout_diverging_path, 0, 70, 1}};

    // With no preference given, the active path decides, here the straight one. The next call
    // shows a preference overriding it for a single walk, and the calls after that repeat both
    // with the diverging path active.
    EXPECT_EQ(trace_spans(infra, on_straight(0, 50), true, 120.0), straight_on);
    EXPECT_EQ(trace_spans(infra, on_straight(0, 50), true, 120.0, {{t, turnout_diverging_path}}), diverging_on);
    infra.tracks.find(t)->active_path_id = turnout_diverging_path;
    EXPECT_EQ(trace_spans(infra, on_straight(0, 50), true, 120.0), diverging_on);
    EXPECT_EQ(trace_spans(infra, on_straight(0, 50), true, 120.0, {{t, turnout_straight_path}}), straight_on);
    // A preferred path not in the catalogue is ignored.
    EXPECT_EQ(trace_spans(infra, on_straight(0, 50), true, 120.0, {{t, 12345}}), diverging_on);

    // From the diverging leg the diverging path is taken whatever is active or preferred.
    infra.tracks.find(t)->active_path_id = turnout_straight_path;
    // The walk runs backwards over 50 of track 3 and enters the turnout at the `to` end of its
    // diverging path, at abscissa 104. The remaining 30 lead down to 74. One path alone touches
    // this port, so there is nothing for the active or preferred path to choose.
    const Spans from_leg{{3, straight_path, 50, 0, 1}, {t, turnout_diverging_path, 104, 74, 1}};
    EXPECT_EQ(trace_spans(infra, on_straight(3, 50), false, 80.0), from_leg);
    EXPECT_EQ(trace_spans(infra, on_straight(3, 50), false, 80.0, {{t, turnout_straight_path}}), from_leg);
}

TEST(PathAtPort, PlainPiecesAndTurnouts) {
    Junction j;
    auto& infra = j.net.infra;
    const TrackID t = j.turnout;
    // Turns a null result into id 0, so that a failed comparison prints an id instead of crashing
    // on the pointer.
    auto id_of = [](const TrackPath* p) { return p == nullptr ? PathID{0} : p->id; };
    EXPECT_EQ(id_of(path_at_port(infra, straight_a, 0)), straight_path);
    EXPECT_EQ(id_of(path_at_port(infra, straight_b, 0)), straight_path);
    EXPECT_EQ(path_at_port(infra, turnout_common, 0), nullptr);  // not a port of the piece
    EXPECT_EQ(path_at_port(infra, straight_a, 99), nullptr);       // unknown track
    EXPECT_EQ(id_of(path_at_port(infra, turnout_common, t)), turnout_straight_path);
    infra.tracks.find(t)->active_path_id = turnout_diverging_path;
    EXPECT_EQ(id_of(path_at_port(infra, turnout_common, t)), turnout_diverging_path);
    // The diverging path is active but does not touch this port, so the path that does is
    // returned.
    EXPECT_EQ(id_of(path_at_port(infra, turnout_straight, t)), turnout_straight_path);
    infra.tracks.find(t)->active_path_id = 777;  // unknown: the first path touching the port
    EXPECT_EQ(id_of(path_at_port(infra, turnout_common, t)), turnout_straight_path);
    infra.tracks.find(0)->definition = no_definition;
    EXPECT_EQ(path_at_port(infra, straight_a, 0), nullptr);
}

// A catalogue path from a port at the origin heading into +x to a port at (x, y) whose outward
// heading is `angle`.
PathID free_path(CatalogueTables& t, std::string reference, double x, double y, double angle) {
    // Headings point outwards from the piece: 180 degrees at the origin means the path itself
    // leaves towards +x.
    const PortID a = add_port(t, TrackVendor::Generic, reference, "A", 0.0, 0.0, 180.0);
    const PortID b = add_port(t, TrackVendor::Generic, reference, "B", x, y, angle);
    return add_path(t, TrackVendor::Generic, reference, 0, a, b, {}, 100.0);
}

TEST(PathRadius, OfCataloguePaths) {
    CatalogueTables t;
    const auto first_path = [&t](DefinitionID d) { return t.definitions.at(d).paths.front(); };
    const PathID straight = first_path(add_straight_piece(t, "S", "S", TrackVendor::Generic, {}, 100.0));
    // The sign of the angle gives the side the curve turns to. The radius comes back positive for
    // both, as the cases for left and right expect.
    const PathID left = first_path(add_curve_piece(t, "L", "L", TrackVendor::Generic, {}, 360.0, 30.0));
    const PathID right = first_path(add_curve_piece(t, "R", "R", TrackVendor::Generic, {}, 360.0, -30.0));
    const PathID quarter = first_path(add_curve_piece(t, "Q", "Q", TrackVendor::Generic, {}, 25.0, 90.0));
    // Small deviations in heading and offset still count as straight, so the expected radius is
    // infinite rather than very large.
    const PathID nearly_straight = free_path(t, "N", 100.0, 0.005, 0.4);
    // The end headings are parallel and the path shifts sideways by 25 over 100. Two equal arcs
    // joining such ports have a radius of the squared port distance over four times the shift:
    // (625 + 10000) / (4 * 25) = 106.25.
    const PathID reverse_curve = free_path(t, "X", 100.0, 25.0, 0.0);
    // The path exists, but its port ids 1 and 2 were not added to the tables, so no radius can be
    // worked out.
    const PathID no_port = add_path(t, TrackVendor::Generic, "M", 0, 1, 2, {}, 10.0);

    struct Case {
        const char* name;
        PathID path;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {"straight", straight, inf},
        {"curve left", left, 360.0},
        {"curve right", right, 360.0},
        {"quarter circle", quarter, 25.0},
        {"0.4 degree and 0.005 mm", nearly_straight, inf},
        {"reverse curve shifting 25 over 100", reverse_curve, (25.0 * 25.0 + 100.0 * 100.0) / 100.0},
        {"unknown path", 42, std::nullopt},
        {"unknown port", no_port, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = path_radius(t, c.path);
        // Both sides must agree on having a value before either is dereferenced below. If both are
        // empty the case is finished.
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (!r) continue;
        // Infinity needs an exact comparison, because the difference of two infinities is not a
        // number. Finite radii are compared with a relative tolerance, for 360 about 3.6e-7.
        if (std::isinf(*c.expected)) {
            EXPECT_EQ(*r, inf);
        } else {
            EXPECT_NEAR(*r, *c.expected, 1e-9 * *c.expected);
        }
    }
}

// Real catalogue pieces: a Generic left turnout (straight road and a reverse curve), a plain
// straight, and two curved turnouts built here.
struct SpeedFixture {
    Infrastructure infra;
    TrackID turnout = 0, plain = 0, curved = 0, close = 0;
    PathID straight_road = 0, diverging_road = 0;
    PathID curved_inner = 0, curved_outer = 0, close_inner = 0, close_outer = 0;

    // Sets the active path by hand, because this fixture does not call rebuild_infrastructure. The
    // piece must be in the catalogue and have at least one path: at() throws for an unknown id,
    // and front() on an empty list is undefined.
    TrackID place(DefinitionID d) {
        TrackInstance track;
        track.definition = d;
        track.active_path_id = infra.catalogue.definitions.at(d).paths.front();
        return infra.tracks.add(track);
    }

    SpeedFixture() {
        // Must come before the pieces are looked up, since at() below throws for a definition that
        // is not there.
        build_track_catalogue(infra.catalogue);
        auto& t = infra.catalogue;
        const DefinitionID left = definition_id(TrackVendor::Generic, "020");
        straight_road = t.definitions.at(left).paths[0];
        diverging_road = t.definitions.at(left).paths[1];
        turnout = place(left);
        plain = place(definition_id(TrackVendor::Generic, "002"));
        const DefinitionID c = add_peco_curved_turnout_piece(t, "C", "test-C", {}, true, 900.0, 30.0, 1000.0, 30.0);
        curved_inner = t.definitions.at(c).paths[0];
        curved_outer = t.definitions.at(c).paths[1];
        curved = place(c);
        // The inner radius of 996 is 0.4 percent below the outer 1000, against 10 percent for the
        // piece above. The pair lies on either side of the margin at which the inner road counts
        // as diverging.
        const DefinitionID k = add_peco_curved_turnout_piece(t, "K", "test-K", {}, true, 996.0, 30.0, 1000.0, 30.0);
        close_inner = t.definitions.at(k).paths[0];
        close_outer = t.definitions.at(k).paths[1];
        close = place(k);
    }
};

// The lowest limit wins, and on a tie the source considered earlier stays: track, block, turnout
// limit, project speed. The last two count on the diverging road alone. With 100 on the track, 80
// on the block and 40 on the turnout, the straight road would get 80 and the diverging road gets
// 40. The last member of a result is the id of the block or track that set the limit.
TEST(TrackSpeedLimit, Precedence) {
    using S = SpeedLimitSource;
    struct Case {
        const char* name;
        std::optional<double> track, block, diverging_track, project;
        bool on_diverging_road;
        std::optional<TrackSpeedLimit> expected;
    };
    constexpr BlockID block = 9;
    SpeedFixture f;
    const TrackID t = f.turnout;
    const std::vector<Case> cases = {
        {"nothing", {}, {}, {}, {}, true, std::nullopt},
        {"track only", 100.0, {}, {}, {}, false, TrackSpeedLimit{100, S::Track, t}},
        {"block only", {}, 80.0, {}, {}, false, TrackSpeedLimit{80, S::Block, block}},
        {"equal block keeps the track", 100.0, 100.0, {}, {}, false, TrackSpeedLimit{100, S::Track, t}},
        {"lower block wins", 100.0, 80.0, {}, {}, false, TrackSpeedLimit{80, S::Block, block}},
        {"higher block loses", 100.0, 120.0, {}, {}, false, TrackSpeedLimit{100, S::Track, t}},
        {"turnout limit on the straight road", 100.0, {}, 40.0, 30.0, false, TrackSpeedLimit{100, S::Track, t}},
        {"turnout limit on the diverging road", 100.0, 80.0, 40.0, {}, true,
         TrackSpeedLimit{40, S::DivergingTrack, t}},
        {"higher turnout limit", 30.0, {}, 40.0, {}, true, TrackSpeedLimit{30, S::Track, t}},
        {"project diverging speed lower still", 100.0, {}, 40.0, 30.0, true, TrackSpeedLimit{30, S::Diverging, t}},
        {"equal project speed keeps the turnout limit", 100.0, {}, 40.0, 40.0, true,
         TrackSpeedLimit{40, S::DivergingTrack, t}},
        {"project speed alone", {}, {}, {}, 30.0, true, TrackSpeedLimit{30, S::Diverging, t}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& infra = f.infra;
        // The fixture is shared by all cases, so the limits of the previous one are cleared first.
        // A limit missing from the case then stays missing from the tables.
        infra.speed_limits = {};
        infra.network.track_to_block = {{t, block}};
        if (c.track) infra.speed_limits.tracks[t] = *c.track;
        if (c.block) infra.speed_limits.blocks[block] = *c.block;
        if (c.diverging_track) infra.speed_limits.diverging[t] = *c.diverging_track;
        const PathID path = c.on_diverging_road ? f.diverging_road : f.straight_road;
        EXPECT_EQ(track_speed_limit(infra, t, path, c.project), c.expected);
    }
}

// A project diverging speed is the only limit set, so a result appears exactly when the path
// counts as diverging. That makes has_value() the probe. A plain piece gets no limit even when
// asked about the turnout's diverging path.
TEST(TrackSpeedLimit, WhichPathsAreDiverging) {
    SpeedFixture f;
    struct Case {
        const char* name;
        TrackID track;
        PathID path;
        bool diverging;
    };
    const std::vector<Case> cases = {
        {"straight road of a turnout", f.turnout, f.straight_road, false},
        {"reverse-curve road of a turnout", f.turnout, f.diverging_road, true},
        {"plain straight", f.plain, f.infra.tracks.find(f.plain)->active_path_id, false},
        {"plain piece on a turnout's path", f.plain, f.diverging_road, false},
        {"inner road of a curved turnout", f.curved, f.curved_inner, true},
        {"outer road of a curved turnout", f.curved, f.curved_outer, false},
        {"inner road less than half a percent tighter", f.close, f.close_inner, false},
        {"unknown path", f.turnout, 4242, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto limit = track_speed_limit(f.infra, c.track, c.path, 25.0);
        EXPECT_EQ(limit.has_value(), c.diverging);
        if (limit) {
            EXPECT_EQ(*limit, (TrackSpeedLimit{25.0, SpeedLimitSource::Diverging, c.track}));
        }
    }
}

// Port a has no stored altitude and track 7 does not exist; both read as 0 instead of as an error.
TEST(PortAltitude, StoredValueOrZero) {
    NetworkBuilder net;
    net.straight();
    net.infra.tracks.find(0)->port_altitudes = {{straight_b, 42.5}};
    EXPECT_EQ(port_altitude(net.infra, 0, straight_b), 42.5);
    EXPECT_EQ(port_altitude(net.infra, 0, straight_a), 0.0);
    EXPECT_EQ(port_altitude(net.infra, 7, straight_b), 0.0);
}

TEST(SetActivePathIndex, ErrorsAndNotification) {
    NetworkBuilder net;
    const TrackID t = net.turnout();
    const TrackID orphan = net.place(no_definition);
    net.define(999, "EMPTY", TrackType::Fixed, {}, {});
    const TrackID empty = net.place(999);
    auto rec = record(net.infra);

    struct Case {
        TrackID track;
        std::size_t index;
        std::string error;
    };
    // Each case fails at a different check. The piece without paths reports that fact rather than
    // an index out of bounds, although index 0 is out of range there too. The turnout has two
    // paths, so 2 is the first index past the end.
    for (const Case& c : std::vector<Case>{{55, 0, "Track not found"},
                                            {orphan, 0, "Track definition not found"},
                                            {empty, 0, "Track has no paths"},
                                            {t, 2, "Path index out of bounds"}}) {
        const auto result = set_active_path_index(net.infra, c.track, c.index);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
    }
    // A refused change publishes nothing, and neither does choosing the path that is already
    // active, although that call succeeds.
    EXPECT_TRUE(rec->events.empty());

    EXPECT_TRUE(set_active_path_index(net.infra, t, 0).has_value());  // already active
    EXPECT_TRUE(rec->events.empty());
    EXPECT_TRUE(set_active_path_index(net.infra, t, 1).has_value());
    EXPECT_EQ(net.infra.tracks.find(t)->active_path_id, turnout_diverging_path);
    // One publication carrying one track, which already holds the new path.
    ASSERT_EQ(rec->tracks.size(), 1u);
    ASSERT_EQ(rec->tracks[0].size(), 1u);
    EXPECT_EQ(rec->tracks[0][0].active_path_id, turnout_diverging_path);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"tracks_changed"}));
}

}  // namespace
}  // namespace velmora
