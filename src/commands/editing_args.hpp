#pragma once

// Argument readers of the layout-editing commands that the document readers do not already
// give. The others are the document's own: point_from_value, port_reference_from_value,
// network_position_from_value, sensor_address_from_value, track_vendor_from_value,
// read_port_value_map, read_flex_node_list, and read_u32 / read_u64 for the ids.

#include <utility>

#include <nlohmann/json.hpp>

#include "model/infrastructure_types.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// One connection of a piece being placed: a port of a track already there and the port id of
// the new piece that joins it.
struct PlacementLink {
    PortReference existing;
    PortID port = 0;
    bool operator==(const PlacementLink&) const = default;
};

// [PortReference, port id]; expected "a tuple of size 2".
ReadResult<PlacementLink> placement_link_from_value(const nlohmann::json& value);

// One track of a batch move: where it goes and its new rotation in degrees.
struct TrackMove {
    TrackID id = 0;
    Point position;
    double rotation = 0;
    bool operator==(const TrackMove&) const = default;
};

// {"id", "position", "rotation"}.
ReadResult<TrackMove> track_move_from_value(const nlohmann::json& value);

// [PortReference, PortReference]; expected "a tuple of size 2".
ReadResult<std::pair<PortReference, PortReference>> port_pair_from_value(const nlohmann::json& value);

}  // namespace velmora
