#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/geometry_types.hpp"
#include "model/scale.hpp"

namespace velmora {

using PortID = std::uint64_t;
using PathID = std::uint64_t;
using DefinitionID = std::uint64_t;

// Stored in one byte; the numeric order is also the vendor order of the bill of materials.
enum class TrackVendor : std::uint8_t { Fleischmann = 0, Maerklin = 1, Jouef = 2, Peco = 3, Rokuhan = 4, Generic = 5 };

constexpr std::string_view vendor_name(TrackVendor v) {
    switch (v) {
        case TrackVendor::Fleischmann: return "Fleischmann";
        case TrackVendor::Maerklin: return "Maerklin";
        case TrackVendor::Jouef: return "Jouef";
        case TrackVendor::Peco: return "Peco";
        case TrackVendor::Rokuhan: return "Rokuhan";
        case TrackVendor::Generic: return "Generic";
    }
    return "Generic";
}

enum class TrackType : std::uint8_t { Fixed = 0, Flexible = 1, Turnout = 2 };

constexpr std::string_view track_type_name(TrackType t) {
    switch (t) {
        case TrackType::Fixed: return "Fixed";
        case TrackType::Flexible: return "Flexible";
        case TrackType::Turnout: return "Turnout";
    }
    return "Fixed";
}

struct TrackPort {
    PortID id = 0;
    std::string label;
    Point position;
    double rotation = 0.0;  // heading in degrees in which a train leaves through this port
    bool operator==(const TrackPort&) const = default;
};

struct TrackPath {
    PathID id = 0;
    PortID from_port = 0;
    PortID to_port = 0;
    double length = 0.0;
    // actuator role -> state required for this path to be the active one
    std::unordered_map<std::string, std::string> required_settings;
    bool operator==(const TrackPath&) const = default;
};

struct TrackDefinition {
    DefinitionID id = 0;
    TrackVendor vendor = TrackVendor::Generic;
    std::string reference;
    std::string label;
    TrackType track_type = TrackType::Fixed;
    std::vector<PortID> ports;
    std::vector<PathID> paths;
    std::optional<Scale> scale;
    std::optional<std::string> series;
    bool operator==(const TrackDefinition&) const = default;
};

// The three catalogue tables of an infrastructure. They are built from code, never stored in the
// project document. The next-id counters mirror the other entity tables; the catalogue never
// draws from them.
struct CatalogueTables {
    std::unordered_map<PortID, TrackPort> ports;
    std::uint32_t ports_next_id = 0;
    std::unordered_map<PathID, TrackPath> paths;
    std::uint32_t paths_next_id = 0;
    std::unordered_map<DefinitionID, TrackDefinition> definitions;
    std::uint32_t definitions_next_id = 0;
    bool operator==(const CatalogueTables&) const = default;
};

// The catalogue record with that id, or null when the tables hold none.
inline const TrackDefinition* find_definition(const CatalogueTables& tables, DefinitionID id) {
    auto it = tables.definitions.find(id);
    return it == tables.definitions.end() ? nullptr : &it->second;
}
inline const TrackPath* find_path(const CatalogueTables& tables, PathID id) {
    auto it = tables.paths.find(id);
    return it == tables.paths.end() ? nullptr : &it->second;
}
inline const TrackPort* find_port(const CatalogueTables& tables, PortID id) {
    auto it = tables.ports.find(id);
    return it == tables.ports.end() ? nullptr : &it->second;
}

}  // namespace velmora
