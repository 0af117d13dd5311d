#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/scenery_types.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

void write_json(JsonWriter& w, RoofShape roof);
void write_tree_variant(JsonWriter& w, TreeVariant variant);
void write_json(JsonWriter& w, CenterLine line);
void write_json(JsonWriter& w, FenceStyle style);
void write_json(JsonWriter& w, TrackStructure structure);

void write_json(JsonWriter& w, const SceneryPoint& point);  // {"x", "y", "z"}
// A member holding an array of scenery points, under the caller's name.
void write_scenery_points_field(JsonWriter& w, MemberName name, const std::vector<SceneryPoint>& points);
void write_json(JsonWriter& w, const SceneryKind& kind);  // tagged by "type", written first
// "name" is left out when there is none, "altitude" when it is 0.0, "on_terrain" when false.
void write_json(JsonWriter& w, const SceneryObject& object);

// The base64 text of the samples as little-endian 16-bit values.
std::string encode_terrain_heights(const std::vector<std::int16_t>& heights);
// The base64 text of the flags packed eight to a byte, least significant bit first; empty when
// no flag is set (the member is then left out).
std::string encode_terrain_free_mask(const std::vector<bool>& free);
// "free", written only when at least one flag is set.
void write_terrain_free_mask(JsonWriter& w, const std::vector<bool>& free);
void write_json(JsonWriter& w, const Terrain& terrain);

// "objects", then "terrain" when present, then "structures" when not empty. The document leaves
// the whole member out when Scenery::empty() holds; that test is the caller's.
void write_json(JsonWriter& w, const Scenery& scenery);

void write_json(JsonWriter& w, const BaseboardTemplate& tmpl);  // tagged by "type", written first
// "template" is left out when the outline is not tied to one, "margin" when unset.
void write_json(JsonWriter& w, const Baseboard& baseboard);

}  // namespace velmora
