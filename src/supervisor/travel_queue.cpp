/*
 * Turns queued travel requests into active travels and returns the orders that set them going. One
 * pass walks the queue from the front: each request is checked against the state of its train,
 * planned, then started, which reserves its blocks and works out turnout and speed orders. A
 * request that cannot start keeps its place with the reason as its status and is tried again on
 * the next pass; one whose train no longer exists is dropped. Reservations and active travels are
 * written at once, so a request further back is judged against those started before it in the same
 * pass.
 */
#include "supervisor/travel_queue.hpp"

#include <algorithm>
#include <expected>

#include "network/blocks.hpp"
#include "network/settable_paths.hpp"
#include "network/train_extent.hpp"
#include "supervisor/supervisor_state.hpp"
#include "supervisor/utc_clock.hpp"
#include "supervisor/travel_operations.hpp"
#include "supervisor/travel_planning.hpp"

namespace velmora {
namespace {

// In mm/s, for a train without an entry of its own in cruise_speeds.
constexpr double default_cruise_speed = 50.0;

I18nMessage message(std::string key) { return I18nMessage{std::move(key), {}}; }

double cruise_speed_of(const Supervisor& supervisor, TrainID train) {
    auto it = supervisor.cruise_speeds.find(train);
    return it != supervisor.cruise_speeds.end() ? it->second : default_cruise_speed;
}

std::string target_block_text(const Infrastructure& infra, BlockID id) {
    const Block* block = infra.blocks.find(id);
    return block != nullptr ? block->name : block_id_label(id);
}

void publish_queue(const Supervisor& supervisor, const Infrastructure& infra) {
    infra.notify().travel_queue_changed({supervisor.queue.begin(), supervisor.queue.end()});
}

// The path the train stands on, per track it covers.
std::unordered_map<TrackID, PathID> train_track_paths(const Train& train) {
    // When a train covers one track with several spans, the last of them decides the path.
    std::unordered_map<TrackID, PathID> paths;
    for (const TrackSpan& span : extent_or_position(train)) paths.insert_or_assign(span.track_id, span.path_id);
    return paths;
}

// The travel, or why it cannot be planned for this request.
std::expected<Travel, I18nMessage> plan_request(const Supervisor& supervisor, const Infrastructure& infra,
                                                const EntityManager<Train>& trains, const TravelRequest& request,
                                                const Train& train, BlockID from_block) {
    const double cruise = cruise_speed_of(supervisor, train.id);
    auto found = supervisor.grade_sensitivities.find(train.id);
    const double sensitivity = found != supervisor.grade_sensitivities.end() ? found->second : 0.0;
    TravelConstraints constraints;
    // Braking is counted as on level track here, because the blocks to stop in are not known
    // before the search. The length check on the routes found adds the descents.
    constraints.min_block_length = needed_block_length(train, cruise);
    constraints.train = train.id;
    constraints.locked_tracks = collect_locked_tracks(supervisor, infra, trains, train.id);
    constraints.train_track_paths = train_track_paths(train);
    constraints.strict = true;
    // Captures the constraints by reference, so each change made to them below takes effect at the
    // next call.
    auto plan = [&] {
        return supervisor_plan_travel(infra, from_block, request.exit_side, request.target_block_id,
                                      request.target_side, constraints, trains);
    };

    auto first = plan();
    if (first) {
        // The search used the level-track length, so a target or turning block on a descent can
        // still prove too short at this point.
        if (auto too_long = supervisor_check_train_length(first->routes, train, cruise, infra, sensitivity)) {
            return std::unexpected(*too_long);
        }
        return first;
    }
    // From here on the plans only serve to explain the refusal, and none of them is returned. A
    // way that opens once the paths under the train are no longer pinned means the train stands on
    // a turnout set for another way.
    constraints.train_track_paths.clear();
    if (plan()) return std::unexpected(message("travel.error.train_on_turnout"));
    // The pinned paths stay cleared while the length limit goes as well. A way found now was
    // closed by length, and the check names the short block; if it names none, the first refusal
    // stands.
    constraints.min_block_length.reset();
    if (auto unbounded = plan()) {
        if (auto too_long = supervisor_check_train_length(unbounded->routes, train, cruise, infra, sensitivity)) {
            return std::unexpected(*too_long);
        }
    }
    return std::unexpected(first.error());
}

// The blocks a travel holds: its start block and both ends of each route.
std::expected<std::vector<BlockID>, I18nMessage> travel_blocks(const Infrastructure& infra, const Travel& travel) {
    // Each block appears once, in travel order: routes A to B and B to C give A, B, C. Unlike
    // other walks over the routes, a missing route refuses the travel, since its blocks could not
    // be reserved.
    std::vector<BlockID> blocks{travel.from.block_id};
    auto add = [&](BlockID id) {
        if (std::find(blocks.begin(), blocks.end(), id) == blocks.end()) blocks.push_back(id);
    };
    for (std::uint32_t route_id : travel.routes) {
        auto route = infra.network.routes.find(route_id);
        if (route == infra.network.routes.end()) return std::unexpected(internal_travel_error());
        add(route->second.from.block_id);
        add(route->second.to.block_id);
    }
    return blocks;
}

// The sign of the start speed: which way the train must run to leave its block by the side the
// travel chose.
std::expected<double, I18nMessage> start_sign(const Infrastructure& infra, const Train& train, const Travel& travel) {
    const auto block_id = mapped_block_of_track(infra, train.position.track_id);
    if (!block_id) return std::unexpected(message("travel.error.loco_not_in_block"));
    const Block* block = infra.blocks.find(*block_id);
    if (block == nullptr) return std::unexpected(message("travel.error.block_not_found"));
    if (!find_port_path(infra, block->from, block->to)) return std::unexpected(internal_travel_error());
    const auto along = direction_in_block(infra, *block_id, train.position.track_id, train.position.path_id);
    if (!along) return std::unexpected(message("travel.error.loco_track_not_in_block_path"));
    // Three signs multiply: the side to leave by, the direction of the train's path within the
    // block, and the way the train faces. Leaving by Start (-1) on a path that runs along the
    // block (1) with a train facing backwards (-1) gives 1, so the train runs forward.
    const double side = travel.from.side == BlockSide::End ? 1.0 : -1.0;
    const double facing = train.forward_direction ? 1.0 : -1.0;
    return side * *along * facing;
}

// Reserves the travel's blocks and works out its first orders; the refusal leaves what was
// already reserved in place.
std::expected<std::vector<PendingOrder>, I18nMessage> start_travel(Supervisor& supervisor, Infrastructure& infra,
                                                                   const EntityManager<Train>& trains, Travel& travel,
                                                                   TrainID train_id) {
    const Train* train = trains.find(train_id);
    if (train == nullptr) return std::unexpected(internal_travel_error());
    const auto block = mapped_block_of_track(infra, train->position.track_id);
    if (!block) return std::unexpected(message("travel.error.loco_not_in_block"));
    // The plan holds only for the block it was made from, so a train mapped to another block is
    // refused before anything is reserved.
    if (*block != travel.from.block_id) return std::unexpected(internal_travel_error());

    auto blocks = travel_blocks(infra, travel);
    if (!blocks) return std::unexpected(blocks.error());
    // All blocks are checked before the first is reserved; a refusal in this loop or the next
    // leaves the reservations untouched.
    for (BlockID id : *blocks) {
        const Block* found = infra.blocks.find(id);
        if (found == nullptr) return std::unexpected(message("travel.error.block_not_found"));
        if (found->reserved_by && *found->reserved_by != train_id) return std::unexpected(internal_travel_error());
    }
    const auto locked = collect_locked_tracks(supervisor, infra, trains, train_id);
    const SettablePaths settable(infra);
    for (std::uint32_t route_id : travel.routes) {
        // The lookup cannot throw: travel_blocks has already refused a travel with a route missing
        // from the table.
        const Route& route = infra.network.routes.at(route_id);
        for (const RouteStep& step : route.path) {
            if (locked.contains(step.track_id)) return std::unexpected(message("travel.error.track_locked"));
        }
        // Nothing is reserved for a way that a turnout which cannot be set closes.
        if (auto unsettable = settable.first_unsettable(route)) {
            return std::unexpected(turnout_cannot_be_set_error(*unsettable));
        }
    }
    std::vector<BlockID> reserved_now;
    for (BlockID id : *blocks) {
        // Only blocks the train did not hold yet are noted, so giving them back does not take away
        // a reservation it had before this attempt.
        if (infra.blocks.find(id)->reserved_by != train_id) reserved_now.push_back(id);
        set_block_reserved_by(infra, id, train_id);
    }

    std::vector<PendingOrder> orders;
    // Turnouts are ordered for the first route alone. A travel without routes needs none and gets
    // just the speed order.
    if (!travel.routes.empty()) orders = route_actuator_orders(travel.routes.front(), infra);
    const auto sign = start_sign(infra, *train, travel);
    if (!sign) {
        // A start that fails gives back what this attempt reserved, so the request's retry (or
        // another train) finds the blocks as they were.
        for (BlockID id : reserved_now) set_block_reserved_by(infra, id, std::nullopt);
        return std::unexpected(sign.error());
    }
    const TravelSpeed speed =
        supervisor_travel_speed(supervisor, *train, *sign < 0.0, travel_remaining_paths(travel, infra), infra);
    // The speed comes without a sign: 50 mm/s with a sign of -1 is ordered as -50. It follows the
    // turnout orders in the list, and the caller receives them in that sequence.
    orders.emplace_back(TrainSpeed{train_id, *sign * speed.speed});
    return orders;
}

}  // namespace

// A track is locked when another train stands on it or has it on the current or a later route of
// its travel. Routes already completed no longer lock theirs, and the given train's own tracks are
// left out.
std::unordered_set<TrackID> collect_locked_tracks(const Supervisor& supervisor, const Infrastructure& infra,
                                                  const EntityManager<Train>& trains, TrainID train) {
    std::unordered_set<TrackID> locked;
    for (const auto& [id, other] : trains.entities) {
        if (id == train) continue;
        for (const TrackSpan& span : extent_or_position(other)) locked.insert(span.track_id);
    }
    for (const auto& [id, travel] : supervisor.active) {
        if (id == train) continue;
        // The index is capped at the number of routes, so one past the end locks nothing: index 5
        // with 3 routes starts at 3 and the loop does not run.
        for (std::size_t i = static_cast<std::size_t>(std::min<std::uint64_t>(travel.current_route_index, travel.routes.size()));
             i < travel.routes.size(); ++i) {
            auto route = infra.network.routes.find(travel.routes[i]);
            if (route == infra.network.routes.end()) continue;
            for (const RouteStep& step : route->second.path) locked.insert(step.track_id);
        }
    }
    return locked;
}

std::vector<PendingOrder> supervisor_process_queue(Supervisor& supervisor, Infrastructure& infra,
                                                   const EntityManager<Train>& trains) {
    std::vector<PendingOrder> orders;
    auto set_status = [&](std::size_t i, I18nMessage status) {
        supervisor.queue[i].status = std::move(status);
        publish_queue(supervisor, infra);
    };

    // The index moves on only when a request stays in the queue. After an erase the next request
    // has slipped into the same place, and stepping on would skip it.
    for (std::size_t i = 0; i < supervisor.queue.size();) {
        // A copy, because the erase and insert below would leave a reference into the queue
        // dangling.
        const TravelRequest request = supervisor.queue[i];
        const TrainID train_id = request.locomotive_id;
        // Also catches a second request for a train whose first one started earlier in this pass.
        // The status is set without publishing; the publication at the end of the pass carries it.
        if (auto active = supervisor.active.find(train_id); active != supervisor.active.end()) {
            supervisor.queue[i].status = I18nMessage{
                "travel.error.already_travelling_to",
                {{"target_block", target_block_text(infra, active->second.to.block_id)}}};
            ++i;
            continue;
        }
        const Train* train = trains.find(train_id);
        if (train == nullptr) {
            supervisor.queue.erase(supervisor.queue.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A train off the network only remembers where it stood: a travel from there would
        // reserve blocks for a train that is not in them and never arrive.
        if (train->status.kind == TrainStatus::Kind::OffNetwork) {
            set_status(i, message("travel.error.train_off_network"));
            ++i;
            continue;
        }
        // A train still rolling (braking after a cancel, say) would run on past the block its
        // travel is planned from, maybe the other way: the travel starts once it stands.
        if (train->speed != 0.0) {
            set_status(i, message("travel.error.train_moving"));
            ++i;
            continue;
        }
        // The block is looked up afresh on each pass, so a request that waited is planned from
        // where the train stands now.
        const auto from_block = mapped_block_of_track(infra, train->position.track_id);
        if (!from_block) {
            supervisor.queue[i].status = message("travel.error.loco_not_in_block");
            ++i;
            continue;
        }

        auto planned = plan_request(supervisor, infra, trains, request, *train, *from_block);
        if (!planned) {
            set_status(i, planned.error());
            ++i;
            continue;
        }

        Travel travel = std::move(*planned);
        // The request leaves the queue before the start is attempted; from here the local copies
        // carry it, and a failed start has to put it back.
        supervisor.queue.erase(supervisor.queue.begin() + static_cast<std::ptrdiff_t>(i));
        publish_queue(supervisor, infra);
        travel.original_request = request;
        // The id is used up even when the start fails: if 7 is refused, the next attempt takes 8.
        // Ids therefore rise but may have gaps.
        travel.id = supervisor.next_travel_id++;
        auto started = start_travel(supervisor, infra, trains, travel, train_id);
        if (!started) {
            TravelRequest back = request;
            back.status = started.error();
            // Goes back to the index it was taken from, so a failed start does not cost the
            // request its turn.
            supervisor.queue.insert(supervisor.queue.begin() + static_cast<std::ptrdiff_t>(i), std::move(back));
            publish_queue(supervisor, infra);
            ++i;
            continue;
        }
        travel.start_time = travel_utc_now();
        // The train holds the block its planning started from, whichever of its ends stands in
        // another block: entering the next block is then seen from that one, also backwards.
        supervisor.current_blocks.insert_or_assign(train_id, travel.from.block_id);
        // Must be stored before the next request is handled: the check for a train already
        // travelling and the locked tracks both read this map.
        supervisor.active.insert_or_assign(train_id, travel);
        infra.notify().active_travel_changed(train_id, travel);
        orders.insert(orders.end(), started->begin(), started->end());
    }
    // Runs on every pass, even when nothing changed or the queue is empty, and covers the requests
    // dropped or given a status above without a publication of their own.
    publish_queue(supervisor, infra);
    return orders;
}

}  // namespace velmora
