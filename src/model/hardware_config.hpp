#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

inline constexpr std::uint16_t default_z21_port = 21105;

// The host of the built-in Z21 station. A setting, not a constant of the protocol: the usual
// factory address of the station.
std::string default_station_host();

struct Z21Endpoint {
    std::string host;
    std::uint16_t port = default_z21_port;
    bool operator==(const Z21Endpoint&) const = default;
};
struct EcosEndpoint {
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const EcosEndpoint&) const = default;
};
struct LenzEndpoint {
    std::string serial_port;
    std::optional<std::uint8_t> xpressnet_address;
    bool operator==(const LenzEndpoint&) const = default;
};

// Declared Z21, ECoS, Lenz: the index is the variant order.
using CommandStationKind = std::variant<Z21Endpoint, EcosEndpoint, LenzEndpoint>;

inline constexpr std::array<std::string_view, std::variant_size_v<CommandStationKind>> station_kind_names{
    "Z21", "ECoS", "Lenz"};

constexpr std::string_view station_kind_name(std::size_t index) { return station_kind_names[index]; }

struct CommandStationConfig {
    std::string id;
    CommandStationKind kind;
    bool operator==(const CommandStationConfig&) const = default;
};

struct HardwareConfig {
    std::vector<CommandStationConfig> command_stations;
    bool operator==(const HardwareConfig&) const = default;
};

// One Z21 station "z21" on the default host and port 21105.
HardwareConfig default_hardware_config();
CommandStationConfig default_station_config();

}  // namespace velmora
