#pragma once

// Ramps: a selection of tracks ordered into one chain joined end to end, and altitudes spread
// linearly along it by distance.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "model/infrastructure.hpp"

namespace velmora {

inline constexpr std::string_view ramp_empty_error = "ramp.error.empty";
inline constexpr std::string_view ramp_not_a_chain_error = "ramp.error.not_a_chain";
inline constexpr std::string_view ramp_invalid_altitude_error = "ramp.error.invalid_altitude";

// One track of a chain: crossed along `path` from `entry` to `exit`, `length` mm long.
struct RampSegment {
    PathID path = 0;
    PortID entry = 0;
    PortID exit = 0;
    double length = 0.0;
    TrackID track = 0;
    bool operator==(const RampSegment&) const = default;
};

// What a ramp over a chain would join. The altitudes are those of the ports the free ends are
// linked to, so that the ramp meets what it joins.
struct RampPlan {
    std::vector<TrackID> tracks;
    PortReference start;
    PortReference end;
    double start_altitude = 0.0;
    double end_altitude = 0.0;
    double length = 0.0;
    bool operator==(const RampPlan&) const = default;
};

// Orders the selected tracks (repeats count once) into one chain, starting at the end track with
// the smaller id; changes nothing. Fails with "ramp.error.empty", "Track not found: N",
// "Path not found" (a single track whose active path is unknown) or "ramp.error.not_a_chain".
std::expected<std::vector<RampSegment>, std::string> order_ramp_chain(const Infrastructure& infra,
                                                                      const std::vector<TrackID>& tracks);

std::expected<RampPlan, std::string> plan_ramp(const Infrastructure& infra, const std::vector<TrackID>& tracks);

// Rewrites the altitude of every port of every segment's track, climbing evenly from `start` to
// `end` along the chain (flat at `start` when the chain has no length). Publishes nothing.
// Returns the chain's total length; "ramp.error.invalid_altitude", changing nothing, when an
// altitude would not be finite.
std::expected<double, std::string> apply_ramp(Infrastructure& infra, const std::vector<RampSegment>& chain,
                                              double start, double end);

// The reply text: {"start", "end", "start_altitude", "end_altitude", "length", "tracks"} in that
// order, compact; a failed plan gives its error text back.
std::string ramp_plan_text(const RampPlan& plan);
std::expected<std::string, std::string> ramp_plan_serialize(const std::expected<RampPlan, std::string>& plan);

}  // namespace velmora
