/*
 * Writes the hardware configuration as JSON, in the member layout that the hardware reader
 * accepts. The configuration's writer loops over the stations and hands each to the station
 * writer, which puts the kind's own members directly beside "id" and "kind" instead of in a nested
 * object.
 */
#include "project/document/hardware_writer.hpp"

#include <variant>

namespace velmora {

namespace {

void write_host_and_port(JsonWriter& w, const std::string& host, std::uint16_t port) {
    w.key("host");
    w.string(host);
    w.key("port");
    w.u64(port);
}

}  // namespace

void write_address_byte_field(JsonWriter& w, MemberName name, const std::optional<std::uint8_t>& value) {
    if (!value) return;
    w.key(name);
    w.u64(*value);
}

void write_json(JsonWriter& w, const CommandStationConfig& station) {
    w.begin_object();
    w.key("id");
    w.string(station.id);
    w.key("kind");
    // The name is looked up by the variant's index, so the name table and the variant's
    // alternatives must keep the same order.
    w.string(station_kind_name(station.kind.index()));
    if (const auto* z21 = std::get_if<Z21Endpoint>(&station.kind)) {
        write_host_and_port(w, z21->host, z21->port);
    } else if (const auto* ecos = std::get_if<EcosEndpoint>(&station.kind)) {
        write_host_and_port(w, ecos->host, ecos->port);
    } else if (const auto* lenz = std::get_if<LenzEndpoint>(&station.kind)) {
        w.key("serial_port");
        w.string(lenz->serial_port);
        write_address_byte_field(w, "xpressnet_address", lenz->xpressnet_address);
    }
    w.end_object();
}

void write_json(JsonWriter& w, const HardwareConfig& hardware) {
    w.begin_object();
    w.key("command_stations");
    w.begin_array();
    for (const CommandStationConfig& station : hardware.command_stations) write_json(w, station);
    w.end_array();
    w.end_object();
}

}  // namespace velmora
