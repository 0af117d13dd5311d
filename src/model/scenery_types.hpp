/*
 * Plain value types for the scenery of a layout and for the board under it. Fixed choices are
 * one-byte enumerations and alternatives are std::variant types; each has a parallel array of
 * names, reached by the value's number or the variant's index, so order alone ties a value to its
 * text. SceneryObject adds identity and placement to one alternative, and Scenery gathers such
 * objects with an optional terrain and a structure per track. Nothing here checks ranges or list
 * sizes: that is left to the code that fills the types in.
 */
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/geometry_types.hpp"
#include "model/entity_manager.hpp"
#include "model/infrastructure_types.hpp"

namespace velmora {

enum class RoofShape : std::uint8_t { Flat, Gable, Hip };
enum class TreeVariant : std::uint8_t { Conifer, Deciduous, Poplar, Bush };
enum class CenterLine : std::uint8_t { None, Dashed, Solid };
enum class FenceStyle : std::uint8_t { Wood, Picket, Wire, Wall, Hedge };
// None comes last here but first in CenterLine, so a zero value means Embankment in this
// enumeration and no line in that one.
enum class TrackStructure : std::uint8_t { Embankment, Piers, Viaduct, Cutting, Tunnel, None };

// The names of each enumeration's values, in declaration order: written as they stand and
// matched by the readers.
inline constexpr std::array<std::string_view, 3> roof_shape_names{"Flat", "Gable", "Hip"};
inline constexpr std::array<std::string_view, 4> tree_variant_names{"Conifer", "Deciduous", "Poplar", "Bush"};
inline constexpr std::array<std::string_view, 3> center_line_names{"None", "Dashed", "Solid"};
inline constexpr std::array<std::string_view, 5> fence_style_names{"Wood", "Picket", "Wire", "Wall", "Hedge"};
inline constexpr std::array<std::string_view, 6> track_structure_names{"Embankment", "Piers",  "Viaduct",
                                                                       "Cutting",    "Tunnel", "None"};

// The value indexes the array with no range check, here and in the four functions below, so it
// must be a declared one: RoofShape::Hip is 2 and gives "Hip", while 3 would read past the end.
constexpr std::string_view roof_shape_name(RoofShape v) { return roof_shape_names[static_cast<std::size_t>(v)]; }
constexpr std::string_view tree_variant_name(TreeVariant v) { return tree_variant_names[static_cast<std::size_t>(v)]; }
constexpr std::string_view center_line_name(CenterLine v) { return center_line_names[static_cast<std::size_t>(v)]; }
constexpr std::string_view fence_style_name(FenceStyle v) { return fence_style_names[static_cast<std::size_t>(v)]; }
constexpr std::string_view track_structure_name(TrackStructure v) {
    return track_structure_names[static_cast<std::size_t>(v)];
}

// Equality is memberwise and exact on doubles, so a point with a NaN coordinate is unequal even to
// itself.
struct SceneryPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const SceneryPoint&) const = default;
};

struct House {
    double width = 0.0;
    double depth = 0.0;
    std::uint8_t floors = 1;
    double floor_height = 0.0;
    RoofShape roof = RoofShape::Gable;
    double roof_pitch = 0.0;
    std::string wall_color;
    std::string roof_color;
    bool operator==(const House&) const = default;
};
struct Tree {
    TreeVariant variant = TreeVariant::Deciduous;
    double height = 0.0;
    std::string color;
    std::uint32_t seed = 0;
    bool operator==(const Tree&) const = default;
};
struct Forest {
    std::vector<SceneryPoint> outline;
    double density = 0.0;
    // Order and repeats count in equality: Conifer, Bush is not equal to Bush, Conifer.
    std::vector<TreeVariant> variants;
    double min_height = 0.0;
    double max_height = 0.0;
    std::uint32_t seed = 0;
    bool operator==(const Forest&) const = default;
};
struct Road {
    std::vector<SceneryPoint> points;
    double width = 0.0;
    std::string color;
    bool smooth = false;
    CenterLine center_line = CenterLine::None;
    bool edge_lines = false;
    bool operator==(const Road&) const = default;
};
struct Fence {
    std::vector<SceneryPoint> points;
    FenceStyle style = FenceStyle::Wood;
    double height = 0.0;
    double post_spacing = 0.0;
    bool operator==(const Fence&) const = default;
};
struct River {
    std::vector<SceneryPoint> points;
    double width = 0.0;
    double depth = 0.0;
    std::string color;
    bool smooth = false;
    bool operator==(const River&) const = default;
};
struct Lake {
    std::vector<SceneryPoint> outline;
    double depth = 0.0;
    std::string color;
    bool smooth = false;
    bool operator==(const Lake&) const = default;
};

