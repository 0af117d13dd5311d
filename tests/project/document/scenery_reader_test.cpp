/*
 * Checks how json values turn into a Scenery, its objects and their kinds, and which exact message
 * comes back when they cannot. Accepting tests compare decoded records with ones built by hand, so
 * defaults are checked along with given members; refusing tests run a table of faulty values and
 * messages through one loop. Faults deep inside an object surface unchanged from
 * scenery_from_value, so the tables can reach them from the top. nlohmann::json keeps object
 * members sorted by key, so the order in which an input is written does not decide which fault is
 * met first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/document/scenery_reader.hpp"
#include "project/document/scenery_values.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;

// Complete JSON object text, so it can be parsed alone or spliced in where a "kind" value stands.
constexpr const char* house_text =
    R"({"type": "House", "width": 40, "depth": 30.5, "floors": 2, "floor_height": 28,
        "roof": "Hip", "roof_pitch": 35, "wall_color": "#ffffff", "roof_color": "#aa0000"})";

// Each part of a Scenery has a default: an object may leave them all out, the array form may stop
// before its first element, and the unknown member "comment" is skipped without a refusal.
TEST(SceneryReader, EmptyFormsGiveAnEmptyScenery) {
    for (const json& v : {"{}"_json, "[]"_json, R"({"comment": 1})"_json}) {
        SCOPED_TRACE(v.dump());
        auto r = scenery_from_value(v);
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->empty());
        EXPECT_EQ(r->objects.next_id, 0u);
        EXPECT_FALSE(r->terrain);
    }
    // A null terrain means no terrain, the same as leaving it out. Null is not accepted
    // everywhere: for an object's rotation it is refused further down.
    auto with_null_terrain = scenery_from_value(R"({"terrain": null})"_json);
    ASSERT_TRUE(with_null_terrain);
    EXPECT_FALSE(with_null_terrain->terrain);
}

TEST(SceneryReader, ReadsObjectsUnderTheirKeysAndStructures) {
    // Object 7 gives just id, position and kind, which shows the defaults of the rest; object 8
    // sets each member and writes its position as an object instead of an array.
    json v = json::parse(std::string(R"({"objects": {"next_id": 10, "entities": {
        "7": {"id": 9, "position": [1, 2], "kind": )") + house_text + R"(},
        "8": {"id": 8, "name": "Oak", "position": {"x": 3, "y": 4}, "rotation": 90, "altitude": -1.5,
              "on_terrain": true, "kind": {"type": "Tree", "variant": "Poplar", "height": 80, "color": "#0f0"}}}},
        "structures": {"3": "None", "12": {"Tunnel": null}, "4": "Viaduct"}})");
    auto r = scenery_from_value(v);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->objects.next_id, 10u);
    ASSERT_EQ(r->objects.size(), 2u);
    const SceneryObject* house = r->objects.find(7);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->id, 9u);  // the key indexes the table, the own id is kept as it stands
    EXPECT_EQ(house->name, std::nullopt);
    EXPECT_EQ(house->position, (Point{1, 2}));
    EXPECT_EQ(house->rotation, 0.0);
    EXPECT_EQ(house->altitude, 0.0);
    EXPECT_FALSE(house->on_terrain);
    EXPECT_EQ(house->kind, SceneryKind(House{40, 30.5, 2, 28, RoofShape::Hip, 35, "#ffffff", "#aa0000"}));
    const SceneryObject* tree = r->objects.find(8);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->name, "Oak");
    EXPECT_EQ(tree->rotation, 90.0);
    EXPECT_EQ(tree->altitude, -1.5);
    EXPECT_TRUE(tree->on_terrain);
    EXPECT_EQ(tree->kind, SceneryKind(Tree{TreeVariant::Poplar, 80, "#0f0", 0}));
    // A variant may be a bare name or an object of the name with null. The json object holds the
    // keys as text in the order "12", "3", "4", while the map orders them as numbers: 3, 4, 12.
    EXPECT_EQ(r->structures, (std::map<TrackID, TrackStructure>{
                                 {3, TrackStructure::None}, {4, TrackStructure::Viaduct}, {12, TrackStructure::Tunnel}}));
}

TEST(SceneryReader, SceneryObjectArrayForm) {
    // Array elements are taken in the order id, name, position, rotation, altitude, on_terrain,
    // kind. Three are given; the next three fall back to their defaults, and kind, at index 6, is
    // the first without one. The length in the message is that index and not the 3 elements
    // present.
    auto short_form = scenery_object_from_value(R"([1, null, [0, 0]])"_json);
    ASSERT_FALSE(short_form);
    EXPECT_EQ(short_form.error(), "invalid length 6, expected struct SceneryObject with 7 elements");
    auto full = scenery_object_from_value(json::parse(std::string(R"([1, null, [0, 0], 0, 0, false, )") + house_text + "]"));
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->id, 1u);
    EXPECT_EQ(full->name, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<House>(full->kind));
    // The name at index 1 may be missing but the position at index 2 may not, so an array of one
    // is reported with length 2.
    auto named_only = scenery_object_from_value(R"([1])"_json);
    EXPECT_EQ(named_only.error(), "invalid length 2, expected struct SceneryObject with 7 elements");
}

TEST(SceneryReader, Refusals) {
    const json house = json::parse(house_text);
    // Wraps one object in a whole scenery, starting from a valid one and laying the given members
    // over it, so that a case spells out just its fault. In the initializer lists, pairs that
    // begin with a string become json objects, while {0, 0} becomes the array [0, 0].
    auto object = [&](json members) {
        json o = {{"id", 1}, {"position", {0, 0}}, {"kind", house}};
        for (auto& [k, v] : members.items()) {
            // A null override takes the member out, which is how the missing-field cases are made.
            // For name and rotation it is stored as a real null instead, so {"rotation", nullptr}
            // reaches the reader and is refused for its type.
            if (v.is_null() && k != "name" && k != "rotation") {
                o.erase(k);
            } else {
                o[k] = v;
            }
        }
        return json{{"objects", {{"next_id", 2}, {"entities", {{"1", o}}}}}};
    };
    struct Case {
        json value;
        std::string error;
    };
    // Two orders are at work. Faulty members are met in the byte order of their names, but missing
    // ones are reported in the order of the record: with id, position and kind gone the message
    // names id, and with the last two gone it names position, although "kind" sorts before it. The
    // four-element array is one longer than the three parts objects, terrain and structures.
    const std::vector<Case> cases = {
        {json(5), "invalid type: integer `5`, expected struct Scenery"},
        {R"([{"next_id": 0, "entities": {}}, null, {}, 1])"_json, "invalid length 4, expected fewer elements in array"},
        {R"({"objects": 1})"_json, "invalid type: integer `1`, expected struct EntityManager"},
        {R"({"objects": {}})"_json, "missing field `next_id`"},
        {R"({"objects": {"entities": {}}})"_json, "missing field `next_id`"},
        {R"({"objects": {"next_id": 1}})"_json, "missing field `entities`"},
        {R"({"objects": [1]})"_json, "invalid length 1, expected struct EntityManager with 2 elements"},
        {R"({"objects": {"next_id": 1, "entities": []}})"_json, "invalid type: sequence, expected a map"},
        {R"({"objects": {"next_id": 1, "entities": {"7a": {}}}})"_json,
         "invalid value: expected key to be a number in quotes"},
        {R"({"objects": {"next_id": 1, "entities": {"": {}}}})"_json,
         "invalid value: expected key to be a number in quotes"},
        {R"({"objects": {"next_id": 1, "entities": {"1": 5}}})"_json, "invalid type: integer `5`, expected struct SceneryObject"},
        {object({{"id", nullptr}, {"position", nullptr}, {"kind", nullptr}}), "missing field `id`"},
        {object({{"position", nullptr}, {"kind", nullptr}}), "missing field `position`"},
        {object({{"kind", nullptr}}), "missing field `kind`"},
        {object({{"name", 5}}), "invalid type: integer `5`, expected a string"},
        {object({{"rotation", nullptr}}), "invalid type: null, expected f64"},
        {object({{"on_terrain", 1}}), "invalid type: integer `1`, expected a boolean"},
        {object({{"kind", {{"type", "house"}}}}),
         "unknown variant `house`, expected one of `House`, `Tree`, `Forest`, `Road`, `Fence`, `River`, `Lake`"},
        // "altitude" < "id" < "kind" < ... < "rotation": the first faulty member in byte order decides.
        {object({{"rotation", "r"}, {"kind", 1}, {"altitude", "a"}}), "invalid type: string \"a\", expected f64"},
        {object({{"rotation", "r"}, {"kind", 1}}),
         "invalid type: integer `1`, expected internally tagged enum SceneryKind"},
        {R"({"structures": []})"_json, "invalid type: sequence, expected a map"},
        {R"({"structures": {"7a": "None"}})"_json, "invalid value: expected key to be a number in quotes"},
        {R"({"structures": {"": "None"}})"_json, "invalid value: expected key to be a number in quotes"},
        {R"({"structures": {"-3": "None"}})"_json, "invalid value: integer `-3`, expected u32"},
        {R"({"structures": {"3": {"Tunnel": 1}}})"_json, "invalid type: integer `1`, expected unit"},
        {R"({"structures": {"3": {}}})"_json, "invalid value: map, expected map with a single key"},
        {R"({"structures": {"3": 2}})"_json, "invalid type: integer `2`, expected string or map"},
        {R"({"structures": {"3": "Bridge"}})"_json,
         "unknown variant `Bridge`, expected one of `Embankment`, `Piers`, `Viaduct`, `Cutting`, `Tunnel`, `None`"},
        {R"({"terrain": 5})"_json, "invalid type: integer `5`, expected struct Terrain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = scenery_from_value(c.value);
        // Ends the test at the first value that is wrongly accepted, since there is no error to
        // compare then; a wrong message alone lets the remaining cases run.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(SceneryKindReader, EveryVariantWithItsDefaults) {
    struct Case {
        json value;
        SceneryKind kind;
    };
    // Rows with members left out pin the defaults: seed is 0, a point without z gets 0, and a road
    // gets "#4b4f55", no center line and no edge lines. The default of smooth depends on the kind:
    // true for a river, false for a road or a lake. In the array form the tag comes first and the
    // members follow in order.
    const std::vector<Case> cases = {
        {json::parse(house_text), House{40, 30.5, 2, 28, RoofShape::Hip, 35, "#ffffff", "#aa0000"}},
        {R"(["House", 1, 2, 3, 4, "Flat", 5, "w", "r"])"_json, House{1, 2, 3, 4, RoofShape::Flat, 5, "w", "r"}},
        {R"({"type": "Tree", "variant": "Bush", "height": 3, "color": "c", "seed": 77})"_json,
         Tree{TreeVariant::Bush, 3, "c", 77}},
        {R"({"variant": {"Conifer": null}, "type": "Tree", "height": 3, "color": "c"})"_json,
         Tree{TreeVariant::Conifer, 3, "c", 0}},
        {R"({"type": "Forest", "outline": [{"x": 1, "y": 2}, [3, 4, 5]], "density": 0.5,
             "variants": ["Conifer", "Deciduous"], "min_height": 1, "max_height": 2})"_json,
         Forest{{{1, 2, 0}, {3, 4, 5}}, 0.5, {TreeVariant::Conifer, TreeVariant::Deciduous}, 1, 2, 0}},
        {R"({"type": "Road", "points": [], "width": 5})"_json, Road{{}, 5, "#4b4f55", false, CenterLine::None, false}},
        {R"({"type": "Road", "points": [], "width": 5, "color": "x", "smooth": true, "center_line": "Dashed",
             "edge_lines": true})"_json,
         Road{{}, 5, "x", true, CenterLine::Dashed, true}},
        {R"({"type": "Fence", "points": [[0, 0]], "style": "Hedge", "height": 10, "post_spacing": 20})"_json,
         Fence{{{0, 0, 0}}, FenceStyle::Hedge, 10, 20}},
        {R"({"type": "River", "points": [], "width": 1, "depth": 2, "color": "b"})"_json, River{{}, 1, 2, "b", true}},
        {R"({"type": "Lake", "outline": [], "depth": 2, "color": "b"})"_json, Lake{{}, 2, "b", false}},
        {R"({"type": "Lake", "outline": [], "depth": 2, "color": "b", "extra": [1, 2]})"_json, Lake{{}, 2, "b", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = scenery_kind_from_value(c.value);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, c.kind);
    }
}

TEST(SceneryKindReader, Refusals) {
    struct Case {
        json value;
        std::string error;
    };
    // A fault in a present member comes before a missing one: floors 300 is refused for its range,
    // above the 255 of a u8, although floor_height is absent. Lengths in the array form leave out
    // the tag: ["Tree", "Bush", 3] counts as 2 because the color that should follow has no
    // default, and ["Lake"] counts as 0.
    const std::vector<Case> cases = {
        {json("House"), "invalid type: string \"House\", expected internally tagged enum SceneryKind"},
        {json(nullptr), "invalid type: null, expected internally tagged enum SceneryKind"},
        {R"({"width": 1})"_json, "missing field `type`"},
        {R"([])"_json, "missing field `type`"},
        {R"({"type": 0})"_json, "invalid type: integer `0`, expected variant identifier"},
        {R"([1, 2])"_json, "invalid type: integer `1`, expected variant identifier"},
        {R"({"type": "house"})"_json,
         "unknown variant `house`, expected one of `House`, `Tree`, `Forest`, `Road`, `Fence`, `River`, `Lake`"},
        // The tag is looked at first, whatever else is faulty.
        {R"({"type": "Hut", "a": "b", "width": "x"})"_json,
         "unknown variant `Hut`, expected one of `House`, `Tree`, `Forest`, `Road`, `Fence`, `River`, `Lake`"},
        {R"({"type": "House"})"_json, "missing field `width`"},
        {R"({"type": "House", "depth": 1, "floors": 1, "floor_height": 1, "roof_pitch": 1, "wall_color": "a",
             "roof_color": "b"})"_json,
         "missing field `width`"},
        {R"({"type": "House", "width": 1, "depth": 1, "floors": 300})"_json, "invalid value: integer `300`, expected u8"},
        {R"({"type": "House", "width": 1, "depth": 1, "floors": 2.5})"_json,
         "invalid type: floating point `2.5`, expected u8"},
        {R"({"type": "House", "width": 1, "depth": 1, "floors": 1, "floor_height": 1, "roof": "Dome"})"_json,
         "unknown variant `Dome`, expected one of `Flat`, `Gable`, `Hip`"},
        {R"({"type": "Tree", "variant": "Bush", "height": 3})"_json, "missing field `color`"},
        {R"({"type": "Tree", "variant": "Bush", "height": 3, "color": "c", "seed": -1})"_json,
         "invalid value: integer `-1`, expected u32"},
        {R"({"type": "Fence", "points": [], "style": "Brick", "height": 1, "post_spacing": 1})"_json,
         "unknown variant `Brick`, expected one of `Wood`, `Picket`, `Wire`, `Wall`, `Hedge`"},
        {R"({"type": "Road", "points": [{"x": 1}], "width": 1})"_json, "missing field `y`"},
        {R"({"type": "Road", "points": [[1, 2, 3, 4]], "width": 1})"_json,
         "invalid length 4, expected fewer elements in array"},
        {R"({"type": "Road", "points": {}, "width": 1})"_json, "invalid type: map, expected a sequence"},
        {R"({"type": "Road", "points": [], "width": 1, "center_line": "dashed"})"_json,
         "unknown variant `dashed`, expected one of `None`, `Dashed`, `Solid`"},
        {R"({"type": "Forest", "outline": [], "density": 1, "variants": "Bush"})"_json,
         "invalid type: string \"Bush\", expected a sequence"},
        {R"(["Tree", "Bush", 3])"_json, "invalid length 2, expected struct variant SceneryKind::Tree with 4 elements"},
        {R"(["Tree", "Bush", 3, "c", 1, 2])"_json, "invalid length 5, expected 4 elements in sequence"},
        {R"(["Lake"])"_json, "invalid length 0, expected struct variant SceneryKind::Lake with 4 elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = scenery_kind_from_value(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(TrackStructureNames, ExactCase) {
    // Takes the bare name, without json around it. Case matters: "tunnel" is unknown although
    // Tunnel exists.
    EXPECT_EQ(*deserialize_track_structure("Embankment"), TrackStructure::Embankment);
    EXPECT_EQ(*deserialize_track_structure("None"), TrackStructure::None);
    EXPECT_EQ(deserialize_track_structure("tunnel").error(),
              "unknown variant `tunnel`, expected one of `Embankment`, `Piers`, `Viaduct`, `Cutting`, `Tunnel`, `None`");
}

}  // namespace
}  // namespace velmora
