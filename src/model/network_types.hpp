#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "model/infrastructure_types.hpp"
#include "model/travel_records.hpp"

namespace velmora {

// One stretch of one placed track's path covered by a train, a sensor or passed on a walk.
struct TrackSpan {
    TrackID track_id = 0;
    PathID path_id = 0;
    double from = 0.0;
    double to = 0.0;
    double length_factor = 1.0;
    bool operator==(const TrackSpan&) const = default;
};

// A sensor's stored stretch: [track_id, path_id, from abscissa, to abscissa].
struct TrackSegment {
    TrackID track_id = 0;
    PathID path_id = 0;
    double from = 0.0;
    double to = 0.0;
    bool operator==(const TrackSegment&) const = default;
};

struct RouteStep {
    TrackID track_id = 0;
    PathID path_id = 0;
    bool operator==(const RouteStep&) const = default;
};

struct Route {
    std::uint32_t id = 0;
    BlockEnd from;
    BlockEnd to;
    std::vector<RouteStep> path;
    bool operator==(const Route&) const = default;
};

// The issue id of a block boundary, which is no connection.
inline constexpr std::uint32_t block_boundary_issue_id = 0xFFFFFFFFu;

struct ConnectivityIssue {
    std::uint32_t id = 0;
    TrackID track_id = 0;
    PortID port_id = 0;
    std::optional<PortID> suggested_port_id;
    std::string message;
    bool operator==(const ConnectivityIssue&) const = default;
};

// One placed track and the catalogue path of its piece that is run through on it.
using PathStep = RouteStep;

// One element of a block's span list. The direction is carried by `forward`, not by the order of
// `start` and `end`.
struct BlockSpan {
    TrackID track_id = 0;
    PathID path_id = 0;
    double start = 0.0;  // usable start abscissa of the path, mm
    double end = 0.0;    // usable end abscissa of the path, mm
    bool forward = true;  // the block runs along the path from its from port to its to port
    double length_factor = 1.0;
    bool operator==(const BlockSpan&) const = default;
};

// For one placed track: a port its piece lacks -> the port suggested in its place.
using PortRemap = std::unordered_map<PortID, PortID>;
using PortRemapTable = std::unordered_map<TrackID, PortRemap>;

// The sensors that bound a block in point mode: exactly two sensors, ordered along the block.
// A block not in point mode has {none, none, false}.
struct BlockPointSensors {
    std::optional<SensorID> start;
    std::optional<SensorID> end;
    bool point_mode = false;
    bool operator==(const BlockPointSensors&) const = default;
};

// One point-mode block that a sensor bounds, and whether it is that block's end sensor.
struct PointSensorRole {
    BlockID block = 0;
    bool is_end = false;
    bool operator==(const PointSensorRole&) const = default;
};

// The route table: routes keyed by their id.
using RouteTable = std::unordered_map<std::uint32_t, Route>;

using PortLink = std::pair<PortReference, PortReference>;
// Open addressing: every rebuild fills it anew and every walk looks ports up in it, and a table
// of nodes stalls on memory once a layout has tens of thousands of tracks.
using PortLinks = absl::flat_hash_map<PortReference, PortReference, PortReferenceHash>;

// Tables derived from the stored network after every change; never saved.
struct NetworkTables {
    PortLinks port_links;
    std::unordered_map<std::uint32_t, Route> routes;
    std::uint32_t next_route_id = 0;
    std::unordered_map<SensorAddress, SensorID, SensorAddressHash> sensor_address_index;
    std::unordered_map<SensorID, std::vector<TrackSegment>> sensor_segments;
    std::unordered_map<BlockID, BlockPointSensors> block_point_sensors;
    std::unordered_map<SensorID, std::vector<PointSensorRole>> point_sensor_roles;
    std::unordered_map<TrackID, BlockID> track_to_block;
    std::vector<ConnectivityIssue> connectivity_issues;
    // Occupancy inputs, not emptied by a rebuild.
    std::unordered_map<BlockID, bool> sensor_occupancy;
    std::unordered_set<BlockID> train_occupied_blocks;
};

}  // namespace velmora
