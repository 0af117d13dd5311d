#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/command_station.hpp"

namespace velmora {

// What the station reports, as the values of the execution loop's events and of the hardware
// commands' replies: station ids ascending by bytes.
nlohmann::json station_statuses_value(const std::map<std::string, ConnectionState>& statuses);
nlohmann::json track_powers_value(const std::map<std::string, TrackPower>& powers);
// Each entry as `station_details_value` writes it.
nlohmann::json station_details_map_value(const std::map<std::string, StationDetails>& details);
// {"id", "name", "address"} each, in the list's order.
nlohmann::json missing_locomotives_value(const std::vector<MissingLocomotive>& missing);

}  // namespace velmora