// Declared House, Tree, Forest, Road, Fence, River, Lake: the index is the variant order.
using SceneryKind = std::variant<House, Tree, Forest, Road, Fence, River, Lake>;

// The length follows the variant, so one tag too many does not compile, but an alternative added
// without a tag leaves an empty string at the end.
inline constexpr std::array<std::string_view, std::variant_size_v<SceneryKind>> scenery_kind_tags{
    "House", "Tree", "Forest", "Road", "Fence", "River", "Lake"};

// Takes SceneryKind::index(), which must be below 7: a Forest is alternative 2 and gives "Forest".
constexpr std::string_view scenery_kind_tag(std::size_t index) { return scenery_kind_tags[index]; }

struct SceneryObject {
    std::uint32_t id = 0;
    std::optional<std::string> name;
    Point position;
    double rotation = 0.0;
    double altitude = 0.0;
    bool on_terrain = false;
    SceneryKind kind;
    bool operator==(const SceneryObject&) const = default;
};

// A new place and heading for one scenery object.
struct SceneryMove {
    std::uint32_t id = 0;
    Point position;
    double rotation = 0.0;
    bool operator==(const SceneryMove&) const = default;
};

// Height grid: cols x rows samples, row after row, each in tenths of a millimetre.
struct Terrain {
    Point origin;
    double cell_size = 0.0;
    std::uint32_t cols = 0;
    std::uint32_t rows = 0;
    // The sample at (col, row) has index row * cols + col: with 4 columns, column 1 of row 2 is
    // index 9. Sixteen bits of tenths of a millimetre reach from -3276.8 to 3276.7 mm.
    std::vector<std::int16_t> heights;
    std::vector<bool> free;
    bool operator==(const Terrain&) const = default;
};

struct Scenery {
    EntityManager<SceneryObject> objects;
    std::optional<Terrain> terrain;
    // Ordered by track id, so iteration does not depend on the order of insertion. A track mapped
    // to None still has an entry, unlike one that is absent.
    std::map<TrackID, TrackStructure> structures;
    // A terrain counts as content as soon as it is present, even with no samples in it.
    bool empty() const { return objects.empty() && !terrain && structures.empty(); }
    bool operator==(const Scenery&) const = default;
};

struct RectangleTemplate {
    Point origin;
    double width = 0.0;
    double depth = 0.0;
    bool operator==(const RectangleTemplate&) const = default;
};
struct LTemplate {
    Point origin;
    double width = 0.0;
    double depth = 0.0;
    double x_arm = 0.0;
    double y_arm = 0.0;
    std::uint16_t orientation = 0;
    bool operator==(const LTemplate&) const = default;
};
struct UTemplate {
    Point origin;
    double width = 0.0;
    double depth = 0.0;
    double arm = 0.0;
    double base = 0.0;
    std::uint16_t orientation = 0;
    bool operator==(const UTemplate&) const = default;
};

// Declared Rectangle, L, U.
using BaseboardTemplate = std::variant<RectangleTemplate, LTemplate, UTemplate>;

inline constexpr std::array<std::string_view, std::variant_size_v<BaseboardTemplate>> baseboard_template_tags{
    "Rectangle", "L", "U"};

constexpr std::string_view baseboard_template_tag(std::size_t index) { return baseboard_template_tags[index]; }

struct Baseboard {
    std::vector<Point> outline;
    std::optional<BaseboardTemplate> template_;  // "template" in the document
    std::optional<double> margin;
    // With a `margin` of 20 and the entries none, 5, the first edge takes 20 and the second 5.
    // Adding or removing an outline point changes the number of edges, so this list has to change
    // with it.
    std::vector<std::optional<double>> edge_margins;  // one per edge; none follows `margin`
    bool operator==(const Baseboard&) const = default;
};

}  // namespace velmora
