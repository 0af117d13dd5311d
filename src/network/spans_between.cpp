/*
 * Finds the stretch between two positions by walking the port links out of both ends of the
 * starting track and choosing between the walks that arrive. Each walk keeps to pieces with a
 * single path, so it never has to pick a branch and has at most one result. The segments come out
 * in travel order, and their abscissae fall where the walk runs against the drawn direction of a
 * path. The choice goes by the allowed tracks first, then by drawn length, then by the shape of
 * the end stretches.
 */
#include "network/spans_between.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "network/tracks.hpp"

namespace velmora {
namespace {

// Totals and end stretches closer than this count as equal.
constexpr double tie_tolerance = 1e-6;

// The usable extent, or the whole drawn path when the extent cannot be had.
std::pair<double, double> extent_or_whole(const Infrastructure& infra, TrackID track, const TrackPath& path) {
    if (auto extent = path_extent(infra, track, path.id)) return *extent;
    return {0.0, path.length};
}

// A segment walked against its path has from greater than to: 100 to 40 is 60 long, not -60.
double segment_length(const TrackSegment& s) { return std::abs(s.to - s.from); }

double total_length(const std::vector<TrackSegment>& segments) {
    double total = 0.0;
    for (const TrackSegment& s : segments) total += segment_length(s);
    return total;
}

// The list must not be empty. Those from walk hold at least two segments, one on the starting
// track and one on the target track.
bool both_ends_long(const std::vector<TrackSegment>& segments) {
    return segment_length(segments.front()) > tie_tolerance && segment_length(segments.back()) > tie_tolerance;
}

// One walk from `from`, leaving its track through `exit`. Nothing when it meets a dead end, a
// piece with other than one path, a track already passed, or the target track on another path.
std::optional<std::vector<TrackSegment>> walk(const Infrastructure& infra, const NetworkPosition& from,
                                              const TrackPath& start_path, bool leave_through_from,
                                              const NetworkPosition& to) {
    const auto [first_start, first_end] = extent_or_whole(infra, from.track_id, start_path);
    std::vector<TrackSegment> segments;
    // Covers only the rest of the starting track. From abscissa 30 on an extent of 0 to 100,
    // leaving through the from port gives 30 to 0, and leaving through the to port gives 30 to
    // 100.
    segments.push_back(TrackSegment{from.track_id, from.path_id, from.abscissa,
                                    leave_through_from ? first_start : first_end});

    // The starting track counts as passed from the outset, so a ring that leads back to it ends
    // the walk.
    std::unordered_set<TrackID> visited{from.track_id};
    PortReference exit{from.track_id, leave_through_from ? start_path.from_port : start_path.to_port};
    while (true) {
        auto link = infra.network.port_links.find(exit);
        if (link == infra.network.port_links.end()) return std::nullopt;
        const PortReference entry = link->second;
        // The visited set is what ends a walk around a loop.
        if (!visited.insert(entry.track).second) return std::nullopt;

        const TrackInstance* track = infra.tracks.find(entry.track);
        if (track == nullptr) return std::nullopt;
        const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
        if (definition == nullptr || definition->paths.size() != 1) return std::nullopt;
        const TrackPath* path = find_path(infra.catalogue, definition->paths.front());
        if (path == nullptr) return std::nullopt;
        // The port the walk comes in by decides the direction of travel over the piece. A port
        // that is neither end of its single path ends the walk.
        const bool enters_at_from = path->from_port == entry.port;
        if (!enters_at_from && path->to_port != entry.port) return std::nullopt;

        const auto [start, end] = extent_or_whole(infra, entry.track, *path);
        // On an extent of 5 to 190, coming in at the to port starts the segment at 190. A piece
        // passed right through then runs 190 to 5 and is left by its from port.
        const double entry_abscissa = enters_at_from ? start : end;
        if (entry.track == to.track_id) {
            if (path->id != to.path_id) return std::nullopt;
            segments.push_back(TrackSegment{entry.track, path->id, entry_abscissa, to.abscissa});
            return segments;
        }
        segments.push_back(TrackSegment{entry.track, path->id, entry_abscissa, enters_at_from ? end : start});
        exit = PortReference{entry.track, enters_at_from ? path->to_port : path->from_port};
    }
}

bool all_allowed(const std::vector<TrackSegment>& segments, std::span<const TrackID> allowed) {
    return std::all_of(segments.begin(), segments.end(), [allowed](const TrackSegment& s) {
        return std::find(allowed.begin(), allowed.end(), s.track_id) != allowed.end();
    });
}

}  // namespace

std::optional<std::vector<TrackSegment>> spans_between(const Infrastructure& infra, const NetworkPosition& from,
                                                       const NetworkPosition& to,
                                                       std::optional<std::span<const TrackID>> allowed) {
    const TrackInstance* from_track = infra.tracks.find(from.track_id);
    const TrackInstance* to_track = infra.tracks.find(to.track_id);
    if (from_track == nullptr || to_track == nullptr) return std::nullopt;
    const TrackDefinition* from_definition = find_definition(infra.catalogue, from_track->definition);
    const TrackDefinition* to_definition = find_definition(infra.catalogue, to_track->definition);
    if (from_definition == nullptr || to_definition == nullptr) return std::nullopt;
    // Turnouts, slips and crossings are refused at either end.
    if (from_definition->paths.size() > 1 || to_definition->paths.size() > 1) return std::nullopt;

    // Both positions on one track need no walk. The segment joins them directly, backwards if need
    // be, and the allowed list is not consulted.
    if (from.track_id == to.track_id) {
        if (from.path_id != to.path_id) return std::nullopt;
        return std::vector<TrackSegment>{TrackSegment{from.track_id, from.path_id, from.abscissa, to.abscissa}};
    }

    const TrackPath* start_path = find_path(infra.catalogue, from.path_id);
    if (start_path == nullptr) return std::nullopt;

    std::vector<std::vector<TrackSegment>> candidates;
    // The order settles later choices: when both walks arrive, candidates[0] is the one through
    // the from port, which wins a full tie and is the first held against the allowed list.
    for (const bool through_from : {true, false}) {
        if (auto found = walk(infra, from, *start_path, through_from, to)) candidates.push_back(std::move(*found));
    }
    if (candidates.empty()) return std::nullopt;

    // The list is a preference, not a condition. When no walk stays on it, the choice goes on by
    // length as if no list had been given.
    if (allowed) {
        for (auto& candidate : candidates) {
            if (all_allowed(candidate, *allowed)) return std::move(candidate);
        }
    }
    if (candidates.size() == 1) return std::move(candidates.front());

    const double first_total = total_length(candidates[0]);
    const double second_total = total_length(candidates[1]);
    // If both ways round a ring measure 300 but the first starts with a stretch of 0, because the
    // position lies right at that end of its track, the second is taken.
    if (std::abs(first_total - second_total) <= tie_tolerance) {
        // On a tie, prefer a walk that does not start or end with a stretch of no length.
        if (both_ends_long(candidates[1]) && !both_ends_long(candidates[0])) return std::move(candidates[1]);
        return std::move(candidates[0]);
    }
    return std::move(second_total < first_total ? candidates[1] : candidates[0]);
}

}  // namespace velmora
