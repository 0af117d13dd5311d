#pragma once

// Readers of the placed track network of a project document: the entities of the tables
// "tracks", "connectivities", "blocks" and "sensors", and the types inside them. The command
// decoders of a vendor and of a sensor address use the same readers, so their names, members
// and errors are those of a project document.

#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/infrastructure_types.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// Id keys to records; the key indexes the table, the record's own "id" stays as read.
ReadResult<std::unordered_map<TrackID, TrackInstance>> read_track_entities(const nlohmann::json& value);
ReadResult<std::unordered_map<ConnectionID, Connectivity>> read_connectivity_entities(const nlohmann::json& value);
ReadResult<std::unordered_map<BlockID, Block>> read_block_entities(const nlohmann::json& value);
ReadResult<std::unordered_map<SensorID, Sensor>> read_sensor_entities(const nlohmann::json& value);

// One placed track: "id", "vendor", "reference", "position", "rotation", "active_path_id" and
// "port_offsets" required; without "definition" it names no catalogue piece.
ReadResult<TrackInstance> track_instance_from_value(const nlohmann::json& value);
// All three members required.
ReadResult<Connectivity> connectivity_from_value(const nlohmann::json& value);
// "id", "from", "to" and "occupied" required; the name is empty and the block free when absent.
ReadResult<Block> block_from_value(const nlohmann::json& value);
// "id", "address" (also read as "hardware_address"), "from", "to" and "state" required.
ReadResult<Sensor> sensor_from_value(const nlohmann::json& value);
ReadResult<PortReference> port_reference_from_value(const nlohmann::json& value);

// A vendor name ("Marklin" is read as Maerklin), as a text or {"Name": null}.
ReadResult<TrackVendor> track_vendor_from_value(const nlohmann::json& value);
ReadResult<TrackVendor> track_vendor_from_name(std::string_view name);

ReadResult<std::vector<FlexNode>> read_flex_node_list(const nlohmann::json& value);
ReadResult<FlexNode> flex_node_from_value(const nlohmann::json& value);
// "flexible_data" when not null: "path" and "length", both required.
ReadResult<FlexibleData> flexible_data_from_value(const nlohmann::json& value);

// Port ids (64-bit keys) to numbers, kept exactly as read.
ReadResult<std::unordered_map<PortID, double>> read_port_value_map(const nlohmann::json& value);

// Tagged by "type" ("Wio", "RBus", "S88", "RS") anywhere among its members, or [tag, a, b].
ReadResult<SensorAddress> sensor_address_from_value(const nlohmann::json& value);
// The two members of one variant, from the members the tag reader kept.
ReadResult<SensorAddress> sensor_address_wio_from_content(const Members& members);
ReadResult<SensorAddress> sensor_address_rbus_from_content(const Members& members);
ReadResult<SensorAddress> sensor_address_s88_from_content(const Members& members);
ReadResult<SensorAddress> sensor_address_rs_from_content(const Members& members);

}  // namespace velmora
