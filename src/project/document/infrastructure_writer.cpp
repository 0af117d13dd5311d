/*
 * Writes the stored infrastructure as JSON by streaming keys and values to a JsonWriter. The top
 * writer sends each table through write_entity_table, which calls back into the writer of one
 * entity, and that in turn calls the writers of nested values such as points, port references and
 * addresses. Output order is call order, and every key must be followed by exactly one value.
 * Optional data is treated in two ways: some members are written as null when unset, others are
 * left out, and the readers have to accept what results.
 */
#include "project/document/infrastructure_writer.hpp"

#include <array>
#include <cstddef>

#include "project/document/entity_table_writer.hpp"

namespace velmora {

namespace {

// Gives the id maps of doubles a callable of the form they expect, a writer and a value; the port
// tables and the speed limits share it.
void write_number(JsonWriter& w, const double& value) { w.f64(value); }

// The names of each sensor address variant's two members, in the order of its kinds.
constexpr std::array<std::array<MemberName, 2>, 4> sensor_address_members{{
    {"node", "pin"},
    {"address", "input"},
    {"module", "port"},
    {"module", "input"},
}};

// Compares the table above with the names that the readers use, for each row and both members. The
// row number is cast to the kind, so the rows must stand in the order of the enumerators, counted
// from 0.
constexpr bool same_as_the_readers_names() {
    for (std::size_t i = 0; i < sensor_address_members.size(); ++i) {
        const auto kind = static_cast<SensorAddress::Kind>(i);
        if (sensor_address_members[i][0].text() != sensor_address_first_name(kind)) return false;
        if (sensor_address_members[i][1].text() != sensor_address_second_name(kind)) return false;
    }
    return true;
}
// A name changed on one side only stops the build here, before documents could be written that the
// readers do not understand.
static_assert(same_as_the_readers_names());

}  // namespace

void write_json(JsonWriter& w, const Point& point) {
    w.begin_object();
    w.key("x");
    w.f64(point.x);
    w.key("y");
    w.f64(point.y);
    w.end_object();
}

void write_optional_point_field(JsonWriter& w, MemberName name, const std::optional<Point>& point) {
    w.key(name);
    // The key is already out at this point, so the unset case must still write a value; null keeps
    // the object well formed.
    if (point) {
        write_json(w, *point);
    } else {
        w.null();
    }
}

void write_track_vendor(JsonWriter& w, TrackVendor vendor) {
    w.key("vendor");
    w.string(vendor_name(vendor));
}

void write_u64_field(JsonWriter& w, MemberName name, std::uint64_t value) {
    w.key(name);
    w.u64(value);
}

void write_json(JsonWriter& w, const FlexNode& node) {
    w.begin_object();
    w.key("position");
    // Only the position is always a point. A handle that is unset still appears, as null, so a
    // node has the same three members in every case.
    write_json(w, node.position);
    write_optional_point_field(w, "left_handle", node.left_handle);
    write_optional_point_field(w, "right_handle", node.right_handle);
    w.end_object();
}

void write_json(JsonWriter& w, const FlexibleData& data) {
    w.begin_object();
    w.key("path");
    w.begin_array();
    // The nodes are written in list order, which is the order in which the reader puts them back.
    for (const FlexNode& node : data.path) write_json(w, node);
    w.end_array();
    w.key("length");
    w.f64(data.length);
    w.end_object();
}

void write_flexible_data_field(JsonWriter& w, const std::optional<FlexibleData>& data) {
    w.key("flexible_data");
    if (data) {
        write_json(w, *data);
    } else {
        w.null();
    }
}

void write_port_offsets(JsonWriter& w, const std::unordered_map<PortID, double>& offsets) {
    w.key("port_offsets");
    w.id_map(offsets, write_number);
}

void write_port_altitudes(JsonWriter& w, const std::unordered_map<PortID, double>& altitudes) {
    // Returns before the key is written, since a key without a value would break the enclosing
    // object. The offsets above are written even when empty.
    if (altitudes.empty()) return;
    w.key("port_altitudes");
    w.id_map(altitudes, write_number);
}

// Writes one track in a fixed member order. The unset values differ on purpose of form:
// "flexible_data" becomes null, while empty port altitudes and an unset real length leave no
// member at all.
void serialize(JsonWriter& w, const TrackInstance& track) {
    w.begin_object();
    w.key("id");
    w.u64(track.id);
    write_track_vendor(w, track.vendor);
    w.key("reference");
    w.string(track.reference);
    write_u64_field(w, "definition", track.definition);
    w.key("position");
    write_json(w, track.position);
    w.key("rotation");
    w.f64(track.rotation);
    write_u64_field(w, "active_path_id", track.active_path_id);
    write_flexible_data_field(w, track.flexible_data);
    write_port_offsets(w, track.port_offsets);
    write_port_altitudes(w, track.port_altitudes);
    if (track.real_length) {
        w.key("real_length");
        w.f64(*track.real_length);
    }
    w.end_object();
}

// The caller writes the key first, so the same object serves as "a" and "b" of a connection and as
// "from" and "to" of a block.
void write_json(JsonWriter& w, const PortReference& ref) {
    w.begin_object();
    w.key("track");
    w.u64(ref.track);
    write_u64_field(w, "port", ref.port);
    w.end_object();
}

void write_json(JsonWriter& w, const Connectivity& connection) {
    w.begin_object();
    w.key("id");
    w.u64(connection.id);
    w.key("a");
    write_json(w, connection.a);
    w.key("b");
    write_json(w, connection.b);
    w.end_object();
}

void write_json(JsonWriter& w, const Block& block) {
    w.begin_object();
    w.key("id");
    w.u64(block.id);
    w.key("name");
    w.string(block.name);
    w.key("from");
    write_json(w, block.from);
    w.key("to");
    write_json(w, block.to);
    // Stays in the object as null when the block is not reserved, unlike the optional members of a
    // track that are left out.
    write_optional_id_field(w, "reserved_by", block.reserved_by);
    w.key("occupied");
    w.boolean(block.occupied);
    w.end_object();
}

void write_json(JsonWriter& w, const SensorAddress& address) {
    w.begin_object();
    w.key("type");
    w.string(sensor_address_tag(address.kind));
    const auto kind = static_cast<std::size_t>(address.kind);
    // The kind selects the pair of names for the two stored numbers: kind 2 with first 5 and
    // second 3 gives "module": 5 and "port": 3. A kind outside the table takes row 0, which keeps
    // the index within bounds.
    const auto& members = sensor_address_members[kind < sensor_address_members.size() ? kind : 0];
    w.key(members[0]);
    w.u64(address.first);
    w.key(members[1]);
    w.u64(address.second);
    w.end_object();
}

void write_json(JsonWriter& w, const NetworkPosition& position) {
    w.begin_object();
    w.key("track_id");
    w.u64(position.track_id);
    w.key("path_id");
    w.u64(position.path_id);
    w.key("abscissa");
    w.f64(position.abscissa);
    w.end_object();
}

// The name parameter is what separates this overload from the one above: it adds a member to an
// open object, while the other writes a bare value.
void write_json(JsonWriter& w, MemberName name, const NetworkPosition& position) {
    w.key(name);
    write_json(w, position);
}

void write_json(JsonWriter& w, const Sensor& sensor) {
    w.begin_object();
    w.key("id");
    w.u64(sensor.id);
    w.key("address");
    write_json(w, sensor.address);
    w.key("is_inverted");
    w.boolean(sensor.is_inverted);
    // These calls write key and value together, so no w.key may stand before them.
    write_json(w, "from", sensor.from);
    write_json(w, "to", sensor.to);
    write_optional_id_field(w, "block_id", sensor.block_id);
    w.key("state");
    w.boolean(sensor.state);
    w.end_object();
}

// Writes a bare string without a key; the caller supplies "kind" or uses the value on its own.
void write_json(JsonWriter& w, ActuatorKind kind) { w.string(actuator_kind_name(kind)); }

void write_json(JsonWriter& w, const Actuator& actuator) {
    w.begin_object();
    w.key("id");
    w.u64(actuator.id);
    w.key("track_id");
    w.u64(actuator.track_id);
    w.key("role");
    w.string(actuator.role);
    w.key("kind");
    write_json(w, actuator.kind);
    w.key("label");
    w.string(actuator.label);
    w.key("address");
    w.u64(actuator.address);
    w.key("address_chosen");
    // Written even when true, the value a reader assumes for an absent member, so the document
    // states it explicitly.
    w.boolean(actuator.address_chosen);
    w.key("state");
    w.string(actuator.state);
    w.key("is_inverted");
    w.boolean(actuator.is_inverted);
    w.key("mapping");
    // The mapping is keyed by setting names and not by ids, hence text_map; the lambda widens each
    // 32-bit output for u64.
    w.text_map(actuator.mapping, [](JsonWriter& out, std::uint32_t value) { out.u64(value); });
    w.end_object();
}

void write_json(JsonWriter& w, const SpeedLimits& limits) {
    w.begin_object();
    // Each map is tested on its own. With only block limits set, the object holds "blocks" and
    // nothing else; with none set it is {}.
    if (!limits.tracks.empty()) {
        w.key("tracks");
        w.id_map(limits.tracks, write_number);
    }
    if (!limits.blocks.empty()) {
        w.key("blocks");
        w.id_map(limits.blocks, write_number);
    }
    if (!limits.diverging.empty()) {
        w.key("diverging");
        w.id_map(limits.diverging, write_number);
    }
    w.end_object();
}

void write_json(JsonWriter& w, const Level& level) {
    w.begin_object();
    w.key("id");
    w.u64(level.id);
    w.key("name");
    w.string(level.name);
    w.key("altitude");
    w.f64(level.altitude);
    w.end_object();
}

void write_levels(JsonWriter& w, const EntityManager<Level>& levels) {
    // write_json is overloaded, so its bare name cannot be passed to a deduced parameter; the
    // lambda fixes the overload for Level. The table calls for the infrastructure do the same.
    write_entity_table(w, levels, [](JsonWriter& out, const Level& level) { write_json(out, level); });
}

void write_json(JsonWriter& w, const Infrastructure& infra) {
    w.begin_object();
    w.key("tracks");
    // The five tables from here to the actuators are written even when empty, so their next ids
    // are kept.
    write_entity_table(w, infra.tracks, [](JsonWriter& out, const TrackInstance& t) { serialize(out, t); });
    w.key("connectivities");
    write_entity_table(w, infra.connectivities, [](JsonWriter& out, const Connectivity& c) { write_json(out, c); });
    w.key("blocks");
    write_entity_table(w, infra.blocks, [](JsonWriter& out, const Block& b) { write_json(out, b); });
    w.key("sensors");
    write_entity_table(w, infra.sensors, [](JsonWriter& out, const Sensor& s) { write_json(out, s); });
    w.key("actuators");
    write_entity_table(w, infra.actuators, [](JsonWriter& out, const Actuator& a) { write_json(out, a); });
    // Without limits the member is left out, and the reader's fresh Infrastructure then supplies
    // empty ones.
    if (!infra.speed_limits.empty()) {
        w.key("speed_limits");
        write_json(w, infra.speed_limits);
    }
    // An empty level table is left out together with its next id.
    if (!infra.levels.empty()) {
        w.key("levels");
        write_levels(w, infra.levels);
    }
    w.end_object();
}

}  // namespace velmora
