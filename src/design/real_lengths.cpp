/*
 * Shares a measured length over drawn track pieces, then grades again the ramps those pieces
 * belong to. set_tracks_real_length measures the pieces and works out their shares before it
 * stores anything, so an unknown id, a turnout or a length out of range leaves the infrastructure
 * as it was. Ids, measurements and lengths are matched by position and must keep one order. Ramps
 * come last, because their altitudes are spread over the lengths just stored.
 */
#include "design/real_lengths.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include "design/altitudes.hpp"
#include "design/levels.hpp"
#include "design/ramps.hpp"
#include "network/geometry_queries.hpp"
#include "network/tracks.hpp"
#include "platform/decimal_text.hpp"

namespace velmora {
namespace {

// Below this the drawn pieces have nothing to share a length over.
constexpr double smallest_drawn_total = 2.220446049250313e-16;

struct DrawnTrack {
    TrackID id = 0;
    double drawn = 0.0;
};

// The drawn length of a single-path, non-turnout piece: its usable extent, 0 when that is not
// positive or unknown.
std::expected<DrawnTrack, std::string> measure(const Infrastructure& infra, TrackID id) {
    const TrackInstance* track = infra.tracks.find(id);
    if (track == nullptr) return std::unexpected("Track not found: " + decimal_text(id));
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return std::unexpected("Missing track definition");
    if (definition->track_type == TrackType::Turnout || definition->paths.size() != 1) {
        return std::unexpected("Track " + decimal_text(id) + " has more than one path: it cannot take a real length");
    }
    const auto extent = path_extent(infra, id, definition->paths.front());
    double drawn = extent ? extent->second - extent->first : 0.0;
    // Written as a negation so that NaN also becomes 0.
    if (!(drawn > 0.0)) drawn = 0.0;
    return DrawnTrack{id, drawn};
}

std::expected<std::vector<DrawnTrack>, std::string> measure_all(const Infrastructure& infra,
                                                                const std::vector<TrackID>& ids) {
    std::vector<DrawnTrack> measured;
    measured.reserve(ids.size());
    for (TrackID id : ids) {
        auto one = measure(infra, id);
        if (!one) return std::unexpected(std::move(one.error()));
        measured.push_back(*one);
    }
    return measured;
}

// Each track's share of the total, or none for every track without a total.
std::expected<std::vector<std::optional<double>>, std::string> shares(const std::vector<DrawnTrack>& tracks,
                                                                      std::optional<double> total) {
    double sum = 0.0;
    for (const DrawnTrack& track : tracks) sum += track.drawn;
    if ((total && !(*total > 0.0)) || sum <= smallest_drawn_total) {
        return std::unexpected("A real length must be positive");
    }
    std::vector<std::optional<double>> lengths;
    lengths.reserve(tracks.size());
    for (const DrawnTrack& track : tracks) {
        // An empty entry per track keeps the list in step with the ids, and storing it clears the
        // track's real length.
        if (!total) {
            lengths.emplace_back();
            continue;
        }
        // Three pieces drawn 100 long that share 100 mm get 100 * 100 / 300 each, rounded to
        // 33.333, so the stored lengths add up to 99.999: the remainder of the rounding is not
        // handed out.
        const double length = std::round(track.drawn * *total / sum * 1000.0) / 1000.0;
        // A length the document could not hold again is refused before anything changes.
        if (!std::isfinite(length) || length > max_real_length) {
            return std::unexpected("A real length must be at most 1000000 mm");
        }
        lengths.push_back(length);
    }
    return lengths;
}

// Spreads the grade of every ramp through the listed tracks again over their new lengths, from
// one end of the ramp to the other, and returns the tracks of those ramps.
std::set<TrackID> respread_ramps(Infrastructure& infra, const std::vector<TrackID>& ids) {
    // Tracks of the ramps already laid, so that a ramp running through several listed tracks is
    // spread once.
    std::set<TrackID> handled;
    for (TrackID id : ids) {
        if (handled.contains(id) || is_flat_track(infra, id)) continue;
        const TrackInstance* track = infra.tracks.find(id);
        const TrackPath* active = track ? find_path(infra.catalogue, track->active_path_id) : nullptr;
        if (active == nullptr) continue;
        // The listed track may lie in the middle of its ramp. This first walk goes from it to one
        // end; the second starts at that end and comes back over the whole ramp, which gives
        // apply_ramp a single chain.
        const auto towards_one_end = follow_ramp(infra, active->to_port, id);
        if (towards_one_end.empty()) continue;
        const RampSegment& far_end = towards_one_end.back();
        const auto whole_ramp = follow_ramp(infra, far_end.exit, far_end.track);
        if (whole_ramp.empty()) continue;
        // Both ends keep the altitude they have now; what changes is how the climb between them is
        // divided.
        const RampSegment& other_end = whole_ramp.back();
        (void)apply_ramp(infra, whole_ramp, port_altitude(infra, far_end.track, far_end.exit),
                   port_altitude(infra, other_end.track, other_end.exit));
        for (const RampSegment& segment : whole_ramp) handled.insert(segment.track);
    }
    return handled;
}

}  // namespace

std::expected<std::vector<TrackID>, std::string> set_tracks_real_length(Infrastructure& infra,
                                                                        std::vector<TrackID> ids,
                                                                        std::optional<double> total) {
    if (ids.empty()) return std::unexpected("No track given");
    // std::unique removes only neighbouring repeats, so the sort has to come first. A repeat left
    // in would count its drawn length twice in the sum.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    auto measured = measure_all(infra, ids);
    if (!measured) return std::unexpected(std::move(measured.error()));
    auto lengths = shares(*measured, total);
    if (!lengths) return std::unexpected(std::move(lengths.error()));

    // measure_all has found every id, so the lookup cannot give null here.
    for (std::size_t i = 0; i < ids.size(); ++i) infra.tracks.find(ids[i])->real_length = (*lengths)[i];

    // Listed tracks that are on no ramp are missing from this set, so they are added next; the set
    // also keeps the result ascending and without repeats.
    std::set<TrackID> published = respread_ramps(infra, ids);
    published.insert(ids.begin(), ids.end());
    return std::vector<TrackID>(published.begin(), published.end());
}

}  // namespace velmora
