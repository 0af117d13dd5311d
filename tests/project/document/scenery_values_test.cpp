/*
 * Checks the json written for scenery objects and kinds, and the reading of a SceneryMove. Kinds
 * are compared with whole json literals, so a member too many fails as surely as one missing.
 * nlohmann compares numbers by value, so 12 and 12.0 count as equal here.
 */
#include <gtest/gtest.h>

#include "project/document/scenery_values.hpp"

namespace velmora {
namespace {

using nlohmann::json;

TEST(SceneryObjectValue, OptionalMembersOnlyWhenSetAndTheKindTaggedByType) {
    SceneryObject plain;
    plain.id = 4;
    plain.position = {1, 2};
    plain.kind = Tree{TreeVariant::Poplar, 12, "#00ff00", 7};
    // The name, altitude and on_terrain are left out because they still hold their defaults, while
    // rotation is written even at 0.0.
    EXPECT_EQ(scenery_object_value(plain), R"({"id": 4, "position": {"x": 1.0, "y": 2.0}, "rotation": 0.0,
        "kind": {"type": "Tree", "variant": "Poplar", "height": 12.0, "color": "#00ff00", "seed": 7}})"_json);

    SceneryObject full;
    full.id = 5;
    full.name = "Wood";
    full.altitude = -3.5;
    full.on_terrain = true;
    full.kind = Forest{{{0, 1, 2}}, 1.5, {TreeVariant::Bush, TreeVariant::Conifer}, 3, 4, 9};
    const json value = scenery_object_value(full);
    EXPECT_EQ(value["name"], "Wood");
    EXPECT_EQ(value["altitude"], -3.5);
    EXPECT_EQ(value["on_terrain"], true);
    EXPECT_EQ(value["kind"], R"({"type": "Forest", "outline": [{"x": 0.0, "y": 1.0, "z": 2.0}], "density": 1.5,
        "variants": ["Bush", "Conifer"], "min_height": 3.0, "max_height": 4.0, "seed": 9})"_json);
}

TEST(SceneryKindValue, EveryMemberOfEveryVariant) {
    // The river with smooth true and the lake with smooth false hold what the reader would fill in
    // by itself, and the member is still written.
    const std::pair<SceneryKind, json> cases[] = {
        {House{1, 2, 3, 4, RoofShape::Hip, 30, "w", "r"},
         R"({"type": "House", "width": 1.0, "depth": 2.0, "floors": 3, "floor_height": 4.0, "roof": "Hip",
             "roof_pitch": 30.0, "wall_color": "w", "roof_color": "r"})"_json},
        {Road{{}, 5, "c", true, CenterLine::Dashed, true},
         R"({"type": "Road", "points": [], "width": 5.0, "color": "c", "smooth": true, "center_line": "Dashed",
             "edge_lines": true})"_json},
        {Fence{{}, FenceStyle::Hedge, 1, 2},
         R"({"type": "Fence", "points": [], "style": "Hedge", "height": 1.0, "post_spacing": 2.0})"_json},
        {River{{}, 1, 2, "c", true},
         R"({"type": "River", "points": [], "width": 1.0, "depth": 2.0, "color": "c", "smooth": true})"_json},
        {Lake{{}, 2, "c", false}, R"({"type": "Lake", "outline": [], "depth": 2.0, "color": "c", "smooth": false})"_json},
    };
    for (const auto& [kind, expected] : cases) EXPECT_EQ(scenery_kind_value(kind), expected) << expected.dump();
}

TEST(SceneryMoveReader, AllThreeMembersRequired) {
    // A result equals a bare SceneryMove only when it holds one, so these comparisons also check
    // success. The position may be an array or an object, whichever form the move around it has.
    EXPECT_EQ(scenery_move_from_value(R"({"id": 3, "position": [1, 2], "rotation": 90})"_json),
              (SceneryMove{3, {1, 2}, 90}));
    EXPECT_EQ(scenery_move_from_value(R"([3, {"x": 1, "y": 2}, 90])"_json), (SceneryMove{3, {1, 2}, 90}));
    // Unlike in a SceneryObject, rotation has no default here.
    EXPECT_EQ(scenery_move_from_value(R"({"id": 3, "position": [1, 2]})"_json).error(), "missing field `rotation`");
    EXPECT_EQ(scenery_move_from_value(R"({"id": -1, "position": [1, 2], "rotation": 0})"_json).error(),
              "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(scenery_move_from_value(json("x")).error(), "invalid type: string \"x\", expected struct SceneryMove");
}

}  // namespace
}  // namespace velmora
