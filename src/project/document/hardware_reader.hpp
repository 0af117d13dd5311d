#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "model/hardware_config.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// "hardware": {"command_stations"} or [command_stations]; without the member, the default
// configuration's one Z21 station; a present but empty list stays empty.
ReadResult<HardwareConfig> hardware_config_from_value(const nlohmann::json& value);

// "command_stations": an array of station objects, in document order.
ReadResult<std::vector<CommandStationConfig>> read_command_stations(const nlohmann::json& value);

// One station: an object (the array form is not accepted) whose "id" is a required text and
// whose other members are the station's kind.
ReadResult<CommandStationConfig> command_station_config_from_value(const nlohmann::json& value);

// The station's kind from its members other than "id": the tag "kind" ("Z21", "ECoS", "Lenz",
// or the index 0, 1, 2); "host" and "port" required for Z21 and ECoS; for Lenz "serial_port"
// (empty when absent) and "xpressnet_address" (none when absent or null). Hosts, ports and
// addresses are not checked here.
ReadResult<CommandStationKind> deserialize_command_station_kind(const Members& members);

}  // namespace velmora
