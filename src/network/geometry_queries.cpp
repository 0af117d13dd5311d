/*
 * Answers questions about placed tracks: which stretches a walk covers, how tight or steep a path
 * is and which speed limit holds on it. trace_spans is the core; it crosses from track to track
 * through the port links and lets next_path, and behind it path_at_port, choose the path on each
 * new track. The walk needs current port links and the speed limits a current track-to-block map,
 * both of which are derived tables of the network. Only set_active_path_index changes the layout,
 * and later walks through that turnout follow its choice.
 */
#include "network/geometry_queries.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalogue/geometry.hpp"
#include "network/tracks.hpp"

namespace velmora {
namespace {

constexpr double min_grade_factor = 0.3;
constexpr double max_grade_factor = 1.5;

// Below this turn a path counts as straight or as a reverse curve.
constexpr double straight_turn_degrees = 0.5;
// Below this lateral shift a path counts as straight.
constexpr double straight_offset_mm = 0.01;
// A path less than half a percent tighter than the piece's straightest is not diverging.
constexpr double diverging_ratio = 0.995;

bool touches(const TrackPath& path, PortID port) { return path.from_port == port || path.to_port == port; }

// The walk's next path on the track entered through `entry`.
const TrackPath* next_path(const Infrastructure& infra, PortReference entry, const PreferredPaths& preferred) {
    // A preferred path that is unknown or does not touch the entry port is ignored, and the walk
    // falls back on the path the track itself would give.
    if (auto it = preferred.find(entry.track); it != preferred.end()) {
        const TrackPath* path = find_path(infra.catalogue, it->second);
        if (path != nullptr && touches(*path, entry.port)) return path;
    }
    return path_at_port(infra, entry.port, entry.track);
}

// Compares the path with the largest radius on the same turnout. With radii of 1000 and 500 the
// bound is 995, so the path of 500 diverges, while one of 998 would not.
bool is_diverging(const Infrastructure& infra, const TrackDefinition& definition, PathID path) {
    if (definition.track_type != TrackType::Turnout) return false;
    const auto radius = path_radius(infra.catalogue, path);
    if (!radius) return false;
    double largest = 0.0;
    for (PathID other : definition.paths) {
        const auto r = path_radius(infra.catalogue, other);
        if (r && !std::isnan(*r) && *r > largest) largest = *r;
    }
    // Next to a straight path, each finite radius counts as diverging, however gentle the curve.
    if (std::isinf(largest)) return std::isfinite(*radius);
    return diverging_ratio * largest > *radius;
}

// A lower limit replaces the answer; an equal one never does.
void take_lower(std::optional<TrackSpeedLimit>& answer, TrackSpeedLimit candidate) {
    if (!answer || candidate.speed < answer->speed) answer = candidate;
}

}  // namespace

// Works in two measures: abscissas along the path, and real length, which is the abscissa times
// the factor f. Take 100 mm from abscissa 30 on a path from 0 to 50 with f = 2: the 20 left are
// worth 40 mm, so a span 30 to 50 is laid and 60 mm remain. On a like track entered at its from
// port, 60 / 2 = 30 gives the span 0 to 30.
std::vector<TrackSpan> trace_spans(const Infrastructure& infra, const NetworkPosition& start, bool forward,
                                   double distance, const PreferredPaths& preferred) {
    std::vector<TrackSpan> spans;
    // Written as a negation so that NaN is turned away together with zero and negative distances.
    if (!(distance > 0.0)) return spans;

    TrackID track = start.track_id;
    PathID path_id = start.path_id;
    double m = start.abscissa;
    double remaining = distance;
    // A step's extent is the one found when the walk entered its track.
    auto extent = path_extent(infra, track, path_id);
    for (std::size_t step = 0; step < trace_step_limit && spans.size() < trace_span_limit; ++step) {
        if (!extent) break;
        const double f = real_length_factor(infra, track, path_id);
        // The part of the path still ahead, held at zero when the start lies beyond the end it is
        // heading for.
        const double w = std::max(forward ? extent->second - m : m - extent->first, 0.0);
        // The distance ends on this track. `remaining` is above zero here, so passing this test
        // means f is not zero and the division below is sound. Against the path, a span's second
        // abscissa is smaller than its first.
        if (f * w >= remaining) {
            spans.push_back(TrackSpan{track, path_id, m, forward ? m + remaining / f : m - remaining / f, f});
            break;
        }
        // A stretch of no length is not recorded but still uses up a step, which is why steps and
        // spans have separate limits.
        if (w > 0.0) spans.push_back(TrackSpan{track, path_id, m, forward ? extent->second : extent->first, f});
        remaining -= f * w;

        const TrackPath* path = find_path(infra.catalogue, path_id);
        if (path == nullptr) break;
        auto link = infra.network.port_links.find(PortReference{track, forward ? path->to_port : path->from_port});
        if (link == infra.network.port_links.end()) break;
        const PortReference entry = link->second;
        const TrackPath* next = next_path(infra, entry, preferred);
        if (next == nullptr) break;
        extent = path_extent(infra, entry.track, next->id);
        if (!extent) break;

        track = entry.track;
        path_id = next->id;
        // The direction is decided anew on each track: entering at the from port means travelling
        // along the path, starting from its lower end, while entering at the to port means
        // travelling against it.
        forward = entry.port == next->from_port;
        m = forward ? extent->first : extent->second;
        if (!(remaining > 0.0)) break;
    }
    return spans;
}

// The active path is tried first only on turnouts. If it joins ports 1 and 3 and the train comes
// in at port 2, the first listed path touching port 2 is returned instead.
const TrackPath* path_at_port(const Infrastructure& infra, PortID port, TrackID track_id) {
    const TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return nullptr;
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return nullptr;
    if (definition->track_type == TrackType::Turnout) {
        const TrackPath* active = find_path(infra.catalogue, track->active_path_id);
        if (active != nullptr && touches(*active, port)) return active;
    }
    for (PathID id : definition->paths) {
        const TrackPath* path = find_path(infra.catalogue, id);
        if (path != nullptr && touches(*path, port)) return path;
    }
    return nullptr;
}

// Computes the radius from the position and rotation of the two end ports alone, as a single arc
// or as two equal opposite arcs.
std::optional<double> path_radius(const CatalogueTables& catalogue, PathID path_id) {
    const TrackPath* path = find_path(catalogue, path_id);
    if (path == nullptr) return std::nullopt;
    const TrackPort* a_port = find_port(catalogue, path->from_port);
    const TrackPort* b_port = find_port(catalogue, path->to_port);
    if (a_port == nullptr || b_port == nullptr) return std::nullopt;
    const TrackPort& a = *a_port;
    const TrackPort& b = *b_port;

    const double dx = b.position.x - a.position.x;
    const double dy = b.position.y - a.position.y;
    const double heading = a.rotation + 180.0;
    // The change of heading between the ends, brought into 0 to 360 and then taken the shorter way
    // round. Rotations of 180 and 30 give -330, then 30; rotations of 180 and 0 give no turn.
    double u = std::fmod(b.rotation - a.rotation - 180.0, 360.0);  // keeps the sign of the dividend
    if (u < 0.0) u += 360.0;
    const double other_way = 360.0 - u;
    const double turn = std::isnan(other_way) ? u : std::min(u, other_way);

    if (turn > straight_turn_degrees) {
        // The radius of an arc from its chord: a chord of 100 mm with a turn of 60 degrees gives
        // 100 / (2 * 0.5) = 100 mm.
        return std::hypot(dx, dy) / (2.0 * std::sin(turn / 2.0 * degrees_to_radians));
    }
    // Nearly no turn: a reverse curve shifting the track sideways, or a straight.
    const double h = heading * degrees_to_radians;
    // `e` is the shift sideways and `l` the advance along the heading at the first port. A shift
    // of 10 over an advance of 100 gives (100 + 10000) / 40 = 252.5 mm for each of the two arcs.
    const double e = std::cos(h) * dy - std::sin(h) * dx;
    const double l = std::cos(h) * dx + std::sin(h) * dy;
    if (std::abs(e) > straight_offset_mm) return (e * e + l * l) / (4.0 * std::abs(e));
    return std::numeric_limits<double>::infinity();
}

// Candidates are tried in a fixed order, and an equal one does not replace the earlier, so the
// reported source is the first to reach the lowest speed. With 80 for the track, 80 for its block
// and 40 for both diverging limits, the answer is 40 with the source DivergingTrack.
std::optional<TrackSpeedLimit> track_speed_limit(const Infrastructure& infra, TrackID track_id, PathID path,
                                                 std::optional<double> diverging_speed) {
    const SpeedLimits& limits = infra.speed_limits;
    bool diverging = false;
    if (const TrackInstance* track = infra.tracks.find(track_id)) {
        if (const TrackDefinition* definition = find_definition(infra.catalogue, track->definition)) {
            diverging = is_diverging(infra, *definition, path);
        }
    }

    std::optional<TrackSpeedLimit> answer;
    if (auto it = limits.tracks.find(track_id); it != limits.tracks.end()) {
        answer = TrackSpeedLimit{it->second, SpeedLimitSource::Track, track_id};
    }
    if (auto block = infra.network.track_to_block.find(track_id); block != infra.network.track_to_block.end()) {
        // The block's limit wins only when strictly lower than the track's own.
        if (auto it = limits.blocks.find(block->second); it != limits.blocks.end()) {
            take_lower(answer, TrackSpeedLimit{it->second, SpeedLimitSource::Block, block->second});
        }
    }
    if (diverging) {
        if (auto it = limits.diverging.find(track_id); it != limits.diverging.end()) {
            take_lower(answer, TrackSpeedLimit{it->second, SpeedLimitSource::DivergingTrack, track_id});
        }
        if (diverging_speed) take_lower(answer, TrackSpeedLimit{*diverging_speed, SpeedLimitSource::Diverging, track_id});
    }
    return answer;
}

double port_altitude(const Infrastructure& infra, TrackID track_id, PortID port) {
    const TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return 0.0;
    auto it = track->port_altitudes.find(port);
    return it == track->port_altitudes.end() ? 0.0 : it->second;
}

// The sign follows the path, not the train: a rise from 0 to 30 mm over 1000 mm of real length is
// 0.03, and a caller travelling against the path has to negate it.
double path_grade(const Infrastructure& infra, TrackID track, PathID path_id) {
    const TrackPath* path = find_path(infra.catalogue, path_id);
    if (path == nullptr) return 0.0;
    const auto extent = path_extent(infra, track, path_id);
    if (!extent) return 0.0;
    const double real_length = real_length_factor(infra, track, path_id) * std::max(extent->second - extent->first, 0.0);
    // Keeps the division away from a zero or vanishing length; the negation also catches NaN.
    if (!(real_length > std::numeric_limits<double>::epsilon())) return 0.0;
    return (port_altitude(infra, track, path->to_port) - port_altitude(infra, track, path->from_port)) / real_length;
}

std::expected<void, std::string> set_active_path_index(Infrastructure& infra, TrackID track_id, std::size_t index) {
    TrackInstance* track = infra.tracks.find(track_id);
    if (track == nullptr) return std::unexpected("Track not found");
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return std::unexpected("Track definition not found");
    if (definition->paths.empty()) return std::unexpected("Track has no paths");
    if (index >= definition->paths.size()) return std::unexpected("Path index out of bounds");
    const PathID selected = definition->paths[index];
    // Selecting the path that is already active succeeds without publishing anything.
    if (selected == track->active_path_id) return {};
    track->active_path_id = selected;
    infra.notify().tracks_changed({*track}, {});
    return {};
}

// With a sensitivity of 10, a climb of 0.03 gives 1 - 0.1 * 3 = 0.7 and the same descent 1.3. A
// climb of 0.1 would give 0 and is raised to 0.3, so a steep grade cannot stop or reverse the
// train. The argument order of std::max turns a NaN into 0.3.
double grade_factor_for(double sensitivity, double grade) {
    return std::min(max_grade_factor, std::max(min_grade_factor, 1.0 - (sensitivity / 100.0) * (grade * 100.0)));
}

}  // namespace velmora
