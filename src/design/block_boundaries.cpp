/*
 * Gives a block new ends and carries its sensors along. move_block_boundaries reads the block's
 * track list before and after the change, and turned_round weighs both lists and the ports to tell
 * which new end takes over from which old one. The new ends then become network positions held in
 * Anchors, and reanchor rewrites the block's sensors against them, using the old ends to see where
 * each one stood. The block is changed and published first, whether or not the sensors can follow.
 */
#include "design/block_boundaries.hpp"

#include <algorithm>
#include <cmath>

#include "network/blocks.hpp"
#include "network/tracks.hpp"

namespace velmora {
namespace {

// How close to a port a sensor end counts as lying at it.
constexpr double at_port_tolerance = 0.5;

bool touches(const TrackPath& path, PortID port) { return path.from_port == port || path.to_port == port; }

// Expects a path that touches the port: one that does not begin there is taken to end there.
std::optional<NetworkPosition> position_on(const Infrastructure& infra, PortReference port, const TrackPath& path) {
    if (path.from_port == port.port) return NetworkPosition{port.track, path.id, 0.0};
    const auto length = track_path_length(infra, port.track, path.id);
    if (!length) return std::nullopt;
    return NetworkPosition{port.track, path.id, *length};
}

std::vector<TrackID> tracks_or_none(const Infrastructure& infra, BlockID block) {
    auto tracks = block_tracks(infra, block);
    return tracks ? std::move(*tracks) : std::vector<TrackID>{};
}

// +1 in the later half of the list, -1 in the earlier half, 0 in the middle or absent.
int half_of(const std::vector<TrackID>& tracks, TrackID track) {
    const auto at = std::ranges::find(tracks, track);
    if (at == tracks.end()) return 0;
    const auto i = static_cast<long>(at - tracks.begin());
    // Compares the index with its mirror image: in four tracks index 1 mirrors 2 and gives -1,
    // while in three tracks index 1 mirrors itself and gives 0.
    const auto mirror = static_cast<long>(tracks.size()) - 1 - i;
    return i > mirror ? 1 : (i < mirror ? -1 : 0);
}

struct Boundaries {
    PortReference from;
    PortReference to;
};

// Whether the new ends face the other way round than the old ones: exchanged ends, and old ends
// found in the far half of the new track list (and the other way round), count for it.
bool turned_round(const Boundaries& old_ends, const Boundaries& new_ends, const std::vector<TrackID>& old_tracks,
                  const std::vector<TrackID>& new_tracks) {
    // Port matches weigh 2, track positions 1, and a tie counts as not turned. With old tracks 1,
    // 2, 3 and new tracks 5, 4, 3, 2, 1, ends on the outer tracks and no port shared, the sum is 1
    // - 0 + 0 + 1 = 2, so the block is turned.
    int score = 0;
    if (new_ends.from == old_ends.to) score += 2;
    if (new_ends.to == old_ends.from) score += 2;
    if (new_ends.from == old_ends.from) score -= 2;
    if (new_ends.to == old_ends.to) score -= 2;
    score += half_of(new_tracks, old_ends.from.track);
    score -= half_of(new_tracks, old_ends.to.track);
    score += half_of(old_tracks, new_ends.from.track);
    score -= half_of(old_tracks, new_ends.to.track);
    return score > 0;
}

// Prefers the summed segments, since abscissas on different tracks cannot be subtracted to give a
// length; the plain difference serves when the segments are missing or add up to 0.
double sensor_length(const Infrastructure& infra, const Sensor& sensor) {
    double covered = 0.0;
    if (auto segments = infra.network.sensor_segments.find(sensor.id); segments != infra.network.sensor_segments.end()) {
        for (const TrackSegment& segment : segments->second) covered += std::fabs(segment.to - segment.from);
    }
    if (covered > 0.0) return covered;
    return std::fabs(sensor.to.abscissa - sensor.from.abscissa);
}

// The start stands in for the old from end and the end for the old to end, so in a turned block
// start lies at the new to port.
struct Anchors {
    NetworkPosition start;
    NetworkPosition end;
    bool one_track = false;  // both new ends on one track
};

// The anchor moved into the block by the sensor's length, at most the path's length (half of it
// when the whole block is one track); nothing when the path's length is unknown.
std::optional<NetworkPosition> moved_inward(const Infrastructure& infra, const NetworkPosition& anchor, double length,
                                            bool one_track) {
    const auto path_length = track_path_length(infra, anchor.track_id, anchor.path_id);
    if (!path_length) return std::nullopt;
    // On a 200 mm path, a 30 mm sensor anchored at 200 reaches back to 170. If one track holds
    // both ends, a 150 mm sensor is cut to 100, so that sensors from opposite ends meet at most in
    // the middle.
    const double cap = one_track ? *path_length / 2.0 : *path_length;
    const double d = std::isnan(cap) ? length : std::min(length, cap);
    NetworkPosition moved = anchor;
    moved.abscissa = anchor.abscissa < *path_length / 2.0 ? anchor.abscissa + d : anchor.abscissa - d;
    return moved;
}

void reanchor(Infrastructure& infra, Sensor& sensor, const Boundaries& old_ends, const Anchors& anchors) {
    // The four tests and the length are taken before anything is written, because the setters
    // below replace the very positions they read.
    const bool from_at_of = position_at_port(infra, sensor.from, old_ends.from);
    const bool to_at_ot = position_at_port(infra, sensor.to, old_ends.to);
    const bool from_at_ot = position_at_port(infra, sensor.from, old_ends.to);
    const bool to_at_of = position_at_port(infra, sensor.to, old_ends.from);
    const bool from_nowhere = !from_at_of && !from_at_ot;
    const bool to_nowhere = !to_at_of && !to_at_ot;
    const double length = sensor_length(infra, sensor);
    const auto inward = [&](const NetworkPosition& anchor) {
        return moved_inward(infra, anchor, length, anchors.one_track);
    };
    // Writes both positions or neither: when the inward position is unknown, the sensor stays
    // untouched.
    const auto set = [&](const NetworkPosition& from, const std::optional<NetworkPosition>& to) {
        if (!to) return;
        sensor.from = from;
        sensor.to = *to;
    };
    const auto set_from_inward = [&](const NetworkPosition& anchor, const NetworkPosition& to) {
        const auto from = inward(anchor);
        if (!from) return;
        sensor.from = *from;
        sensor.to = to;
    };
    // A sensor with both positions at the same old end, or with neither at an end, is left alone.
    // One that spanned the block spans it again. One with a single position at an end is laid
    // inward from that anchor by its length, from and to keeping their roles.
    if (from_at_of && to_at_of) return;
    if (from_at_of && to_at_ot) return set(anchors.start, anchors.end);
    if (from_at_of && to_nowhere) return set(anchors.start, inward(anchors.start));
    if (from_at_ot && to_at_of) return set(anchors.end, anchors.start);
    if (from_nowhere && to_at_of) return set_from_inward(anchors.start, anchors.start);
    if (from_at_ot && to_at_ot) return;
    if (from_at_ot && to_nowhere) return set(anchors.end, inward(anchors.end));
    if (from_nowhere && to_at_ot) return set_from_inward(anchors.end, anchors.end);
}

}  // namespace

std::optional<double> track_path_length(const Infrastructure& infra, TrackID track_id, PathID path_id) {
    const TrackInstance* track = infra.tracks.find(track_id);
    const TrackPath* path = find_path(infra.catalogue, path_id);
    if (track == nullptr || path == nullptr) return std::nullopt;
    if (track->flexible_data) return track->flexible_data->length;
    return path->length;
}

std::optional<NetworkPosition> port_network_position(const Infrastructure& infra, PortReference port,
                                                     const std::vector<PathStep>& steps) {
    const TrackInstance* track = infra.tracks.find(port.track);
    if (track == nullptr) return std::nullopt;
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return std::nullopt;
    // Several paths of a piece can meet at one port, so the path taken between the new ends is
    // preferred.
    for (const PathStep& step : steps) {
        if (step.track_id != port.track) continue;
        const TrackPath* path = find_path(infra.catalogue, step.path_id);
        if (path != nullptr && touches(*path, port.port)) return position_on(infra, port, *path);
    }
    for (PathID id : definition->paths) {
        const TrackPath* path = find_path(infra.catalogue, id);
        if (path != nullptr && touches(*path, port.port)) return position_on(infra, port, *path);
    }
    return std::nullopt;
}

bool position_at_port(const Infrastructure& infra, const NetworkPosition& position, PortReference port) {
    if (position.track_id != port.track) return false;
    const TrackPath* path = find_path(infra.catalogue, position.path_id);
    if (path == nullptr || !touches(*path, port.port)) return false;
    const auto length = track_path_length(infra, port.track, path->id);
    if (!length) return false;
    // The tolerance is exclusive: 0.4 from the end counts, 0.5 does not.
    const auto near = [&](double end) { return std::fabs(position.abscissa - end) < at_port_tolerance; };
    const auto extent = path_extent(infra, port.track, path->id);
    if (path->from_port == port.port && (near(0.0) || (extent && near(extent->first)))) return true;
    return path->to_port == port.port && (near(*length) || (extent && near(extent->second)));
}

bool move_block_boundaries(Infrastructure& infra, BlockID block_id, PortReference from, PortReference to) {
    Block* block = infra.blocks.find(block_id);
    if (block == nullptr) return false;
    const Boundaries old_ends{block->from, block->to};
    // Read before the ends change, because turned_round needs the tracks the block had between its
    // old ends.
    const std::vector<TrackID> old_tracks = tracks_or_none(infra, block_id);
    block->from = from;
    block->to = to;
    infra.notify().block_changed(*block);

    const Boundaries new_ends{from, to};
    const auto steps = find_port_path(infra, from, to);
    // Without a path between the new ends the boundaries stay stored and the sensors stay put;
    // true only says that the block exists.
    if (!steps) return true;
    const std::vector<TrackID> new_tracks = tracks_or_none(infra, block_id);
    const bool turned = turned_round(old_ends, new_ends, old_tracks, new_tracks);
    const auto start = port_network_position(infra, turned ? to : from, *steps);
    const auto end = port_network_position(infra, turned ? from : to, *steps);
    if (!start || !end || infra.sensors.entities.empty()) return true;

    const Anchors anchors{*start, *end, from.track == to.track};
    std::vector<SensorID> ids;
    for (const auto& [id, sensor] : infra.sensors.entities) {
        if (sensor.block_id == block_id) ids.push_back(id);
    }
    std::ranges::sort(ids);
    for (SensorID id : ids) reanchor(infra, *infra.sensors.find(id), old_ends, anchors);
    return true;
}

}  // namespace velmora
