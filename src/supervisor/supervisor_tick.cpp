/*
 * Runs one step of automatic operation and gathers the speed and turnout orders it wants in a
 * single vector. Following the trains comes early because entering a block is what marks a travel
 * as arrived or as due to turn back, and the later stages act on those marks. Stopping and turning
 * back stretch over several steps: a mark in the supervisor remembers that the stop was ordered,
 * and the next stage waits until the train stands. Outside Auto only the following, the clearing
 * of stray reservations and the step count remain.
 */
#include "supervisor/supervisor_tick.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "network/blocks.hpp"
#include "network/tracks.hpp"
#include "network/train_extent.hpp"
#include "supervisor/route_keeping.hpp"
#include "supervisor/supervisor_state.hpp"
#include "supervisor/travel_operations.hpp"
#include "supervisor/travel_queue.hpp"

namespace velmora {
namespace {

// A train stops this far before the far end of its target block.
constexpr double stop_margin_mm = 20.0;
// A smaller difference between the ordered and the allowed speed is not worth an order.
constexpr double speed_tolerance = 0.01;

// Both speeds must be zero: a braking train still has speed, and a train just ordered to leave
// already has a target.
bool stands_still(const Train& train) { return train.speed == 0.0 && train.target_speed == 0.0; }

bool is_reserved_occupied(const Block& block, TrainID train) { return block.reserved_by == train && block.occupied; }

// The block a train is in this step, from its position when positions are followed, else from
// the occupied blocks it reserves.
std::optional<BlockID> current_block(const Supervisor& supervisor, const Infrastructure& infra, const Train& train,
                                     std::optional<BlockID> previous) {
    if (supervisor.follow_positions) {
        // A standing train has no running direction, so its leading end falls back to its front. A
        // train that backed into a block would then seem to jump to the block under its front; it
        // keeps its previous block as long as some part of it is still over it.
        if (stands_still(train) && previous) {
            const auto under = blocks_under_train(infra, train);
            if (std::find(under.begin(), under.end(), *previous) != under.end()) return previous;
        }
        return mapped_block_of_track(infra, leading_end(train).track_id);
    }
    for (BlockID id : infra.blocks.sorted_ids()) {
        if (id != previous && is_reserved_occupied(*infra.blocks.find(id), train.id)) return id;
    }
    if (previous) {
        const Block* block = infra.blocks.find(*previous);
        if (block != nullptr && is_reserved_occupied(*block, train.id)) return previous;
    }
    return std::nullopt;
}

// The train entered `block`: its travel arrives, moves on to the route that starts there, or is
// to turn back there.
void entered_block(Supervisor& supervisor, const Infrastructure& infra, TrainID train, BlockID block,
                   std::vector<PendingOrder>& orders) {
    auto found = supervisor.active.find(train);
    if (found == supervisor.active.end()) return;
    Travel& travel = found->second;
    const auto& routes = infra.network.routes;
    const std::size_t count = travel.routes.size();

    // Arrival counts only on the last route: with three routes the index must be 2, and the block
    // must be that route's end. The train is only marked here and is stopped later, once its stop
    // point is due.
    if (travel.current_route_index + 1 == count) {
        auto last = routes.find(travel.routes.back());
        if (last != routes.end() && last->second.to.block_id == block) {
            supervisor.arrived.insert(train);
            return;
        }
    }
    // Looks at all later routes, not just the next, so a block whose entry went unseen does not
    // hold the travel up. With routes 1 to 2, 2 to 3 and 3 to 4 and index 0, entering block 3 sets
    // the index straight to 2.
    for (std::size_t k = static_cast<std::size_t>(travel.current_route_index) + 1; k < count; ++k) {
        auto route = routes.find(travel.routes[k]);
        if (route == routes.end() || route->second.from.block_id != block) continue;
        travel.current_route_index = k;
        infra.notify().active_travel_changed(train, travel);
        // A route's end side is the end of the block the train comes in by. If the next route
        // leaves by that same side, the train has to turn round, and its turnouts wait until it
        // stands; otherwise they are ordered at once, while it runs on.
        auto previous = routes.find(travel.routes[k - 1]);
        if (previous != routes.end() && previous->second.to.block_id == block &&
            previous->second.to.side == route->second.from.side) {
            supervisor.pending_reversals.insert_or_assign(train, PendingReversal{k, block, route->second.from.side});
        } else {
            auto set = route_actuator_orders(travel.routes[k], infra);
            orders.insert(orders.end(), set.begin(), set.end());
        }
        return;
    }
}

// Outside Auto a train keeps only the reservation of the block it stands in.
void release_stray_reservations(Infrastructure& infra, TrainID train, std::optional<BlockID> current) {
    for (BlockID id : infra.blocks.sorted_ids()) {
        const Block& block = *infra.blocks.find(id);
        // The current block is spared even when it is not reported occupied; if the current block
        // is unknown, only occupied blocks keep their reservation.
        if (block.reserved_by == train && !block.occupied && current != id) {
            set_block_reserved_by(infra, id, std::nullopt);
        }
    }
}

// In Auto a train keeps the blocks of its travel and those it stands on; a train braking after a
// cancel keeps all it holds until it stands. A block it kept when a cancel or a stop found it
// standing there is given up once the train has left it, so that other travels may use it.
void release_left_reservations(Infrastructure& infra, const Supervisor& supervisor, const Train& train) {
    // Stays empty for a standing train without a travel, so every unoccupied block it reserves is
    // given up below.
    std::vector<BlockID> travel_blocks;
    if (auto travel = supervisor.active.find(train.id); travel != supervisor.active.end()) {
        travel_blocks = travel_block_ids(travel->second, infra);
    } else if (train.speed != 0.0) {
        return;
    }
    for (BlockID id : infra.blocks.sorted_ids()) {
        const Block& block = *infra.blocks.find(id);
        if (block.reserved_by != train.id || block.occupied) continue;
        if (std::find(travel_blocks.begin(), travel_blocks.end(), id) != travel_blocks.end()) continue;
        set_block_reserved_by(infra, id, std::nullopt);
    }
}

void follow_trains(Supervisor& supervisor, Infrastructure& infra, const EntityManager<Train>& trains, bool auto_mode,
                   std::vector<PendingOrder>& orders) {
    for (TrainID id : collect_train_ids(trains)) {
        const Train& train = *trains.find(id);
        std::optional<BlockID> previous;
        if (auto it = supervisor.current_blocks.find(id); it != supervisor.current_blocks.end()) previous = it->second;
        const auto block = current_block(supervisor, infra, train, previous);
        if (!block) {
            // Forgetting the block makes a later return to the same one count as a fresh entry.
            if (previous) supervisor.current_blocks.insert_or_assign(id, std::nullopt);
        } else if (block != previous) {
            // Only a change of block counts as an entry. The block is recorded outside Auto as
            // well, so switching to Auto does not report an entry for a block the train was
            // already in.
            if (auto_mode) entered_block(supervisor, infra, id, *block, orders);
            supervisor.current_blocks.insert_or_assign(id, *block);
        }
        if (auto_mode) {
            release_left_reservations(infra, supervisor, train);
        } else {
            release_stray_reservations(infra, id, block);
        }
    }
}

// Hands over only the paths from the current route onwards, so routes already run do not steer the
// look ahead.
TravelSpeed allowed_speed(const Supervisor& supervisor, const Infrastructure& infra, const Train& train,
                          const Travel& travel, bool reverse) {
    return supervisor_travel_speed(supervisor, train, reverse, travel_remaining_paths(travel, infra), infra);
}

void regulate_speeds(Supervisor& supervisor, const Infrastructure& infra, const EntityManager<Train>& trains,
                     std::vector<PendingOrder>& orders) {
    std::unordered_map<std::uint32_t, SpeedLimitRecord> limits;
    for (TrainID id : next_regulated_train(supervisor)) {
        const Train* train = trains.find(id);
        // A train ordered to stand is left alone: an order computed here would set it moving.
        if (train == nullptr || train->target_speed == 0.0) continue;
        const TravelSpeed allowed = allowed_speed(supervisor, infra, *train, supervisor.active.at(id),
                                                  train->target_speed < 0.0);
        if (allowed.limit) limits.insert_or_assign(id, *allowed.limit);
        // Magnitudes are compared and the sign is put back afterwards, so a train running
        // backwards keeps its direction: with a target of -60 and 40 allowed, the order is -40.
        if (std::abs(std::abs(train->target_speed) - allowed.speed) >= speed_tolerance) {
            orders.emplace_back(TrainSpeed{id, std::copysign(allowed.speed, train->target_speed)});
        }
    }
    // The whole table is replaced, so trains that are no longer limited or regulated drop out of
    // it.
    supervisor.speed_limits = std::move(limits);
}

// A train turns back in two steps: at its stop point it is stopped; standing, it gets the next
// route's turnouts and leaves the other way. Setting the turnouts while it still ran over them
// would be refused, and it would back out along the branch it came by.
void turn_back(Supervisor& supervisor, const Infrastructure& infra, const EntityManager<Train>& trains,
               const Train& train, const PendingReversal& reversal, std::vector<PendingOrder>& orders) {
    const TrainID id = train.id;
    auto turning = supervisor.turning.find(id);
    // No entry in `turning` means the stop has not been ordered yet, which keeps the stop order
    // from being repeated each step.
    if (turning == supervisor.turning.end()) {
        if (!stop_point_due(supervisor, train, infra, reversal.block_id, reversal.side)) return;
        // The new direction is stored now, because the target speed will be zero by the time it is
        // needed.
        supervisor.turning.emplace(id, train.target_speed < 0.0 ? 1.0 : -1.0);
        orders.emplace_back(TrainSpeed{id, 0.0});
        return;
    }
    if (!stands_still(train)) return;
    const Travel& travel = supervisor.active.at(id);
    std::vector<PendingOrder> set;
    if (reversal.route_index < travel.routes.size()) {
        set = route_actuator_orders(travel.routes[static_cast<std::size_t>(reversal.route_index)], infra);
    }
    for (const PendingOrder& order : set) {
        // The orders come from route_actuator_orders, which produces nothing but ActuatorState;
        // another kind would make std::get throw.
        const auto& state = std::get<ActuatorState>(order);
        // One turnout still blocked by a train holds back the whole set. Nothing has been erased
        // or ordered so far, so the next step simply tries again.
        if (train_blocking_actuator(infra, trains, state.actuator_id, state.state)) return;  // not clear yet
    }
    // Copied before the erase, which invalidates the iterator. `reversal` likewise refers to the
    // table entry taken just below and must not be read after that.
    const double sign = turning->second;
    supervisor.turning.erase(turning);
    (void)supervisor_take_pending_reversal(supervisor, id);
    orders.insert(orders.end(), set.begin(), set.end());
    const TravelSpeed allowed = allowed_speed(supervisor, infra, train, travel, sign < 0.0);
    orders.emplace_back(TrainSpeed{id, sign * allowed.speed});
}

void stop_turn_and_end(Supervisor& supervisor, Infrastructure& infra, const EntityManager<Train>& trains,
                       std::vector<PendingOrder>& orders) {
    // The ids are a copy, so a travel may be removed from the active table inside the loop.
    for (TrainID id : collect_travelling_train_ids(supervisor)) {
        const Train* train = trains.find(id);
        if (train == nullptr) continue;
        const Travel& travel = supervisor.active.at(id);
        if (supervisor.stopping.contains(id)) {
            // Ending the travel removes the entry `travel` refers to, so nothing may use it
            // afterwards in this pass.
            if (stands_still(*train)) supervisor_end_travel(supervisor, infra, trains, id);
            continue;
        }
        if (travel.paused || supervisor.paused_speeds.contains(id)) continue;
        // A pending reversal is dealt with before arrival, and the train is not checked for its
        // final stop in the same pass.
        if (auto reversal = supervisor.pending_reversals.find(id); reversal != supervisor.pending_reversals.end()) {
            turn_back(supervisor, infra, trains, *train, reversal->second, orders);
            continue;
        }
        if (!supervisor.arrived.contains(id) || travel.routes.empty()) continue;
        auto last = infra.network.routes.find(travel.routes.back());
        if (last == infra.network.routes.end()) continue;
        if (stop_point_due(supervisor, *train, infra, last->second.to.block_id, last->second.to.side)) {
            // From the next step on this mark keeps the train out of speed regulation and waits
            // for it to stand. In this step the stop order comes after any order regulate_speeds
            // added for the same train.
            supervisor.stopping.insert(id);
            orders.emplace_back(TrainSpeed{id, 0.0});
        }
    }
}

void give_paused_speeds_back(Supervisor& supervisor, const Infrastructure& infra, const EntityManager<Train>& trains,
                             std::vector<PendingOrder>& orders) {
    for (TrainID id : next_resumable_train(supervisor)) {
        const double paused = supervisor.paused_speeds.at(id);
        // Removing the entry puts the train back under speed regulation from the next step on.
        supervisor.paused_speeds.erase(id);
        const Train* train = trains.find(id);
        if (train == nullptr || paused == 0.0) {
            orders.emplace_back(TrainSpeed{id, 0.0});
            continue;
        }
        // The stored speed supplies only the direction; the amount is worked out anew, since
        // limits may differ by now. A stored -35 with 50 allowed gives -50.
        const TravelSpeed allowed = allowed_speed(supervisor, infra, *train, supervisor.active.at(id), paused < 0.0);
        orders.emplace_back(TrainSpeed{id, std::copysign(allowed.speed, paused)});
    }
}

}  // namespace

bool stop_point_due(const Supervisor& supervisor, const Train& train, const Infrastructure& infra, BlockID block,
                    BlockSide side) {
    const NetworkPosition lead = leading_end(train);
    if (mapped_block_of_track(infra, lead.track_id) != block) return false;

    // Stays zero when the block has no spans or the leading end is on none of them, which makes
    // the stop due at once instead of letting the train run on.
    double left = 0.0;
    const auto spans = block_spans(infra, block);
    if (spans) {
        double total = 0.0;
        std::optional<double> reached;
        for (const BlockSpan& span : *spans) {
            const double length = (span.end - span.start) * span.length_factor;
            if (!reached && span.track_id == lead.track_id && span.path_id == lead.path_id) {
                // Distance from the block's start to the leading end, in scaled length. A span
                // laid against the block's direction is measured from its own end.
                const double within = span.forward ? (lead.abscissa - span.start) * span.length_factor
                                                   : (span.end - lead.abscissa) * span.length_factor;
                reached = total + within;
            }
            total += length;
        }
        // A train that came in by the End side runs towards the start, so what it has reached is
        // what is left. With 500 in total and 120 reached, that leaves 120 - 20 = 100; coming in
        // by the other side leaves 380 - 20 = 360.
        if (reached) left = (side == BlockSide::End ? *reached : total - *reached) - stop_margin_mm;
    }
    // On a descent ahead the train covers more ground than its speed says, and it acts on the
    // stop one tick after it is found due: the braking distance counts both.
    const double a = train.acceleration;
    const bool reverse = runs_backwards(train);
    const WalkStart start = leading_walk_start(train, reverse);
    // Grades are looked at no further than the block's far end. Past the stop point `left` is
    // negative, and the clamp keeps the reach from shrinking below the margin.
    const double reach = std::min(braking_look_distance(train.speed, a), std::max(left, 0.0) + stop_margin_mm);
    const auto ahead = trace_spans(infra, start.position, start.forward, reach);
    const double f = std::max(worst_grade_factor(supervisor, train, reverse, ahead, infra), 1.0);
    // At speed 100, acceleration 50 and factor 1 the first part is 10000 / 100 = 100. Without an
    // acceleration only the reaction run counts.
    const double brake = (a > 0.0 ? train.speed * train.speed / (2.0 * a) : 0.0) * f +
                         std::abs(train.speed) * f * braking_reaction_s;
    return left <= brake;
}

std::expected<std::vector<PendingOrder>, std::string> supervisor_tick(Supervisor& supervisor, Infrastructure& infra,
                                                                      EntityManager<Train>& trains, bool auto_mode) {
    // A train off its route is stopped before anything else drives it on.
    std::vector<PendingOrder> orders;
    if (auto_mode) orders = stop_trains_off_route(supervisor, infra, trains);
    follow_trains(supervisor, infra, trains, auto_mode, orders);
    if (!auto_mode) {
        // No travel is regulated outside Auto, so limits from an earlier step must not linger.
        supervisor.speed_limits.clear();
        ++supervisor.tick_count;
        return orders;
    }
    regulate_speeds(supervisor, infra, trains, orders);
    stop_turn_and_end(supervisor, infra, trains, orders);
    give_paused_speeds_back(supervisor, infra, trains, orders);
    // An interval of zero switches queue starts off and must be tested first, as it would
    // otherwise divide by zero. With 10, the queue runs at counts 0, 10, 20 and so on. It comes
    // last, so blocks released by travels that ended in this step are already free.
    if (supervisor.queue_interval != 0 && supervisor.tick_count % supervisor.queue_interval == 0) {
        auto started = supervisor_process_queue(supervisor, infra, trains);
        orders.insert(orders.end(), started.begin(), started.end());
    }
    ++supervisor.tick_count;
    return orders;
}

}  // namespace velmora
