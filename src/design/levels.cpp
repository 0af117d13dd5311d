/*
 * Finds what stands at a level's altitude and moves it to another. move_level selects the ports,
 * sets their altitude, then uses follow_ramp to collect each sloping run that starts at a moved
 * port and has its slope laid anew. move_scenery_with_level does the same for scenery, without
 * ramps. Neither touches the stored levels, yet follow_ramp stops at them, so their altitudes at
 * the time of the call decide where a ramp ends.
 */
#include "design/levels.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>
#include <variant>

#include "design/altitudes.hpp"
#include "design/rounding.hpp"
#include "design/scenery.hpp"
#include "events/event_values.hpp"
#include "network/geometry_queries.hpp"
#include "platform/decimal_text.hpp"

namespace velmora {
namespace {

bool matches_any_level(const Infrastructure& infra, double altitude) {
    // A project without levels behaves as if it had a single one at 0.
    if (infra.levels.empty()) return altitudes_match(altitude, 0.0);
    for (const auto& [id, level] : infra.levels.entities) {
        if (altitudes_match(altitude, level.altitude)) return true;
    }
    return false;
}

std::optional<PortReference> linked_port(const Infrastructure& infra, TrackID track, PortID port) {
    auto it = infra.network.port_links.find(PortReference{track, port});
    if (it == infra.network.port_links.end()) return std::nullopt;
    return it->second;
}

// The ports that move with a level at `from`, track by track ascending, each in its piece's order.
std::vector<PortReference> ports_moving_with_level(const Infrastructure& infra, double from) {
    std::vector<PortReference> selected;
    const bool no_links = infra.network.port_links.empty();
    for (TrackID track : infra.tracks.sorted_ids()) {
        const bool flat = is_flat_track(infra, track);
        for (PortID port : track_ports(infra, track)) {
            if (!altitudes_match(port_altitude(infra, track, port), from)) continue;
            // A port of a sloping track moves only if it is unlinked or joins a flat track, which
            // makes it the foot or head of a ramp. Linked to another sloping track, it merely
            // passes this altitude midway and must stay. With no links at all, each matching port
            // moves.
            bool moves = flat || no_links;
            if (!moves) {
                const auto link = linked_port(infra, track, port);
                moves = !link || is_flat_track(infra, link->track);
            }
            if (moves) selected.push_back(PortReference{track, port});
        }
    }
    return selected;
}

// Moves what of the object stands at `from` to `target`; whether anything moved.
bool move_object_with_level(SceneryObject& object, double from, double target) {
    std::vector<SceneryPoint>* points = altitude_points(object.kind);
    // Kinds without a point list stand at one altitude; for the others only the matching points
    // move, so an object may be stretched between two heights.
    if (points == nullptr) {
        if (!altitudes_match(object.altitude, from)) return false;
        object.altitude = target;
        return true;
    }
    bool moved = false;
    for (SceneryPoint& p : *points) {
        if (!altitudes_match(p.z, from)) continue;
        p.z = target;
        moved = true;
    }
    return moved;
}

}  // namespace

bool altitudes_match(double a, double b) { return std::fabs(a - b) <= level_tolerance; }

nlohmann::json levels_value(const EntityManager<Level>& levels) {
    nlohmann::json entities = nlohmann::json::object();
    for (const auto& [id, level] : levels.entities) {
        entities[decimal_text(id)] = nlohmann::json{
            {"id", level.id}, {"name", level.name}, {"altitude", number_value(level.altitude)}};
    }
    return nlohmann::json{{"next_id", levels.next_id}, {"entities", std::move(entities)}};
}

void level_serialize_entities(const Infrastructure& infra) {
    infra.notify().value_changed("infra.levels", levels_value(infra.levels));
}

std::vector<TrackID> tracks_on_level(const Infrastructure& infra, LevelID level_id) {
    const Level* level = infra.levels.find(level_id);
    if (level == nullptr) return {};
    std::vector<TrackID> on_level;
    for (TrackID track : infra.tracks.sorted_ids()) {
        const auto ports = track_ports(infra, track);
        const bool stands = std::ranges::any_of(
            ports, [&](PortID port) { return altitudes_match(port_altitude(infra, track, port), level->altitude); });
        if (stands) on_level.push_back(track);
    }
    return on_level;
}

bool is_flat_track(const Infrastructure& infra, TrackID track) {
    const auto ports = track_ports(infra, track);
    // Only neighbouring ports are compared, so fewer than two ports count as flat.
    for (std::size_t i = 1; i < ports.size(); ++i) {
        if (!altitudes_match(port_altitude(infra, track, ports[i - 1]), port_altitude(infra, track, ports[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<RampSegment> follow_ramp(const Infrastructure& infra, PortID port, TrackID track) {
    std::vector<RampSegment> chain;
    std::unordered_set<TrackID> visited;
    // The visited set ends the walk when linked tracks form a loop; a track enters the chain at
    // most once.
    while (visited.insert(track).second) {
        const TrackPath* path = path_at_port(infra, port, track);
        if (path == nullptr) break;
        const PortID exit = path->from_port == port ? path->to_port : path->from_port;
        chain.push_back(RampSegment{path->id, port, exit, ramp_path_length(infra, track, path->id), track});
        // The exit's track is already in the chain here, so the ramp includes the piece that
        // reaches the level. If a first track climbs from 0 to 30 and a second from 30 to 60, with
        // levels at 0 and 60, the chain holds both.
        if (matches_any_level(infra, port_altitude(infra, track, exit))) break;
        const auto next = linked_port(infra, track, exit);
        if (!next || is_flat_track(infra, next->track)) break;
        port = next->port;
        track = next->track;
    }
    return chain;
}

void move_level(Infrastructure& infra, double from, double to) {
    // Selection is finished before any altitude is written, since it reads the same altitudes that
    // the next step changes.
    const auto selected = ports_moving_with_level(infra, from);
    if (selected.empty()) return;
    for (const PortReference& ref : selected) set_port_altitude(infra, ref.track, ref.port, to);

    std::set<TrackID> changed;
    std::unordered_set<TrackID> covered;
    for (const PortReference& ref : selected) changed.insert(ref.track);
    for (const PortReference& ref : selected) {
        // Flatness is judged with the new altitudes, so a track that the move has levelled needs
        // no ramp. A track already covered by an earlier chain is skipped, which keeps a ramp with
        // both ends selected from being laid twice.
        if (covered.contains(ref.track) || is_flat_track(infra, ref.track)) continue;
        const auto chain = follow_ramp(infra, ref.port, ref.track);
        if (chain.empty()) continue;
        // The far exit keeps its present altitude: if the level goes from 0 to 20 and the ramp
        // ends at 100, apply_ramp receives 20 and 100 as its ends.
        const RampSegment& last = chain.back();
        (void)apply_ramp(infra, chain, to, port_altitude(infra, last.track, last.exit));
        for (const RampSegment& segment : chain) {
            covered.insert(segment.track);
            changed.insert(segment.track);
        }
    }
    publish_tracks(infra, collect_id_set(std::move(changed)));
}

void move_scenery_with_level(Project& project, double from, double to) {
    // Only the target is rounded, for example 12.34 to 12.3; matching still uses the unrounded old
    // altitude.
    const double target = round_to_tenth(to);
    std::vector<std::uint32_t> moved;
    for (auto& [id, object] : project.scenery.objects.entities) {
        if (!object.on_terrain && move_object_with_level(object, from, target)) moved.push_back(id);
    }
    // Objects are published after all have moved, in ascending id order whatever the container's
    // order.
    std::ranges::sort(moved);
    for (std::uint32_t id : moved) scenery_object_to_json(project, id);
}

}  // namespace velmora
