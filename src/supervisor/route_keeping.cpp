/*
 * Stops travelling trains whose leading end has left the way of their travel, and ends that travel
 * with an error. stop_trains_off_route passes the leading end to on_travel_way, which looks for
 * its track path in the travel's routes and blocks, then tries the track across a nearby path end.
 * Train speeds and supervisor state change in place, while the stop orders are returned to the
 * caller.
 */
#include "supervisor/route_keeping.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "base/logger.hpp"
#include "network/blocks.hpp"
#include "network/geometry_queries.hpp"
#include "network/tracks.hpp"
#include "network/train_extent.hpp"
#include "platform/decimal_text.hpp"
#include "supervisor/supervisor_state.hpp"
#include "supervisor/travel_operations.hpp"
#include "supervisor/travel_planning.hpp"

namespace velmora {
namespace {

// Track and path must both match, so a train on a listed track but on another of its paths is not
// on the route. A route id the network no longer has is skipped.
bool on_a_route(const Infrastructure& infra, const Travel& travel, TrackID track, PathID path) {
    for (std::uint32_t id : travel.routes) {
        auto route = infra.network.routes.find(id);
        if (route == infra.network.routes.end()) continue;
        for (const RouteStep& step : route->second.path) {
            if (step.track_id == track && step.path_id == path) return true;
        }
    }
    return false;
}

// False also for an unplaced track or an unknown definition, which makes in_a_block fall back to
// the walk.
bool single_path_piece(const Infrastructure& infra, TrackID track) {
    const TrackInstance* placed = infra.tracks.find(track);
    const TrackDefinition* piece = placed != nullptr ? find_definition(infra.catalogue, placed->definition) : nullptr;
    return piece != nullptr && piece->paths.size() == 1;
}

// A block runs through the track path when its way from boundary to boundary does. The block the
// track is mapped to is asked first, without a walk for a piece of one path: a train is in one of
// its travel's blocks most of the time, and this runs for every travelling train every tick.
bool in_a_block(const Infrastructure& infra, const Travel& travel, TrackID track, PathID path) {
    const auto blocks = travel_block_ids(travel, infra);
    const auto mapped = mapped_block_of_track(infra, track);
    if (mapped && std::ranges::find(blocks, *mapped) != blocks.end() &&
        (single_path_piece(infra, track) || direction_in_block(infra, *mapped, track, path))) {
        return true;
    }
    // The mapped block is left out because, if it belongs to the travel, it has already failed
    // above. A track with no mapped block has all the travel's blocks tried until one fits.
    return std::ranges::any_of(blocks, [&](BlockID block) {
        return block != mapped && direction_in_block(infra, block, track, path).has_value();
    });
}

// Route steps are compared first, so blocks are searched only for a track path outside them.
bool on_way(const Infrastructure& infra, const Travel& travel, TrackID track, PathID path) {
    return on_a_route(infra, travel, track, path) || in_a_block(infra, travel, track, path);
}

// The track and path beyond the end of the position's path that it stands within the tolerance
// of, as a train entering there would take them.
std::optional<RouteStep> step_beyond(const Infrastructure& infra, const NetworkPosition& position) {
    const auto extent = path_extent(infra, position.track_id, position.path_id);
    const TrackPath* path = find_path(infra.catalogue, position.path_id);
    if (!extent || path == nullptr) return std::nullopt;
    PortID port = 0;
    // With an extent of 0 to 200 and a tolerance of 5, abscissa 197 leaves 3 and picks to_port,
    // while 100 picks neither. The start is tested first, so it wins on a path short enough for
    // both to match.
    if (position.abscissa - extent->first < route_end_tolerance_mm) {
        port = path->from_port;
    } else if (extent->second - position.abscissa < route_end_tolerance_mm) {
        port = path->to_port;
    } else {
        return std::nullopt;
    }
    auto link = infra.network.port_links.find(PortReference{position.track_id, port});
    // An unlinked port has no track beyond it.
    if (link == infra.network.port_links.end()) return std::nullopt;
    const TrackPath* next = path_at_port(infra, link->second.port, link->second.track);
    if (next == nullptr) return std::nullopt;
    return RouteStep{link->second.track, next->id};
}

std::string train_label(const Train& train) {
    if (!train.name.empty()) return train.name;
    std::string label = "#";
    label += decimal_text(train.id);
    return label;
}

std::string place_label(const Infrastructure& infra, TrackID track) {
    const auto block = mapped_block_of_track(infra, track);
    return block ? block_label(infra, *block) : std::string("$t(travel.error.outside_blocks)");
}

}  // namespace

// The second try keeps a train from being stopped at a joint, where its position may still lie on
// the neighbouring track.
bool on_travel_way(const Infrastructure& infra, const Travel& travel, const NetworkPosition& position) {
    if (on_way(infra, travel, position.track_id, position.path_id)) return true;
    const auto beyond = step_beyond(infra, position);
    return beyond && on_way(infra, travel, beyond->track_id, beyond->path_id);
}

std::vector<PendingOrder> stop_trains_off_route(Supervisor& supervisor, Infrastructure& infra,
                                                EntityManager<Train>& trains) {
    std::vector<PendingOrder> orders;
    for (TrainID id : collect_travelling_train_ids(supervisor)) {
        Train* train = trains.find(id);
        // Such a train gets no order, and its travel is left as it is.
        if (train == nullptr || train->status.kind == TrainStatus::Kind::OffNetwork) continue;
        const NetworkPosition lead = leading_end(*train);
        if (on_travel_way(infra, supervisor.active.at(id), lead)) continue;
        train->speed = 0.0;
        train->target_speed = 0.0;
        orders.emplace_back(TrainSpeed{id, 0.0});
        I18nMessage error{"travel.error.train_off_route", {{"train", train_label(*train)},
                                                           {"track", track_label(lead.track_id)},
                                                           {"block", place_label(infra, lead.track_id)}}};
        // Logged before the travel ends, because the error is moved into that call.
        log_error("log.supervisor.train_off_route", error.params, "Supervisor");
        supervisor.pending_reversals.erase(id);
        supervisor_end_travel(supervisor, infra, trains, id, std::move(error));
    }
    return orders;
}

}  // namespace velmora
