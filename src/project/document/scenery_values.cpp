/*
 * Converts scenery between JSON trees and model types in both directions. For reading, a tag
 * selects one of the body functions, which lists the members of its kind as required or defaulted;
 * the text reader calls these bodies too. For writing, a visitor picks the kind_members overload
 * for the stored alternative, and the tag is added afterwards. The order of the tag table, of the
 * body arrays and of the variant's alternatives must agree, since they are linked by index alone.
 * A defaulted member that is absent keeps the value of the object passed in, so defaults are set
 * before reading starts.
 */
#include "project/document/scenery_values.hpp"

#include <array>
#include <variant>
#include <vector>

#include "events/event_values.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/baseboard_values.hpp"

namespace velmora {

namespace {

using nlohmann::json;

// Used by read_road when a road has no color member. The other kinds with a color require it.
constexpr std::string_view default_road_color = "#4b4f55";

// A named function, so that it can be handed to required() as the reader of outline and points
// members.
ReadResult<std::vector<SceneryPoint>> read_scenery_points(const json& value) {
    return read_sequence(value, scenery_point_from_value);
}

ReadResult<std::vector<TreeVariant>> read_tree_variants(const json& value) {
    return read_sequence(value, tree_variant_from_value);
}

}  // namespace

ReadResult<SceneryPoint> scenery_point_from_value(const json& value) {
    using namespace fields;
    // A point may leave out its height: {"x": 1, "y": 2} is accepted, and z stays as
    // SceneryPoint{} initialises it.
    return read_record(value, RecordShape{"struct SceneryPoint"}, SceneryPoint{},  //
                       required("x", &SceneryPoint::x),                            //
                       required("y", &SceneryPoint::y),                            //
                       defaulted("z", &SceneryPoint::z));
}

// This reader and the three after it differ just in the enum and its name table. The names
// accepted here have to match those that the corresponding name function writes, or saved values
// could not be read back.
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

// All eight members are required, so a house that lacks one is refused instead of being filled in
// with a guess.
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

// The seed is the one member that may be absent; it then keeps the value that a
// default-constructed Tree has.
ReadResult<SceneryKind> read_tree(const Members& members) {
    using namespace fields;
    using T = Tree;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::Tree", T{},
                                          required("variant", &T::variant, tree_variant_from_value),
                                          required("height", &T::height),  //
                                          required("color", &T::color),    //
                                          defaulted("seed", &T::seed));
}

// The outline and the variants are lists with element readers of their own; the remaining members
// are plain values. As with a tree, just the seed may be absent.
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
    T init;
    // The defaults have to be in place before the members are read, because an absent member
    // leaves its field untouched. A road given with just points and width therefore gets the
    // default color, no smoothing, no center line and no edge lines. Setting them here keeps these
    // results independent of the initialisers in Road.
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

// Nothing has a default here: points, style, height and post spacing must all be present.
ReadResult<SceneryKind> read_fence(const Members& members) {
    using namespace fields;
    using T = Fence;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::Fence", T{},
                                          required("points", &T::points, read_scenery_points),
                                          required("style", &T::style, fence_style_from_value),
                                          required("height", &T::height),  //
                                          required("post_spacing", &T::post_spacing));
}

ReadResult<SceneryKind> read_river(const Members& members) {
    using namespace fields;
    using T = River;
    // Depth and color are required for a river, while a road has no depth and may omit its color.
    // Smoothing is the one member with a default.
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
    // Set explicitly, so that a lake without this member has straight edges whatever the struct
    // itself initialises. The member is read after this and replaces the value when present.
    init.smooth = false;
    return read_variant_body<SceneryKind>(members, "struct variant SceneryKind::Lake", std::move(init),
                                          required("outline", &T::outline, read_scenery_points),
                                          required("depth", &T::depth),  //
                                          required("color", &T::color),  //
                                          defaulted("smooth", &T::smooth));
}

ReadResult<SceneryKind> scenery_kind_from_value(const json& value) {
    // The position of a body is the index of its tag. scenery_kind_value takes the tag from the
    // variant index, so the alternatives of SceneryKind have to keep this order as well, or a
    // saved kind would be read back by the wrong body.
    static constexpr std::array<ReadResult<SceneryKind> (*)(const Members&), 7> bodies{
        read_house, read_tree, read_forest, read_road, read_fence, read_river, read_lake};
    return read_tagged(value, TagRule{"internally tagged enum SceneryKind", scenery_kind_tags}, bodies);
}

