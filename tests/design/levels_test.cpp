/*
 * Tests matching altitudes to levels, finding flat tracks and ramps, and moving tracks and scenery
 * along with a level. The layouts set port altitudes directly and connect the pieces; links() must
 * run after the last connection for a ramp to be followed from piece to piece. move_level takes
 * the old and new altitude, and the level itself is stored at the new one beforehand. Listeners
 * are attached after the setup, so what they hold comes from the call under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "design/layout_fixture.hpp"
#include "design/levels.hpp"

namespace velmora {
namespace {

using namespace fixture;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The 0 is no fixed id: the table numbers its entries itself, so the first level added gets 0 and
// the next one 1.
void add_level(Infrastructure& infra, double altitude) { infra.levels.add(Level{0, "L", altitude}); }

// at() throws if there was no such publication, so a missing event fails the test instead of
// reading past the end.
std::vector<TrackID> published_ids(const RecordingListener& rec, std::size_t call = 0) {
    std::vector<TrackID> ids;
    for (const TrackInstance& t : rec.tracks.at(call)) ids.push_back(t.id);
    return ids;
}

// A straight with its two ports at `a` and `b`.
TrackID straight_at(Layout& layout, double a, double b) {
    const TrackID t = layout.straight();
    layout.set(t, straight_a, a);
    layout.set(t, straight_b, b);
    return t;
}

// Straights joined b to a, the ports of each at the given pairs.
std::vector<TrackID> ramp(Layout& layout, const std::vector<std::pair<double, double>>& ends) {
    // Joins the pieces but does not build the port links; the caller does that with links() once
    // all connections are made.
    std::vector<TrackID> ids;
    for (const auto& [a, b] : ends) {
        ids.push_back(straight_at(layout, a, b));
        if (ids.size() > 1) layout.connect(at(ids[ids.size() - 2], straight_b), at(ids.back(), straight_a));
    }
    return ids;
}

// The limit is inclusive: a difference of 0.5 matches and 0.6 does not. NaN does not even match
// itself, so a port without a valid altitude is on no level.
TEST(AltitudesMatch, WithinHalfAMillimetreAndNeverWithANonNumber) {
    EXPECT_TRUE(altitudes_match(100.0, 100.5));
    EXPECT_TRUE(altitudes_match(100.0, 99.5));
    EXPECT_FALSE(altitudes_match(100.0, 100.6));
    EXPECT_FALSE(altitudes_match(nan, nan));
    EXPECT_FALSE(altitudes_match(0.0, nan));
}

TEST(LevelTable, PublishedWithItsNextIdAndEntities) {
    Layout layout;
    add_level(layout.infra, 100.0);
    // An altitude of NaN is published as null, because JSON has no such number.
    layout.infra.levels.add(Level{0, "Top", nan});
    auto rec = record(layout.infra);
    level_serialize_entities(layout.infra);
    ASSERT_EQ(rec->values.size(), 1u);
    EXPECT_EQ(rec->values[0].first, "infra.levels");
    EXPECT_EQ(rec->values[0].second, R"({"next_id": 2, "entities": {
        "0": {"id": 0, "name": "L", "altitude": 100.0},
        "1": {"id": 1, "name": "Top", "altitude": null}}})"_json);
}

// Track 2 has both ports on the level and is still listed once. An unknown level id gives an empty
// list, not an error.
TEST(TracksOnLevel, TracksWithOnePortAtTheLevelAscending) {
    Layout layout;
    add_level(layout.infra, 100.0);
    add_level(layout.infra, 500.0);
    straight_at(layout, 0.0, 100.4);   // 0: one port on the level
    straight_at(layout, 100.6, 200.0);  // 1: 0.6 away
    straight_at(layout, 99.5, 99.5);    // 2
    layout.place(no_definition);        // 3: no known ports
    EXPECT_EQ(tracks_on_level(layout.infra, 0), (std::vector<TrackID>{0, 2}));
    EXPECT_TRUE(tracks_on_level(layout.infra, 1).empty());
    EXPECT_TRUE(tracks_on_level(layout.infra, 7).empty());
}

// Neighbouring ports are compared, not the first with the last: 0, 0.4 and 0.8 count as flat
// although the ends are 0.8 apart. Raising the last to 1.0 makes a step of 0.6, which is too much.
// A track that does not exist counts as flat.
TEST(IsFlatTrack, ConsecutivePortsMatch) {
    Layout layout;
    const TrackID sw = layout.turnout();
    layout.set(sw, turnout_straight, 0.4);
    layout.set(sw, turnout_diverging, 0.8);
    EXPECT_TRUE(is_flat_track(layout.infra, sw));  // 0, 0.4, 0.8
    layout.set(sw, turnout_diverging, 1.0);
    EXPECT_FALSE(is_flat_track(layout.infra, sw));
    EXPECT_FALSE(is_flat_track(layout.infra, straight_at(layout, nan, nan)));
    EXPECT_TRUE(is_flat_track(layout.infra, 99));
}

TEST(FollowRamp, StopsAtALevelADeadEndAFlatTrackOrATrackAlreadyWalked) {
    {
        SCOPED_TRACE("at a level");
        Layout layout;
        add_level(layout.infra, 200.0);
        // The second piece reaches 200, so it is still part of the chain and the third is not.
        const auto ids = ramp(layout, {{100, 150}, {150, 200}, {200, 250}});
        layout.links();
        EXPECT_EQ(follow_ramp(layout.infra, straight_a, ids[0]).size(), 2u);
    }
    {
        SCOPED_TRACE("at the ground when there are no levels");
        Layout layout;
        // Without levels the ground at 0 ends the ramp, and 0.3 is close enough to it.
        const auto ids = ramp(layout, {{100, 50}, {50, 0.3}, {0.3, 20}});
        layout.links();
        EXPECT_EQ(follow_ramp(layout.infra, straight_a, ids[0]).size(), 2u);
    }
    {
        SCOPED_TRACE("before a flat track");
        Layout layout;
        // The level at 500 is out of reach; it is there so that the ground does not serve as the
        // stopping point.
        add_level(layout.infra, 500.0);
        const auto ids = ramp(layout, {{100, 130}, {130, 130}, {130, 160}});
        layout.links();
        const auto chain = follow_ramp(layout.infra, straight_a, ids[0]);
        ASSERT_EQ(chain.size(), 1u);
        // The segment records the port it was entered by, the port it leaves by and the altitude
        // at the entry.
        EXPECT_EQ(chain[0], (RampSegment{straight_path, straight_a, straight_b, 100.0, ids[0]}));
    }
    {
        SCOPED_TRACE("around a closed loop");
        Layout layout;
        add_level(layout.infra, 500.0);
        const auto ids = layout.loop(4);
        // The pieces climb from 10 to 40 and the last drops back to 10, so all joints match and no
        // piece is flat. Nothing but the return to the first track can end this walk.
        for (int i = 0; i < 4; ++i) {
            layout.set(ids[i], curve_a, 10.0 + 10 * i);
            layout.set(ids[i], curve_b, i == 3 ? 10.0 : 20.0 + 10 * i);
        }
        layout.links();
        EXPECT_EQ(follow_ramp(layout.infra, curve_a, ids[0]).size(), 4u);
    }
    {
        SCOPED_TRACE("no path at the port");
        Layout layout;
        const TrackID t = layout.straight();
        EXPECT_TRUE(follow_ramp(layout.infra, 999, t).empty());
    }
}

// Both ports are set to the new altitude itself, not shifted by the difference: 100.4 becomes 150,
// not 150.4. Although two of its ports changed, the track appears once in a single event.
TEST(MoveLevel, AFlatTrackMovesWithItsLevelAndIsPublishedOnce) {
    Layout layout;
    add_level(layout.infra, 150.0);
    const TrackID on = straight_at(layout, 100.0, 100.4);
    const TrackID off = straight_at(layout, 100.6, 100.6);
    auto rec = record(layout.infra);
    move_level(layout.infra, 100.0, 150.0);
    EXPECT_EQ(layout.get(on, straight_a), 150.0);
    EXPECT_EQ(layout.get(on, straight_b), 150.0);
    EXPECT_EQ(layout.get(off, straight_a), 100.6);
    ASSERT_EQ(rec->events, std::vector<std::string>{"tracks_changed"});
    EXPECT_EQ(published_ids(*rec), std::vector<TrackID>{on});
}

TEST(MoveLevel, NothingAtTheOldAltitudePublishesNothing) {
    Layout layout;
    straight_at(layout, 100.6, 100.6);
    auto rec = record(layout.infra);
    move_level(layout.infra, 100.0, 150.0);
    EXPECT_TRUE(rec->events.empty());
}

// The ramp is 100 + 200 + 100 = 400 mm long and now rises from 120 to 200, so it gains 0.2 per mm:
// 140 after the first piece, 180 after the second and 200 at the end. The flat piece at 200 is
// untouched and therefore not published.
TEST(MoveLevel, TheRampBetweenTwoLevelsIsSpreadAgainFromTheNewAltitude) {
    Layout layout;
    add_level(layout.infra, 120.0);  // the moved level, already stored at its new altitude
    add_level(layout.infra, 200.0);
    const TrackID low = straight_at(layout, 100.0, 100.0);
    const TrackID r1 = straight_at(layout, 100.0, 125.0);
    const TrackID r2 = layout.long_straight();
    layout.set(r2, long_a, 125.0);
    layout.set(r2, long_b, 175.0);
    const TrackID r3 = straight_at(layout, 175.0, 200.0);
    const TrackID high = straight_at(layout, 200.0, 200.0);
    layout.connect(at(low, straight_b), at(r1, straight_a));
    layout.connect(at(r1, straight_b), at(r2, long_a));
    layout.connect(at(r2, long_b), at(r3, straight_a));
    layout.connect(at(r3, straight_b), at(high, straight_a));
    // The links have to be built after the last connect and before move_level, which follows them
    // to find the whole ramp.
    layout.links();
    auto rec = record(layout.infra);

    move_level(layout.infra, 100.0, 120.0);
    EXPECT_EQ(layout.get(low, straight_a), 120.0);
    EXPECT_EQ(layout.get(r1, straight_a), 120.0);
    EXPECT_EQ(layout.get(r1, straight_b), 140.0);
    EXPECT_EQ(layout.get(r2, long_b), 180.0);
    EXPECT_EQ(layout.get(r3, straight_b), 200.0);
    EXPECT_EQ(layout.get(high, straight_a), 200.0);
    ASSERT_EQ(rec->tracks.size(), 1u);
    EXPECT_EQ(published_ids(*rec), (std::vector<TrackID>{low, r1, r2, r3}));
}

TEST(MoveLevel, ARampKeepsItsFarEnd) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> pieces;  // after a flat piece at 100
        double to;
        std::vector<double> expected_b;  // the b port of each piece afterwards
    };
    // The rise is spread over pieces of equal length. From 80 to 150 over two pieces is 35 each,
    // giving 115 and 150; from 80 to 130 it is 25 each, giving 105 and 130, and the flat piece
    // stays.
    const Case cases[] = {
        {"dead end at 150", {{100, 125}, {125, 150}}, 80.0, {115, 150}},
        {"flat piece at 130 that is no level", {{100, 115}, {115, 130}, {130, 130}}, 80.0, {105, 130, 130}},
    };
    for (const Case& c : cases) {
        Layout layout;
        add_level(layout.infra, c.to);
        const TrackID flat = straight_at(layout, 100.0, 100.0);
        const auto ids = ramp(layout, c.pieces);
        layout.connect(at(flat, straight_b), at(ids[0], straight_a));
        layout.links();
        move_level(layout.infra, 100.0, c.to);
        EXPECT_EQ(layout.get(ids[0], straight_a), c.to) << c.name;
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(layout.get(ids[i], straight_b), c.expected_b[i]) << c.name;
    }
}

// No flat piece lies at 100 here, just the low point between two ramps, so the joint does not
// belong to the level and both ports stay.
TEST(MoveLevel, TwoRampPiecesMeetingAtTheOldAltitudeStay) {
    Layout layout;
    add_level(layout.infra, 150.0);
    const auto ids = ramp(layout, {{120, 100}, {100, 120}});
    layout.links();
    auto rec = record(layout.infra);
    move_level(layout.infra, 100.0, 150.0);
    EXPECT_EQ(layout.get(ids[0], straight_b), 100.0);
    EXPECT_EQ(layout.get(ids[1], straight_a), 100.0);
    EXPECT_TRUE(rec->events.empty());
}

// links() is not called on purpose: with no links at all, a ramp's port at the old altitude moves
// even without a flat neighbour.
TEST(MoveLevel, WithoutAnyPortLinkEveryMatchingPortMoves) {
    Layout layout;
    const TrackID t = straight_at(layout, 100.0, 130.0);
    move_level(layout.infra, 100.0, 150.0);
    EXPECT_EQ(layout.get(t, straight_a), 150.0);
    EXPECT_EQ(layout.get(t, straight_b), 130.0);  // the ramp keeps its far end
}

SceneryObject object_of(SceneryKind kind, double altitude = 0.0, bool on_terrain = false) {
    SceneryObject o;
    o.kind = std::move(kind);
    o.altitude = altitude;
    o.on_terrain = on_terrain;
    return o;
}

// Altitudes match within the same tolerance as for tracks, so 100.2 and 99.7 both follow, and the
// new value is rounded to tenths, 150.04 to 150.0. A road moves point by point, which leaves its
// point at 130 in place. An object that rests on the terrain stays, even at exactly 100.
TEST(MoveSceneryWithLevel, PointsAndObjectsAtTheOldAltitudeFollowAndArePublishedAscending) {
    Project project = Project::make_new();
    Road road;
    road.points = {{0, 0, 100.2}, {10, 0, 130.0}};
    const auto road_id = project.scenery.objects.add(object_of(road));
    const auto house_id = project.scenery.objects.add(object_of(House{}, 99.7));
    const auto held_id = project.scenery.objects.add(object_of(Tree{}, 100.0, true));
    Lake lake;
    lake.outline = {{0, 0, 100.0}, {1, 0, 100.0}, {0, 1, 100.0}};
    const auto lake_id = project.scenery.objects.add(object_of(lake, 300.0));  // moves by its altitude only
    auto rec = record(project.infra);

    move_scenery_with_level(project, 100.0, 150.04);
    const auto& moved_road = std::get<Road>(project.scenery.objects.find(road_id)->kind);
    EXPECT_EQ(moved_road.points[0].z, 150.0);
    EXPECT_EQ(moved_road.points[1].z, 130.0);
    EXPECT_EQ(project.scenery.objects.find(house_id)->altitude, 150.0);
    EXPECT_EQ(project.scenery.objects.find(held_id)->altitude, 100.0);
    EXPECT_EQ(std::get<Lake>(project.scenery.objects.find(lake_id)->kind).outline[0].z, 100.0);
    // The tree and the lake did not change, so they are not published.
    ASSERT_EQ(rec->values.size(), 2u);
    EXPECT_EQ(rec->values[0].first, "scenery.objects.entities." + std::to_string(road_id));
    EXPECT_EQ(rec->values[1].first, "scenery.objects.entities." + std::to_string(house_id));
}

}  // namespace
}  // namespace velmora
