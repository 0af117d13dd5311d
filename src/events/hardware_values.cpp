/*
 * Turns the command-station configuration and a station's reported details into JSON trees. Each
 * configured station goes through one helper, which writes the common id and kind and then the
 * members of whichever connection variant it holds.
 */
#include "events/hardware_values.hpp"

#include <variant>

namespace velmora {
namespace {

using nlohmann::json;

json station_value(const CommandStationConfig& station) {
    json value{{"id", station.id}, {"kind", station_kind_name(station.kind.index())}};
    // The variant holds one alternative, so at most one branch runs; any other kind yields just id
    // and kind.
    if (const auto* z21 = std::get_if<Z21Endpoint>(&station.kind)) {
        value["host"] = z21->host;
        value["port"] = z21->port;
    } else if (const auto* ecos = std::get_if<EcosEndpoint>(&station.kind)) {
        value["host"] = ecos->host;
        value["port"] = ecos->port;
    } else if (const auto* lenz = std::get_if<LenzEndpoint>(&station.kind)) {
        value["serial_port"] = lenz->serial_port;
        // Left out, not written as null, when no address is set.
        if (lenz->xpressnet_address) value["xpressnet_address"] = *lenz->xpressnet_address;
    }
    return value;
}

}  // namespace

json hardware_config_value(const HardwareConfig& hardware) {
    // Starts as an array so that a config without stations gives [] and not null.
    json stations = json::array();
    for (const CommandStationConfig& station : hardware.command_stations) stations.push_back(station_value(station));
    return json{{"command_stations", std::move(stations)}};
}

json station_details_value(const StationDetails& details) {
    json value{{"kind", "Lenz"}};
    if (details.interface_address) value["interface_address"] = *details.interface_address;
    return value;
}

}  // namespace velmora
