#pragma once

#include <nlohmann/json.hpp>

#include "model/command_station.hpp"
#include "model/hardware_config.hpp"

namespace velmora {

// {"command_stations": [...]}, each entry with the members the document gives it.
nlohmann::json hardware_config_value(const HardwareConfig& hardware);

// {"kind": "Lenz"} and "interface_address" once the interface has reported it.
nlohmann::json station_details_value(const StationDetails& details);

}  // namespace velmora
