#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "model/geometry_types.hpp"
#include "model/track_definition.hpp"

namespace velmora {

using TrackID = std::uint32_t;
using BlockID = std::uint32_t;
using SensorID = std::uint32_t;
using ActuatorID = std::uint32_t;
using ConnectionID = std::uint32_t;
using LevelID = std::uint32_t;

// All 64 bits set: the placed track names no catalogue piece.
inline constexpr DefinitionID no_definition = 0xFFFFFFFFFFFFFFFFull;

struct FlexNode {
    Point position;
    std::optional<Point> left_handle;
    std::optional<Point> right_handle;
    bool operator==(const FlexNode&) const = default;
};

struct FlexibleData {
    std::vector<FlexNode> path;
    double length = 0.0;
    bool operator==(const FlexibleData&) const = default;
};

struct TrackInstance {
    TrackID id = 0;
    TrackVendor vendor = TrackVendor::Generic;
    std::string reference;
    DefinitionID definition = no_definition;
    Point position;
    double rotation = 0.0;
    PathID active_path_id = 0;
    std::optional<FlexibleData> flexible_data;
    std::unordered_map<PortID, double> port_offsets;
    std::unordered_map<PortID, double> port_altitudes;
    std::optional<double> real_length;
    bool operator==(const TrackInstance&) const = default;
};

struct PortReference {
    TrackID track = 0;
    PortID port = 0;
    bool operator==(const PortReference&) const = default;
    auto operator<=>(const PortReference&) const = default;
};

// Track ids are dense and the walks look up the ports of one track after those of its neighbour:
// the track id makes the high bits, so the ports of neighbouring tracks lie side by side in an
// open-addressing table instead of a cache miss apart. Port ids are hashes of their names, so
// their low bits tell the ports of one track apart.
struct PortReferenceHash {
    std::size_t operator()(const PortReference& r) const noexcept {
        return (static_cast<std::size_t>(r.track) << 9) ^ static_cast<std::size_t>(r.port & 0x1ff);
    }
};

struct Connectivity {
    ConnectionID id = 0;
    PortReference a;
    PortReference b;
    bool operator==(const Connectivity&) const = default;
};

struct Block {
    BlockID id = 0;
    std::string name;
    PortReference from;
    PortReference to;
    std::optional<std::uint32_t> reserved_by;
    bool occupied = false;
    bool operator==(const Block&) const = default;
};

struct NetworkPosition {
    TrackID track_id = 0;
    PathID path_id = 0;
    double abscissa = 0.0;
    bool operator==(const NetworkPosition&) const = default;
};

// Occupancy detector address; every member is one byte on the wire.
struct SensorAddress {
    enum class Kind : std::uint8_t { Wio, RBus, S88, Rs };
    Kind kind = Kind::Wio;
    std::uint8_t first = 0;   // node, address or module
    std::uint8_t second = 0;  // pin, input or port
    bool operator==(const SensorAddress&) const = default;
    auto operator<=>(const SensorAddress&) const = default;

    static SensorAddress wio(std::uint8_t node, std::uint8_t pin) { return {Kind::Wio, node, pin}; }
    static SensorAddress rbus(std::uint8_t address, std::uint8_t input) { return {Kind::RBus, address, input}; }
    static SensorAddress s88(std::uint8_t module, std::uint8_t port) { return {Kind::S88, module, port}; }
    static SensorAddress rs(std::uint8_t module, std::uint8_t input) { return {Kind::Rs, module, input}; }
};

struct SensorAddressHash {
    std::size_t operator()(const SensorAddress& a) const noexcept {
        return (static_cast<std::size_t>(a.kind) << 16) | (static_cast<std::size_t>(a.first) << 8) | a.second;
    }
};

// The "type" tag of each variant (in declaration order), and the names of its two members.
inline constexpr std::array<std::string_view, 4> sensor_address_tags{"Wio", "RBus", "S88", "RS"};

constexpr std::string_view sensor_address_tag(SensorAddress::Kind k) {
    const auto i = static_cast<std::size_t>(k);
    return i < sensor_address_tags.size() ? sensor_address_tags[i] : sensor_address_tags[0];
}
constexpr std::string_view sensor_address_first_name(SensorAddress::Kind k) {
    switch (k) {
        case SensorAddress::Kind::Wio: return "node";
        case SensorAddress::Kind::RBus: return "address";
        case SensorAddress::Kind::S88: return "module";
        case SensorAddress::Kind::Rs: return "module";
    }
    return "node";
}
constexpr std::string_view sensor_address_second_name(SensorAddress::Kind k) {
    switch (k) {
        case SensorAddress::Kind::Wio: return "pin";
        case SensorAddress::Kind::RBus: return "input";
        case SensorAddress::Kind::S88: return "port";
        case SensorAddress::Kind::Rs: return "input";
    }
    return "pin";
}

struct Sensor {
    SensorID id = 0;
    SensorAddress address;
    bool is_inverted = false;
    NetworkPosition from;
    NetworkPosition to;
    std::optional<BlockID> block_id;
    bool state = false;
    bool operator==(const Sensor&) const = default;
};

enum class ActuatorKind : std::uint8_t { Binary, Discrete, Mapping };

// In declaration order: written as they stand and matched by the readers.
inline constexpr std::array<std::string_view, 3> actuator_kind_names{"Binary", "Discrete", "Mapping"};

constexpr std::string_view actuator_kind_name(ActuatorKind k) {
    const auto i = static_cast<std::size_t>(k);
    return i < actuator_kind_names.size() ? actuator_kind_names[i] : actuator_kind_names[0];
}

struct Actuator {
    ActuatorID id = 0;
    TrackID track_id = 0;
    std::string role;
    ActuatorKind kind = ActuatorKind::Binary;
    std::string label;
    std::uint16_t address = 0;
    bool address_chosen = false;
    std::string state = "Straight";
    bool is_inverted = false;
    std::unordered_map<std::string, std::uint32_t> mapping;
    bool operator==(const Actuator&) const = default;
};

struct SpeedLimits {
    std::map<TrackID, double> tracks;
    std::map<BlockID, double> blocks;
    std::map<TrackID, double> diverging;
    bool empty() const { return tracks.empty() && blocks.empty() && diverging.empty(); }
    bool operator==(const SpeedLimits&) const = default;
};

struct Level {
    LevelID id = 0;
    std::string name;
    double altitude = 0.0;
    bool operator==(const Level&) const = default;
};

// A placed track whose vendor and reference name no catalogue piece, found at load.
struct UnknownTrackReference {
    TrackID track_id = 0;
    TrackVendor vendor = TrackVendor::Generic;
    std::string reference;
    bool operator==(const UnknownTrackReference&) const = default;
};

}  // namespace velmora
