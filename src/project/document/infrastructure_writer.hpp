#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "model/track_definition.hpp"
#include "model/geometry_types.hpp"
#include "platform/json_writer.hpp"
#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/infrastructure_types.hpp"

namespace velmora {

// Record writers of the "infra" member. Each writes one value (or one member where its name
// says "field") with the writer's own style; the command replies use them on their own.

void write_json(JsonWriter& w, const Point& point);  // {"x", "y"}
// A member holding a point, or null.
void write_optional_point_field(JsonWriter& w, MemberName name, const std::optional<Point>& point);

// "vendor": the vendor's name, "Maerklin" included.
void write_track_vendor(JsonWriter& w, TrackVendor vendor);
// A member whose value is an unsigned 64-bit integer ("port", "definition").
void write_u64_field(JsonWriter& w, MemberName name, std::uint64_t value);

void write_json(JsonWriter& w, const FlexNode& node);
void write_json(JsonWriter& w, const FlexibleData& data);
// "flexible_data": the object, or null for a piece that is not flexible.
void write_flexible_data_field(JsonWriter& w, const std::optional<FlexibleData>& data);
// "port_offsets", always written ({} when empty).
void write_port_offsets(JsonWriter& w, const std::unordered_map<PortID, double>& offsets);
// "port_altitudes", written only when it holds an entry.
void write_port_altitudes(JsonWriter& w, const std::unordered_map<PortID, double>& altitudes);

// One placed track: the "tracks" entries and the replies of get_track and get_all_tracks.
void serialize(JsonWriter& w, const TrackInstance& track);

void write_json(JsonWriter& w, const PortReference& ref);  // {"track", "port"}
void write_json(JsonWriter& w, const Connectivity& connection);
void write_json(JsonWriter& w, const Block& block);
void write_json(JsonWriter& w, const SensorAddress& address);  // tagged by "type", written first
void write_json(JsonWriter& w, const NetworkPosition& position);
// A member holding a network position under the caller's name ("position", "from", "to").
void write_json(JsonWriter& w, MemberName name, const NetworkPosition& position);
void write_json(JsonWriter& w, const Sensor& sensor);
void write_json(JsonWriter& w, ActuatorKind kind);
void write_json(JsonWriter& w, const Actuator& actuator);
void write_json(JsonWriter& w, const SpeedLimits& limits);  // only the maps that have an entry
void write_json(JsonWriter& w, const Level& level);
// The level table with its "next_id".
void write_levels(JsonWriter& w, const EntityManager<Level>& levels);

// The "infra" object: the stored tables only, never the catalogue or the derived tables.
void write_json(JsonWriter& w, const Infrastructure& infra);

}  // namespace velmora
