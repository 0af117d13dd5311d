/*
 * Runs the scenery commands against a fresh harness and checks three things together: the stored
 * objects, the values published to the listener, and the number of undo steps. Requests are JSON
 * built from two shared kinds, a tree and a road, and the later tests start from a prepared set of
 * three objects. Several refusals come after the undo step has been taken, so the step counts show
 * where in a command each check sits. Commands on several objects must check all of them before
 * changing one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "commands/command_harness.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

// Valid as it stands; tests that need a bad value change a copy of it or of the placement around
// it.
const json tree_kind = {{"type", "Tree"}, {"variant", "Poplar"}, {"height", 30}, {"color", "#00ff00"}};
// The first x lies below the rounding step, and the first point has no z while the second has one,
// so both forms of a point are covered.
const json road_kind = {{"type", "Road"}, {"points", {{{"x", 0.04}, {"y", 0}}, {{"x", 10}, {"y", 0}, {"z", 3}}}},
                        {"width", 5}};

// The position is written as a pair {x, 0}, which nlohmann::json turns into an array because its
// first element is not a string.
json place(json kind, double x = 0, double rotation = 0, double altitude = 0) {
    return {{"kind", std::move(kind)}, {"position", {x, 0}}, {"rotation", rotation}, {"altitude", altitude}};
}

TEST(SceneryCommands, CreateNormalisesThePlacement) {
    struct Case {
        double x, rotation, altitude;
        double stored_x, stored_rotation;
    };
    // Positions are rounded to tenths, with halves going away from zero: 10.05 becomes 10.1 and
    // -10.05 becomes -10.1. Rotations are brought into the range from 0 up to but not including
    // 360: -90 + 360 = 270, 725 - 720 = 5, and 359.996 ends as 0, not 360. The altitudes 10'000
    // and -10'000 are the outer limits and still accepted.
    for (const Case& c : {Case{10.05, -90, 0, 10.1, 270}, Case{-10.05, 725, 0, -10.1, 5},
                          Case{0, 359.996, 10'000, 0, 0}, Case{0, 0, -10'000, 0, 0}}) {
        // A new harness for each case keeps the objects of one case out of the next.
        CommandHarness h;
        const auto answer = h.call("create_scenery_object", place(tree_kind, c.x, c.rotation, c.altitude));
        ASSERT_TRUE(answer.ok) << answer.value.dump();
        const SceneryObject& o = *h.project().scenery.objects.find(answer.value.get<std::uint32_t>());
        EXPECT_EQ(o.position.x, c.stored_x);
        EXPECT_EQ(o.rotation, c.stored_rotation);
        EXPECT_EQ(o.altitude, c.altitude);
        EXPECT_FALSE(o.on_terrain);
        EXPECT_FALSE(o.name);
    }
    CommandHarness h;
    ASSERT_TRUE(h.call("create_scenery_object", place(road_kind)).ok);
    // Points inside a kind are rounded like the position: 0.04 becomes 0.0.
    EXPECT_EQ(std::get<Road>(h.project().scenery.objects.find(0)->kind).points[0].x, 0.0);
    const json published = h.listener->values.at(0).second;
    EXPECT_EQ(h.listener->values.at(0).first, "scenery.objects.entities.0");
    EXPECT_FALSE(published.contains("name"));
    // The request did carry an altitude of 0, yet the published object leaves it out, as it does
    // the missing name.
    EXPECT_FALSE(published.contains("altitude"));
}

TEST(SceneryCommands, CreateRefusals) {
    json long_road = road_kind;
    long_road["points"] = json::array();
    // Makes 10'001 points with whole coordinates, so their number is the only thing to object to.
    for (int i = 0; i < 10'001; ++i) long_road["points"].push_back({{"x", i}, {"y", 0}});
    struct Case {
        json args;
        std::string error;
        std::size_t steps;  // the kind is checked before the undo step, the rest after it
    };
    const Case cases[] = {
        {place(long_road), "scenery.error.invalid_points", 0},
        {place(tree_kind, 0, 0, 10'000.05), "scenery.error.invalid_altitude", 1},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        EXPECT_EQ(h.error("create_scenery_object", c.args), c.error);
        // A count of 1 with nothing stored means that the step was recorded before the refusal.
        // The project still must not become dirty, as its content has not changed.
        EXPECT_EQ(h.undo_steps(), c.steps);
        EXPECT_TRUE(h.project().scenery.objects.empty());
        EXPECT_FALSE(h.project().dirty);
    }
}

// Objects 0 (a road), 1 (a lake) and 2 (a tree named "Oak"), none on the terrain.
CommandHarness three_objects() {
    CommandHarness h;
    // EXPECT_TRUE is used because ASSERT_TRUE cannot return from a function that has a result.
    EXPECT_TRUE(h.call("create_scenery_object", place(road_kind)).ok);
    const json lake = {{"type", "Lake"},
                       {"outline", {{{"x", 0}, {"y", 0}}, {{"x", 9}, {"y", 0}}, {{"x", 0}, {"y", 9}}}},
                       {"depth", 2},
                       {"color", "blue"}};
    EXPECT_TRUE(h.call("create_scenery_object", place(lake)).ok);
    EXPECT_TRUE(h.call("create_scenery_object", place(tree_kind, 5)).ok);
    // Set directly and not by a command, so the name adds no undo step: callers start with exactly
    // three.
    h.project().scenery.objects.find(2)->name = "Oak";
    // Drops what the three creations published, so that tests see only the values of their own
    // commands.
    h.listener->values.clear();
    return h;
}

TEST(SceneryCommands, UpdateReplacesTheWholeObject) {
    CommandHarness h = three_objects();
    // Rotation and altitude are left out, which the command accepts. The spaces around the name
    // are trimmed, and a name of spaces alone is stored as no name at all.
    json object = {{"id", 2}, {"name", "  Elm  "}, {"position", {1, 2}}, {"kind", tree_kind}};
    ASSERT_TRUE(h.call("update_scenery_object", {{"object", object}}).ok);
    EXPECT_EQ(h.project().scenery.objects.find(2)->name, "Elm");
    object["name"] = "   ";
    ASSERT_TRUE(h.call("update_scenery_object", {{"object", object}}).ok);
    EXPECT_FALSE(h.project().scenery.objects.find(2)->name);

    const std::size_t steps = h.undo_steps();
    object["id"] = 99;
    EXPECT_EQ(h.error("update_scenery_object", {{"object", object}}), "Scenery object not found");
    // The id is looked up after the undo step is taken, so the failed update still adds one.
    EXPECT_EQ(h.undo_steps(), steps + 1);
    // Now both the id and the height are wrong. The error names the size and the count stays put,
    // which shows that the kind is checked before both the undo step and the lookup.
    object["kind"]["height"] = 0;
    EXPECT_EQ(h.error("update_scenery_object", {{"object", object}}), "scenery.error.invalid_size");
    EXPECT_EQ(h.undo_steps(), steps + 1);
}

TEST(SceneryCommands, MovesAreAllCheckedFirst) {
    CommandHarness h = three_objects();
    EXPECT_EQ(h.error("move_scenery_objects", {{"moves", {{{"id", 0}, {"position", {5, 5}}, {"rotation", 1}},
                                                          {{"id", 9}, {"position", {5, 5}}, {"rotation", 1}}}}}),
              "Scenery object not found");
    // Object 0 was a valid first entry, but the unknown id 9 after it must stop the whole batch
    // before anything moves.
    EXPECT_EQ(h.project().scenery.objects.find(0)->position, (Point{0, 0}));
    ASSERT_TRUE(h.call("move_scenery_objects", {{"moves", {{{"id", 1}, {"position", {5.05, 5}}, {"rotation", -90}}}}}).ok);
    EXPECT_EQ(h.project().scenery.objects.find(1)->position, (Point{5.1, 5}));
    EXPECT_EQ(h.project().scenery.objects.find(1)->rotation, 270.0);
    ASSERT_TRUE(h.call("move_scenery_objects", {{"moves", json::array()}}).ok);
    // Three steps come from the creations and three from the moves: the refused one, the real one
    // and the empty one each take a step.
    EXPECT_EQ(h.undo_steps(), 3u + 3u);
}

TEST(SceneryCommands, DeleteAndDuplicate) {
    CommandHarness h = three_objects();
    // Id 7 does not exist and is passed over in silence, unlike in the move and duplicate
    // commands, where an unknown id is an error.
    ASSERT_TRUE(h.call("delete_scenery_objects", {{"ids", {7, 1}}}).ok);
    EXPECT_EQ(h.published_paths(), std::vector<std::string>{"scenery.objects.entities.1"});
    // A deletion is published as null under the object's path.
    EXPECT_EQ(h.listener->values[0].second, nullptr);

    // Naming id 2 twice makes two copies. Both are offset from the original, so both land at 5 +
    // 50 = 55 and not one behind the other.
    const auto copies = h.call("duplicate_scenery_objects", {{"ids", {2, 2}}, {"offset", {50, 0}}});
    ASSERT_TRUE(copies.ok);
    EXPECT_EQ(copies.value, json({3, 4}));  // ids are never reused
    for (std::uint32_t id : {3u, 4u}) {
        const SceneryObject& copy = *h.project().scenery.objects.find(id);
        EXPECT_EQ(copy.name, "Oak");
        EXPECT_EQ(copy.position, (Point{55, 0}));
    }
    EXPECT_EQ(h.call("duplicate_scenery_objects", {{"ids", json::array()}, {"offset", {0, 0}}}).value, json::array());
    // Object 1 was deleted above. Object 2 is valid and comes first, but no copy of it may remain:
    // 3 - 1 + 2 = 4 objects.
    EXPECT_EQ(h.error("duplicate_scenery_objects", {{"ids", {2, 1}}, {"offset", {0, 0}}}), "Scenery object not found");
    EXPECT_EQ(h.project().scenery.objects.size(), 4u);
}

TEST(SceneryCommands, ADuplicateThatWouldOverflowAddsNothing) {
    CommandHarness h = three_objects();
    constexpr double largest = std::numeric_limits<double>::max();
    // Written straight into the project so that the starting position is the largest finite
    // double; adding the same amount again gives infinity, while object 0 starts at 0 and would
    // stay finite.
    h.project().scenery.objects.find(2)->position = Point{largest, 0};
    const std::size_t before = h.project().scenery.objects.size();
    // The first copy would fit; the second would reach infinity, so neither is made.
    EXPECT_EQ(h.error("duplicate_scenery_objects", {{"ids", {0, 2}}, {"offset", {largest, 0}}}),
              "scenery.error.invalid_position");
    EXPECT_EQ(h.project().scenery.objects.size(), before);
    for (const auto& [id, object] : h.project().scenery.objects.entities) {
        EXPECT_TRUE(std::isfinite(object.position.x) && std::isfinite(object.position.y)) << id;
    }
}

TEST(SceneryCommands, AltitudeAndTerrain) {
    CommandHarness h = three_objects();
    h.project().scenery.objects.find(0)->on_terrain = true;
    // The first id is valid; the error names the one that is not.
    EXPECT_EQ(h.error("set_scenery_altitude", {{"ids", {0, 8}}, {"altitude", 5}}), "Scenery object 8 not found");
    EXPECT_EQ(h.error("set_scenery_altitude", {{"ids", {0}}, {"altitude", 10'000.5}}), "scenery.error.invalid_altitude");
    // Rounded to tenths, 12.34 becomes 12.3. Where it goes depends on the kind: a road takes the
    // height in the z of every point and keeps its own altitude at 0, while a lake takes it as its
    // altitude and its outline stays at 0. Setting a height also takes the object off the terrain.
    ASSERT_TRUE(h.call("set_scenery_altitude", {{"ids", {0, 1}}, {"altitude", 12.34}}).ok);
    const SceneryObject& road = *h.project().scenery.objects.find(0);
    EXPECT_FALSE(road.on_terrain);
    EXPECT_EQ(road.altitude, 0.0);
    for (const SceneryPoint& p : std::get<Road>(road.kind).points) EXPECT_EQ(p.z, 12.3);
    const SceneryObject& lake = *h.project().scenery.objects.find(1);
    EXPECT_EQ(lake.altitude, 12.3);
    EXPECT_EQ(std::get<Lake>(lake.kind).outline[0].z, 0.0);

    // A repeated id is harmless here, as the flag is simply set again.
    ASSERT_TRUE(h.call("set_scenery_on_terrain", {{"ids", {1, 1}}}).ok);
    EXPECT_TRUE(h.project().scenery.objects.find(1)->on_terrain);
    EXPECT_EQ(h.error("set_scenery_on_terrain", {{"ids", {4}}}), "Scenery object 4 not found");
}

TEST(SceneryCommands, TrackStructures) {
    CommandHarness h;
    ASSERT_TRUE(h.call("set_track_structures", {{"tracks", {12, 3}}, {"choice", "None"}}).ok);
    // "None" is a stored choice of its own, so both tracks appear in the published map.
    EXPECT_EQ(h.listener->values.back().second, json({{"3", "None"}, {"12", "None"}}));
    // An object with the name as its key and null as its value is accepted as another way of
    // writing "Tunnel", and is published as the plain name.
    ASSERT_TRUE(h.call("set_track_structures", {{"tracks", {3}}, {"choice", {{"Tunnel", nullptr}}}}).ok);
    // A null choice removes the track's entry, which is different from storing "None": track 12 is
    // gone from the map.
    ASSERT_TRUE(h.call("set_track_structures", {{"tracks", {12}}, {"choice", nullptr}}).ok);
    EXPECT_EQ(h.listener->values.back().second, json({{"3", "Tunnel"}}));
    ASSERT_TRUE(h.call("set_track_structures", {{"tracks", json::array()}}).ok);
    // Four calls make four steps, the last one included although it names no track and no choice.
    EXPECT_EQ(h.undo_steps(), 4u);
    const auto refused = h.call("set_track_structures", {{"tracks", {1}}, {"choice", "Bridge"}});
    EXPECT_FALSE(refused.ok);
    // The message must list the names that are accepted, so that a caller can see what to send
    // instead.
    EXPECT_NE(refused.value.get<std::string>().find("`Embankment`, `Piers`, `Viaduct`, `Cutting`, `Tunnel`, `None`"),
              std::string::npos);

    const json scenery = h.call("get_scenery").value;
    EXPECT_EQ(scenery["terrain"], nullptr);
    EXPECT_EQ(scenery["structures"], json({{"3", "Tunnel"}}));
    // Structures belong to tracks and use up no object id.
    EXPECT_EQ(scenery["objects"]["next_id"], 0);
}

}  // namespace
}  // namespace velmora
