/*
 * Turns selected tracks into an ordered chain, reads off what a ramp over it would join, and lays
 * altitudes along it. order_ramp_chain finds the two end tracks by counting links inside the
 * selection, then walks the port links from one end to the other. plan_ramp adds up that chain and
 * looks up the altitudes at its free ends. apply_ramp needs its segments in travel order, as each
 * entry altitude comes from the lengths before it, and is the one function here that changes the
 * infrastructure.
 */
#include "design/ramps.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>

#include "design/altitudes.hpp"
#include "network/geometry_queries.hpp"
#include "platform/json_writer.hpp"
#include "project/document/infrastructure_writer.hpp"

namespace velmora {
namespace {

std::unexpected<std::string> not_a_chain() { return std::unexpected(std::string(ramp_not_a_chain_error)); }

// Expects `port` to be one of the path's two ends: for a port that is neither, it answers
// from_port.
PortID other_port(const TrackPath& path, PortID port) { return path.from_port == port ? path.to_port : path.from_port; }

// The segment that enters the track at `entry` and leaves by the other port of the path there.
std::optional<RampSegment> segment_from_entry(const Infrastructure& infra, TrackID track, PortID entry) {
    const TrackPath* path = path_at_port(infra, entry, track);
    if (path == nullptr) return std::nullopt;
    return RampSegment{path->id, entry, other_port(*path, entry), ramp_path_length(infra, track, path->id), track};
}

// The chain's first segment on an end track: it leaves by its one port inside the selection.
std::optional<RampSegment> first_segment(const Infrastructure& infra, TrackID track, PortID exit) {
    const TrackPath* path = path_at_port(infra, exit, track);
    if (path == nullptr) return std::nullopt;
    return RampSegment{path->id, other_port(*path, exit), exit, ramp_path_length(infra, track, path->id), track};
}

// With one track there is no link to give a direction, so the ramp follows the active path as
// defined, from from_port to to_port.
std::expected<RampSegment, std::string> single_track_chain(const Infrastructure& infra, const TrackInstance& track) {
    const TrackPath* path = find_path(infra.catalogue, track.active_path_id);
    if (path == nullptr) return std::unexpected(std::string("Path not found"));
    return RampSegment{path->id, path->from_port, path->to_port, ramp_path_length(infra, track.id, path->id), track.id};
}

// The next segment, entering `track` at `entry`: an inner piece leaves by its other in-selection
// port, the far end by the other port of the path at its entry.
std::optional<RampSegment> next_segment(const Infrastructure& infra, TrackID track, PortID entry,
                                        const std::vector<PortID>& inside) {
    // One inside port marks the far end, where no further link picks the exit. With two, the exit
    // is whichever is not the entry: for inside ports 4 and 7 entered at 4, it is 7. Two ports
    // that no path joins make the chain fail.
    if (inside.size() != 2) return segment_from_entry(infra, track, entry);
    const PortID exit = inside[0] != entry ? inside[0] : inside[1];
    const auto path = path_between_ports(infra, track, entry, exit);
    if (!path) return std::nullopt;
    return RampSegment{path->first, entry, exit, path->second, track};
}

}  // namespace

std::expected<std::vector<RampSegment>, std::string> order_ramp_chain(const Infrastructure& infra,
                                                                      const std::vector<TrackID>& tracks) {
    // The set drops repeats and sorts the ids, so the starting end does not depend on the order
    // the caller lists them in.
    const std::set<TrackID> selection(tracks.begin(), tracks.end());
    if (selection.empty()) return std::unexpected(std::string(ramp_empty_error));
    for (TrackID id : selection) {
        if (infra.tracks.find(id) == nullptr) return std::unexpected(track_not_found_error(id));
    }
    if (selection.size() == 1) {
        auto segment = single_track_chain(infra, *infra.tracks.find(*selection.begin()));
        if (!segment) return std::unexpected(std::move(segment.error()));
        return std::vector{*segment};
    }

    // For each track, its ports linked within the selection: one at an end of the chain, two in
    // between. Any other count is a lone track or a branch.
    std::unordered_map<TrackID, std::vector<PortID>> inside;
    std::optional<TrackID> start;
    std::size_t ends = 0;
    for (TrackID id : selection) {  // ascending, so the first end found is the smaller one
        auto ports = ports_linked_within(infra, id, selection);
        if (ports.size() == 1) {
            ++ends;
            if (!start) start = id;
        } else if (ports.size() != 2) {
            return not_a_chain();
        }
        inside.emplace(id, std::move(ports));
    }
    // A closed ring has no ends and stops here. A chain beside a separate ring still counts two
    // ends and passes; the walk below finds that out.
    if (ends != 2) return not_a_chain();

    std::vector<RampSegment> chain;
    chain.reserve(selection.size());
    std::set<TrackID> in_chain;
    auto first = first_segment(infra, *start, inside.at(*start).front());
    if (!first) return not_a_chain();
    chain.push_back(*first);
    in_chain.insert(*start);
    // Each round adds a track not yet in the chain or fails, so the walk ends even where links run
    // in a circle. If it reaches the far end with selected tracks left over, the selection is in
    // separate parts and the next link gives no usable track.
    while (chain.size() < selection.size()) {
        const RampSegment& last = chain.back();
        auto link = infra.network.port_links.find(PortReference{last.track, last.exit});
        if (link == infra.network.port_links.end()) return not_a_chain();
        const PortReference next = link->second;
        if (!selection.contains(next.track) || in_chain.contains(next.track)) return not_a_chain();
        auto segment = next_segment(infra, next.track, next.port, inside.at(next.track));
        if (!segment) return not_a_chain();
        chain.push_back(*segment);
        in_chain.insert(next.track);
    }
    return chain;
}

std::expected<RampPlan, std::string> plan_ramp(const Infrastructure& infra, const std::vector<TrackID>& tracks) {
    auto chain = order_ramp_chain(infra, tracks);
    if (!chain) return std::unexpected(std::move(chain.error()));
    RampPlan plan;
    plan.tracks.reserve(chain->size());
    for (const RampSegment& segment : *chain) {
        plan.tracks.push_back(segment.track);
        plan.length += segment.length;
    }
    plan.start = PortReference{chain->front().track, chain->front().entry};
    plan.end = PortReference{chain->back().track, chain->back().exit};
    plan.start_altitude = outer_port_altitude(infra, plan.start.port, plan.start.track);
    plan.end_altitude = outer_port_altitude(infra, plan.end.port, plan.end.track);
    return plan;
}

std::expected<double, std::string> apply_ramp(Infrastructure& infra, const std::vector<RampSegment>& chain,
                                              double start, double end) {
    double total = 0.0;
    for (const RampSegment& segment : chain) total += segment.length;
    // A chain without length would divide by zero, so it lies flat. Otherwise, for segments of
    // 1000 and 3000 mm climbing from 0 to 40, the slope is 0.01: the second segment enters at 10
    // and exits at 40.
    const double slope = total <= std::numeric_limits<double>::epsilon() ? 0.0 : (end - start) / total;

    // Every altitude is worked out before one is stored: ends near the largest double make the
    // slope infinite, and a ramp half laid would be worse than none.
    struct PortAltitude {
        TrackID track;
        PortID port;
        double altitude;
    };
    std::vector<PortAltitude> altitudes;
    double before = 0.0;
    for (const RampSegment& segment : chain) {
        const double entry_altitude = start + slope * before;
        const double exit_altitude = entry_altitude + slope * segment.length;
        // Ports off the crossed path, such as those of a turnout's other branch, are set too. They
        // follow the slope along a path from the entry, or failing that backwards from the exit,
        // and take the midpoint when neither end has a path to them.
        for (PortID port : track_ports(infra, segment.track)) {
            double altitude;
            if (port == segment.entry) {
                altitude = entry_altitude;
            } else if (port == segment.exit) {
                altitude = exit_altitude;
            } else if (auto from_entry = path_between_ports(infra, segment.track, segment.entry, port)) {
                altitude = entry_altitude + slope * from_entry->second;
            } else if (auto from_exit = path_between_ports(infra, segment.track, segment.exit, port)) {
                altitude = exit_altitude - slope * from_exit->second;
            } else {
                altitude = (entry_altitude + exit_altitude) / 2.0;
            }
            // Catches NaN as well as infinity: an infinite slope times the zero distance at the
            // first entry is NaN.
            if (!std::isfinite(altitude)) return std::unexpected(std::string(ramp_invalid_altitude_error));
            altitudes.push_back({segment.track, port, altitude});
        }
        before += segment.length;
    }
    for (const PortAltitude& p : altitudes) set_port_altitude(infra, p.track, p.port, p.altitude);
    // This has summed the same lengths in the same order as `total`, so the two are equal.
    return before;
}

std::string ramp_plan_text(const RampPlan& plan) {
    std::string out;
    // The order of the calls below is the order of the keys in the reply.
    JsonWriter w(out);
    w.begin_object();
    w.key("start");
    write_json(w, plan.start);
    w.key("end");
    write_json(w, plan.end);
    w.key("start_altitude");
    w.f64(plan.start_altitude);
    w.key("end_altitude");
    w.f64(plan.end_altitude);
    w.key("length");
    w.f64(plan.length);
    w.key("tracks");
    w.begin_array();
    for (TrackID id : plan.tracks) w.u64(id);
    w.end_array();
    w.end_object();
    return out;
}

std::expected<std::string, std::string> ramp_plan_serialize(const std::expected<RampPlan, std::string>& plan) {
    if (!plan) return std::unexpected(plan.error());
    return ramp_plan_text(*plan);
}

}  // namespace velmora
