#pragma once

// Readers of the scenery's value types, shared by the project document and the scenery
// commands: the seven object kinds, their points and enumerations, and the structures under
// tracks.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/scenery_types.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// {"x", "y", "z"} with "z" 0 when absent, or [x, y] / [x, y, z]; expected "struct SceneryPoint".
ReadResult<SceneryPoint> scenery_point_from_value(const nlohmann::json& value);

ReadResult<RoofShape> roof_shape_from_value(const nlohmann::json& value);
ReadResult<TreeVariant> tree_variant_from_value(const nlohmann::json& value);
ReadResult<FenceStyle> fence_style_from_value(const nlohmann::json& value);
ReadResult<CenterLine> road_line_from_value(const nlohmann::json& value);

// A kind tagged by "type" ("House", "Tree", "Forest", "Road", "Fence", "River", "Lake") in object
// or array form; expected "internally tagged enum SceneryKind".
ReadResult<SceneryKind> scenery_kind_from_value(const nlohmann::json& value);

// The variant readers, on the members kept by the tag reader.
ReadResult<SceneryKind> read_house(const Members& members);
ReadResult<SceneryKind> read_tree(const Members& members);
ReadResult<SceneryKind> read_forest(const Members& members);
ReadResult<SceneryKind> read_road(const Members& members);
ReadResult<SceneryKind> read_fence(const Members& members);
ReadResult<SceneryKind> read_river(const Members& members);
ReadResult<SceneryKind> read_lake(const Members& members);

// The value published for one object: "name" only when it has one, "altitude" only when not 0,
// "on_terrain" only when true; the kind tagged by "type" with every member of its variant.
nlohmann::json scenery_point_value(const SceneryPoint& point);
nlohmann::json scenery_kind_value(const SceneryKind& kind);
nlohmann::json scenery_object_value(const SceneryObject& object);

// The structures under tracks as published ("scenery.structures"): the decimal track id to the
// structure's name.
nlohmann::json track_structures_value(const std::map<TrackID, TrackStructure>& structures);

// Adds `name` with the text, or null when there is none.
void write_optional_text_field(nlohmann::json& object, std::string_view name, const std::optional<std::string>& text);

// One element of a move of scenery objects: {"id", "position", "rotation"}, all required, or the
// array of the three; expected "struct SceneryMove".
ReadResult<SceneryMove> scenery_move_from_value(const nlohmann::json& value);

// "Embankment", "Piers", "Viaduct", "Cutting", "Tunnel" or "None", exact case.
ReadResult<TrackStructure> deserialize_track_structure(std::string_view name);
// One structure value: its name, or {"Name": null}.
ReadResult<TrackStructure> track_structure_from_value(const nlohmann::json& value);

}  // namespace velmora
