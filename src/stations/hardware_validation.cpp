#include "stations/hardware_validation.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/decimal_text.hpp"
#include "platform/unicode_space.hpp"
#include "platform/utf8.hpp"
#include "stations/layout_orders.hpp"

namespace velmora {
namespace {

// Lenz interfaces answer on XpressNet addresses 1 to 31; 0 is the broadcast address.
constexpr unsigned min_xpressnet_address = 1;
constexpr unsigned max_xpressnet_address = 31;

I18nMessage refusal(std::string key, std::string param = {}, std::string value = {}) {
    I18nMessage message{std::move(key), {}};
    if (!param.empty()) message.params.emplace(std::move(param), std::move(value));
    return message;
}

bool contains_white_space(std::string_view text) {
    const std::vector<char32_t> code_points = utf8_code_points(text);
    return std::ranges::any_of(code_points, is_unicode_space);
}

std::optional<I18nMessage> check_network_endpoint(const std::string& host, std::uint16_t port) {
    if (host.empty() || contains_white_space(host)) return refusal("hardware.error.invalid_host", "host", host);
    if (port == 0) return refusal("hardware.error.invalid_port", "port", "0");
    return std::nullopt;
}

std::optional<I18nMessage> check_lenz(const LenzEndpoint& lenz) {
    // Blanks inside a device path are legal; blanks around it are a slip of the keyboard.
    const std::string_view port = lenz.serial_port;
    if (port.empty() || trim_unicode_space(port).size() != port.size()) {
        return refusal("hardware.error.invalid_serial_port", "port", lenz.serial_port);
    }
    if (lenz.xpressnet_address &&
        (*lenz.xpressnet_address < min_xpressnet_address || *lenz.xpressnet_address > max_xpressnet_address)) {
        return refusal("hardware.error.invalid_xpressnet_address", "address",
                       decimal_text(*lenz.xpressnet_address));
    }
    return std::nullopt;
}

std::optional<I18nMessage> check_endpoint(const CommandStationKind& kind) {
    if (const auto* z21 = std::get_if<Z21Endpoint>(&kind)) return check_network_endpoint(z21->host, z21->port);
    if (const auto* ecos = std::get_if<EcosEndpoint>(&kind)) return check_network_endpoint(ecos->host, ecos->port);
    return check_lenz(std::get<LenzEndpoint>(kind));
}

// The station the factory drives for the list: its first entry, or the built-in Z21.
CommandStationKind driven_kind(const std::vector<CommandStationConfig>& stations) {
    return stations.empty() ? default_station_config().kind : stations.front().kind;
}

void add_range(I18nMessage& message, const CommandStationKind& kind) {
    const LocomotiveAddressRange range = locomotive_address_range(kind);
    message.params.emplace("station", std::string(station_kind_name(kind.index())));
    message.params.emplace("min", decimal_text(range.min));
    message.params.emplace("max", decimal_text(range.max));
}

}  // namespace

std::optional<I18nMessage> check_locomotive_address(const HardwareConfig& hardware, std::uint16_t address) {
    const CommandStationKind kind = driven_kind(hardware.command_stations);
    if (locomotive_address_range(kind).contains(address)) return std::nullopt;
    I18nMessage message = refusal("locomotive.error.address_out_of_range", "address", decimal_text(address));
    add_range(message, kind);
    return message;
}

std::optional<I18nMessage> check_locomotive_function(const HardwareConfig& hardware, std::uint8_t index) {
    const CommandStationKind kind = driven_kind(hardware.command_stations);
    const std::uint8_t max = max_locomotive_function(kind);
    if (index <= max) return std::nullopt;
    I18nMessage message = refusal("locomotive.error.function_unsupported", "index", decimal_text(index));
    message.params.emplace("station", std::string(station_kind_name(kind.index())));
    message.params.emplace("max", decimal_text(max));
    return message;
}

std::optional<I18nMessage> check_locomotive_addresses(const std::vector<CommandStationConfig>& stations,
                                                      const std::vector<NamedAddress>& locomotives) {
    const CommandStationKind kind = driven_kind(stations);
    const LocomotiveAddressRange range = locomotive_address_range(kind);
    std::string names;
    for (const NamedAddress& locomotive : locomotives) {
        if (range.contains(locomotive.address)) continue;
        if (!names.empty()) names += ", ";
        names += locomotive.name + " (" + decimal_text(locomotive.address) + ")";
    }
    if (names.empty()) return std::nullopt;
    I18nMessage message = refusal("hardware.error.locomotive_address_out_of_range", "locomotives", names);
    add_range(message, kind);
    return message;
}

std::optional<I18nMessage> validate_hardware_config(const std::vector<CommandStationConfig>& stations) {
    if (stations.empty()) return refusal("hardware.error.no_station");
    std::set<std::string, std::less<>> seen_ids;
    for (const CommandStationConfig& station : stations) {
        if (!seen_ids.insert(station.id).second) return refusal("hardware.error.duplicate_id", "id", station.id);
        if (auto refused = check_endpoint(station.kind)) return refused;
    }
    return std::nullopt;
}

}  // namespace velmora
