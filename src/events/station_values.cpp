/*
 * Turns what command stations report into JSON for events and replies. The three maps keyed by
 * station id share one template, which differs per caller only in how an entry's value is made;
 * missing locomotives become a plain list.
 */
#include "events/station_values.hpp"

#include "events/hardware_values.hpp"

namespace velmora {
namespace {

using nlohmann::json;

template <class V, class ValueOf>
json station_map_value(const std::map<std::string, V>& map, ValueOf&& value_of) {
    // Starts as an object so that an empty map gives {} and not null.
    json object = json::object();
    for (const auto& [id, value] : map) object[id] = value_of(value);
    return object;
}

}  // namespace

json station_statuses_value(const std::map<std::string, ConnectionState>& statuses) {
    return station_map_value(statuses, [](ConnectionState s) { return std::string(connection_state_name(s)); });
}

json track_powers_value(const std::map<std::string, TrackPower>& powers) {
    return station_map_value(powers, [](TrackPower p) { return std::string(track_power_name(p)); });
}

json station_details_map_value(const std::map<std::string, StationDetails>& details) {
    return station_map_value(details, [](const StationDetails& d) { return station_details_value(d); });
}

json missing_locomotives_value(const std::vector<MissingLocomotive>& missing) {
    // Likewise [] when nothing is missing.
    json list = json::array();
    for (const MissingLocomotive& m : missing) list.push_back(json{{"id", m.id}, {"name", m.name}, {"address", m.address}});
    return list;
}

}  // namespace velmora
