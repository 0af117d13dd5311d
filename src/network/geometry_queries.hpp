#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"

namespace velmora {

// A walk records at most this many spans.
inline constexpr std::size_t trace_span_limit = 1'000;
// And takes at most this many steps, recorded or not, so that a loop of pieces with no usable
// length cannot keep it going.
inline constexpr std::size_t trace_step_limit = 10'000;

// On a track it names, a walk takes this path where it touches the entry port.
using PreferredPaths = std::unordered_map<TrackID, PathID>;

// The spans covered by walking `distance` mm of real length from `start`, along its path when
// `forward`, against it otherwise. The walk ends early at a dead end or an unknown path.
std::vector<TrackSpan> trace_spans(const Infrastructure& infra, const NetworkPosition& start, bool forward,
                                   double distance, const PreferredPaths& preferred = {});

// The catalogue path a train takes when it enters the track through `port`: a turnout's active
// path when it touches the port, else the first path of the piece that does. Null for nothing.
const TrackPath* path_at_port(const Infrastructure& infra, PortID port, TrackID track);

// Radius in mm of a catalogue path, positive infinity for a straight one; nothing when the path
// or one of its ports is unknown.
std::optional<double> path_radius(const CatalogueTables& catalogue, PathID path);
inline std::optional<double> path_radius(const Infrastructure& infra, PathID path) {
    return path_radius(infra.catalogue, path);
}

enum class SpeedLimitSource : std::uint8_t { Track, Block, Diverging, DivergingTrack };

struct TrackSpeedLimit {
    double speed = 0.0;
    SpeedLimitSource source = SpeedLimitSource::Track;
    std::uint32_t id = 0;  // the block for `Block`, the track otherwise
    bool operator==(const TrackSpeedLimit&) const = default;
};

// The limit that holds on a track path: the track's own, its block's when that is lower, and on a
// turnout's diverging path the turnout's diverging limit and the project's diverging speed when
// lower still. Nothing when no limit applies.
std::optional<TrackSpeedLimit> track_speed_limit(const Infrastructure& infra, TrackID track, PathID path,
                                                 std::optional<double> diverging_speed);

// The stored altitude of a port in mm; 0 when the track is unknown or stores none.
double port_altitude(const Infrastructure& infra, TrackID track, PortID port);

// Rise per real length from the path's from port to its to port on a placed track; 0 for an
// unknown path or one without a usable length.
double path_grade(const Infrastructure& infra, TrackID track, PathID path);

// The factor by which a grade slows (climbing) or speeds (descending) the train.
double grade_factor_for(double sensitivity, double grade);

// Makes the path at `index` of the piece's path list the track's active path and publishes the
// track when that changed it.
std::expected<void, std::string> set_active_path_index(Infrastructure& infra, TrackID track, std::size_t index);

}  // namespace velmora
