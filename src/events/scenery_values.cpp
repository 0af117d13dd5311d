/*
 * Reads scenery objects and track structures from JSON values and hands failures up as ReadResult
 * errors. A scenery object is read by its tag, which picks one body reader; that reader fills one
 * struct from the members and wraps it as the scenery variant. Nested points and enum names go
 * through small readers that the bodies pass along per field. Required fields must be present,
 * while defaulted ones keep what the struct held before reading, so start values have to be set
 * first.
 */
#include "events/scenery_values.hpp"

#include <array>
#include <vector>

namespace velmora {

namespace {

using nlohmann::json;

// Used when a road gives no color of its own; the other kinds that read a color or colors require
// them.
constexpr std::string_view default_road_color = "#4b4f55";

// Wraps the list reading in a function of one JSON value, the shape that the field rules below
// take as their custom reader.
ReadResult<std::vector<SceneryPoint>> read_scenery_points(const json& value) {
    return read_sequence(value, scenery_point_from_value);
}

ReadResult<std::vector<TreeVariant>> read_tree_variants(const json& value) {
    return read_sequence(value, tree_variant_from_value);
}

}  // namespace

// Only x and y must be given. Without "z" the point keeps the value that SceneryPoint{} starts
// with, so {"x": 1, "y": 2} is a complete point.
ReadResult<SceneryPoint> scenery_point_from_value(const json& value) {
    using namespace fields;
    return read_record(value, RecordShape{"struct SceneryPoint"}, SceneryPoint{},  //
                       required("x", &SceneryPoint::x),                            //
                       required("y", &SceneryPoint::y),                            //
                       defaulted("z", &SceneryPoint::z));
}

ReadResult<RoofShape> roof_shape_from_value(const json& value) {
    return read_unit_enum<RoofShape>(value, roof_shape_names);
}
ReadResult<TreeVariant> tree_variant_from_value(const json& value) {
    return read_unit_enum<TreeVariant>(value, tree_variant_names);
}
ReadResult<FenceStyle> fence_style_from_value(const json& value) {
    return read_unit_enum<FenceStyle>(value, fence_style_names);
}
ReadResult<CenterLine> road_line_from_value(const json& value) {
    return read_unit_enum<CenterLine>(value, center_line_names);
}

// Nothing is defaulted here, so a house that lacks any one of the eight members is an error. The
// roof needs its own reader because it is an enum given by name.
ReadResult<SceneryKind> read_house(const Members& members) {
    using namespace fields;
    using T = House;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::House", T{},  //
                                          required("width", &T::width),                       //
                                          required("depth", &T::depth),                       //
                                          required("floors", &T::floors),                     //
                                          required("floor_height", &T::floor_height),         //
                                          required("roof", &T::roof, roof_shape_from_value),  //
                                          required("roof_pitch", &T::roof_pitch),             //
                                          required("wall_color", &T::wall_color),             //
                                          required("roof_color", &T::roof_color));
}

// "seed" is the one member that may be missing; it then keeps the value of a fresh Tree.
ReadResult<SceneryKind> read_tree(const Members& members) {
    using namespace fields;
    using T = Tree;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::Tree", T{},
                                          required("variant", &T::variant, tree_variant_from_value),
                                          required("height", &T::height),  //
                                          required("color", &T::color),    //
                                          defaulted("seed", &T::seed));
}

// Unlike a single tree, a forest takes a list of variants and a height range, and its area comes
// as "outline" rather than "points". A missing "seed" keeps the value of a fresh Forest.
ReadResult<SceneryKind> read_forest(const Members& members) {
    using namespace fields;
    using T = Forest;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::Forest", T{},
                                          required("outline", &T::outline, read_scenery_points),
                                          required("density", &T::density),
                                          required("variants", &T::variants, read_tree_variants),
                                          required("min_height", &T::min_height),
                                          required("max_height", &T::max_height),  //
                                          defaulted("seed", &T::seed));
}

ReadResult<SceneryKind> read_road(const Members& members) {
    using namespace fields;
    using T = Road;
    // The start values are set before reading because the defaulted rules below leave them in
    // place for absent members. With only "points" and "width" given, the road comes out in the
    // default color, not smooth, with no center line and no edge lines. Changing a value here
    // changes how such shorter documents are read.
    T init;
    init.color = default_road_color;
    init.smooth = false;
    init.center_line = CenterLine::None;
    init.edge_lines = false;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::Road", std::move(init),
                                          required("points", &T::points, read_scenery_points),
                                          required("width", &T::width),   //
                                          defaulted("color", &T::color),  //
                                          defaulted("smooth", &T::smooth),
                                          defaulted("center_line", &T::center_line, road_line_from_value),
                                          defaulted("edge_lines", &T::edge_lines));
}

// All four members are required; the style is an enum read by its name.
ReadResult<SceneryKind> read_fence(const Members& members) {
    using namespace fields;
    using T = Fence;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::Fence", T{},
                                          required("points", &T::points, read_scenery_points),
                                          required("style", &T::style, fence_style_from_value),
                                          required("height", &T::height),  //
                                          required("post_spacing", &T::post_spacing));
}

// Depth and color are required here, while a road has no depth and can go without a color. Only
// "smooth" may be absent.
ReadResult<SceneryKind> read_river(const Members& members) {
    using namespace fields;
    using T = River;
    T init;
    init.smooth = true;  // unlike a road's or a lake's
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::River", std::move(init),
                                          required("points", &T::points, read_scenery_points),
                                          required("width", &T::width),  //
                                          required("depth", &T::depth),  //
                                          required("color", &T::color),  //
                                          defaulted("smooth", &T::smooth));
}

ReadResult<SceneryKind> read_lake(const Members& members) {
    using namespace fields;
    using T = Lake;
    T init;
    // Stated outright so that the default for an absent "smooth" is visible beside the river's
    // opposite one.
    init.smooth = false;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::Lake", std::move(init),
                                          required("outline", &T::outline, read_scenery_points),
                                          required("depth", &T::depth),  //
                                          required("color", &T::color),  //
                                          defaulted("smooth", &T::smooth));
}

// The tag sits in the same object as the members of the kind it names, so one JSON object carries
// both.
ReadResult<SceneryKind> scenery_kind_from_value(const json& value) {
    // The readers pair with scenery_kind_tags by position: the tag at index 3 runs read_road. A
    // new kind needs its tag and its reader at the same index, and the 7 raised with them; a
    // larger size without a reader would leave a null pointer in the table.
    static constexpr std::array<ReadResult<SceneryKind> (*)(const Members&), 7> bodies{
        read_house, read_tree, read_forest, read_road, read_fence, read_river, read_lake};
    return read_tagged(value, TagRule{"internally tagged enum SceneryKind", scenery_kind_tags}, bodies);
}

// The position of the name in the table becomes the enum value, so track_structure_names must list
// the names in the enumerators' order, counted from 0. An unknown name returns the matcher's error
// unchanged.
ReadResult<TrackStructure> deserialize_track_structure(std::string_view name) {
    auto index = match_variant(name, track_structure_names);
    if (!index) return std::unexpected(std::move(index.error()));
    return static_cast<TrackStructure>(*index);
}

// Takes the variant's name out of the JSON value and leaves the matching to
// deserialize_track_structure, so both entry points accept the same names.
ReadResult<TrackStructure> track_structure_from_value(const json& value) {
    return read_unit_variant(value, deserialize_track_structure);
}

}  // namespace velmora