namespace {

json points_value(const std::vector<SceneryPoint>& points) {
    // Starts from an explicit array, because a default-constructed JSON value is null: an empty
    // list of points has to become [] and not null.
    json list = json::array();
    for (const SceneryPoint& point : points) list.push_back(scenery_point_value(point));
    return list;
}

json kind_members(const House& h) {
    // A braced list whose entries are all pairs with a string first becomes a JSON object. The
    // member names have to be those that read_house requires, since a misspelt one would make the
    // saved house unreadable.
    return json{{"width", number_value(h.width)},
                {"depth", number_value(h.depth)},
                {"floors", h.floors},
                {"floor_height", number_value(h.floor_height)},
                {"roof", roof_shape_name(h.roof)},
                {"roof_pitch", number_value(h.roof_pitch)},
                {"wall_color", h.wall_color},
                {"roof_color", h.roof_color}};
}

json kind_members(const Tree& t) {
    return json{{"variant", tree_variant_name(t.variant)},
                {"height", number_value(t.height)},
                {"color", t.color},
                {"seed", t.seed}};
}

json kind_members(const Forest& f) {
    // An explicit array for the same reason as in points_value: a forest without variants still
    // writes a list.
    json variants = json::array();
    for (TreeVariant v : f.variants) variants.push_back(tree_variant_name(v));
    return json{{"outline", points_value(f.outline)},
                {"density", number_value(f.density)},
                {"variants", std::move(variants)},
                {"min_height", number_value(f.min_height)},
                {"max_height", number_value(f.max_height)},
                {"seed", f.seed}};
}

// Writes all six members, also those that read_road could fill in. A saved road thus keeps its
// look even if the reading defaults change.
json kind_members(const Road& r) {
    return json{{"points", points_value(r.points)},
                {"width", number_value(r.width)},
                {"color", r.color},
                {"smooth", r.smooth},
                {"center_line", center_line_name(r.center_line)},
                {"edge_lines", r.edge_lines}};
}

json kind_members(const Fence& f) {
    return json{{"points", points_value(f.points)},
                {"style", fence_style_name(f.style)},
                {"height", number_value(f.height)},
                {"post_spacing", number_value(f.post_spacing)}};
}

// The smooth flag is written for both values. Leaving it out when false would turn the river
// smooth on the next read, because its default is true.
json kind_members(const River& r) {
    return json{{"points", points_value(r.points)},
                {"width", number_value(r.width)},
                {"depth", number_value(r.depth)},
                {"color", r.color},
                {"smooth", r.smooth}};
}

// A lake is an area and stores its points under "outline", as a forest does; roads, fences and
// rivers use "points".
json kind_members(const Lake& l) {
    return json{{"outline", points_value(l.outline)},
                {"depth", number_value(l.depth)},
                {"color", l.color},
                {"smooth", l.smooth}};
}

}  // namespace

json scenery_point_value(const SceneryPoint& point) {
    // The height is written even when it is zero, although the reader would accept a point without
    // it.
    return json{{"x", number_value(point.x)}, {"y", number_value(point.y)}, {"z", number_value(point.z)}};
}

json scenery_kind_value(const SceneryKind& kind) {
    // The generic lambda leaves the choice to overload resolution, so a new alternative in
    // SceneryKind without a kind_members overload stops the build here.
    json value = std::visit([](const auto& members) { return kind_members(members); }, kind);
    // Adding the tag last does not affect the output order, as nlohmann::json keeps object members
    // sorted by key.
    value["type"] = scenery_kind_tag(kind.index());
    return value;
}

void write_optional_text_field(json& object, std::string_view name, const std::optional<std::string>& text) {
    // Both arms are wrapped in json because the conditional operator needs a common type. Missing
    // text becomes an explicit null, so a caller that wants no member at all has to test first.
    object[std::string(name)] = text ? json(*text) : json(nullptr);
}

json scenery_object_value(const SceneryObject& object) {
    json value{{"id", object.id},
               {"position", point_value(object.position)},
               {"rotation", number_value(object.rotation)},
               {"kind", scenery_kind_value(object.kind)}};
    // Members at their default are left out, and the reader restores them: an unnamed object at
    // altitude 0 and off the terrain has just id, position, rotation and kind. With the test here,
    // the null case of write_optional_text_field does not arise. An altitude of -0.0 compares
    // equal to 0.0 and is left out too.
    if (object.name) write_optional_text_field(value, "name", object.name);
    if (object.altitude != 0.0) value["altitude"] = number_value(object.altitude);
    if (object.on_terrain) value["on_terrain"] = true;
    return value;
}

json track_structures_value(const std::map<TrackID, TrackStructure>& structures) {
    json value = json::object();
    // JSON keys are strings, so the track id is written in decimal. The object sorts its keys as
    // text and not as numbers: tracks 7 and 12 come out as "12", then "7". With no structures the
    // result is {}.
    for (const auto& [track, structure] : structures) value[decimal_text(track)] = track_structure_name(structure);
    return value;
}

// A move carries the full new placement: id, position and rotation are all required, so a change
// of rotation alone still has to state the position.
ReadResult<SceneryMove> scenery_move_from_value(const json& value) {
    using namespace fields;
    return read_record(value, RecordShape{"struct SceneryMove"}, SceneryMove{},      //
                       required("id", &SceneryMove::id),                             //
                       required("position", &SceneryMove::position, point_from_value),  //
                       required("rotation", &SceneryMove::rotation));
}

// Matches a bare name, without any JSON around it, so that the tree reader below and the text
// reader can share it. An unknown name is returned as an error before the cast, which relies on
// track_structure_names following the order of the enumerators.
ReadResult<TrackStructure> deserialize_track_structure(std::string_view name) {
    auto index = match_variant(name, track_structure_names);
    if (!index) return std::unexpected(std::move(index.error()));
    return static_cast<TrackStructure>(*index);
}

ReadResult<TrackStructure> track_structure_from_value(const json& value) {
    return read_unit_variant(value, deserialize_track_structure);
}

}  // namespace velmora
