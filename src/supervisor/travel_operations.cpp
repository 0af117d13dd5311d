/*
 * Carries a travel from its request through the queue to its end, and works out how fast a train
 * may run on its way. Ending a travel files it in the finished list, whereas cancelling takes it
 * away without a record there. For speeds, the leading end gives the start of a trace along the
 * remaining paths, the steepest descent met gives a factor, and the limits under and ahead of the
 * train are judged with it. The lists of trains are sorted copies, so callers work in a repeatable
 * order and may change the tables while going through them.
 */
#include "supervisor/travel_operations.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "model/pending_orders.hpp"
#include "model/project.hpp"
#include "model/track_definition.hpp"
#include "network/blocks.hpp"
#include "network/geometry_queries.hpp"
#include "network/train_extent.hpp"
#include "supervisor/supervisor_state.hpp"
#include "supervisor/utc_clock.hpp"

namespace velmora {
namespace {

// Without a cruise speed a travelling train runs at this speed.
constexpr double default_travel_speed = 50.0;
// A limit is judged this far beyond the braking distance.
constexpr double limit_margin_mm = 10.0;

template <class Map>
std::vector<TrainID> sorted_keys(const Map& map) {
    std::vector<TrainID> ids;
    ids.reserve(map.size());
    for (const auto& [id, _] : map) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

SpeedLimitKind kind_of(SpeedLimitSource source) {
    switch (source) {
        case SpeedLimitSource::Track: return SpeedLimitKind::Track;
        case SpeedLimitSource::Block: return SpeedLimitKind::Block;
        case SpeedLimitSource::Diverging: return SpeedLimitKind::Diverging;
        case SpeedLimitSource::DivergingTrack: return SpeedLimitKind::DivergingTrack;
    }
    // Reached only by a value outside the four sources above.
    return SpeedLimitKind::Track;
}

}  // namespace

// The request is only stored under its new id here; it enters the queue through
// supervisor_mark_queued.
TravelRequestID supervisor_submit_request(Supervisor& supervisor, std::uint32_t locomotive_id,
                                          std::optional<BlockSide> exit_side, std::uint32_t target_block_id,
                                          std::optional<BlockSide> target_side) {
    const TravelRequestID id = supervisor.next_request_id++;
    TravelRequest request;
    request.id = id;
    request.locomotive_id = locomotive_id;
    request.target_block_id = target_block_id;
    request.exit_side = exit_side;
    request.target_side = target_side;
    supervisor.requests.insert_or_assign(id, std::move(request));
    return id;
}

// Works on its own copy of the request, which gets its status and time before it joins the end of
// the queue; listeners receive the whole queue, not just the addition.
void supervisor_mark_queued(Supervisor& supervisor, TravelRequest request, ProjectListener& listener) {
    request.status = I18nMessage{"travel.status.queued", {}};
    request.submitted_at = travel_utc_now();
    supervisor.queue.push_back(std::move(request));
    listener.travel_queue_changed({supervisor.queue.begin(), supervisor.queue.end()});
}

void cancel_train_travel(Project& project, TrainID train) {
    // A train that still runs brakes into the blocks its travel held: they stay its own until it
    // stands, so that no other travel is given them meanwhile.
    std::vector<BlockID> braking_into;
    const Train* moving = project.trains.find(train);
    auto travel = project.supervisor.active.find(train);
    if (moving != nullptr && moving->speed != 0.0 && travel != project.supervisor.active.end()) {
        // Must be read before the travel is taken, since taking it destroys the entry `travel`
        // points to.
        braking_into = travel_block_ids(travel->second, project.infra);
    }
    (void)supervisor_take_travel(project.supervisor, train, project.infra, braking_into);
    if (project.execution_mode() != ExecutionMode::Simulation) queue_pending_order(project, TrainSpeed{train, 0.0});
    // The target is cleared in every mode; in simulation this is the only thing that stops the
    // train, as no order is queued.
    if (Train* found = project.trains.find(train)) found->target_speed = 0.0;
}

std::vector<Travel> supervisor_finished_travels(const Supervisor& supervisor) {
    return {supervisor.finished.begin(), supervisor.finished.end()};
}

// The newest travel goes to the front, so trimming at the back drops the oldest ones.
void supervisor_record_finished(Supervisor& supervisor, Travel travel) {
    supervisor.finished.push_front(std::move(travel));
    while (supervisor.finished.size() > finished_travel_capacity) supervisor.finished.pop_back();
}

// Lists each block once, in the order of the train's spans, and passes over tracks that belong to
// no block.
std::vector<BlockID> blocks_under_train(const Infrastructure& infra, const Train& train) {
    std::vector<BlockID> blocks;
    for (const TrackSpan& span : extent_or_position(train)) {
        const auto block = mapped_block_of_track(infra, span.track_id);
        if (block && std::find(blocks.begin(), blocks.end(), *block) == blocks.end()) blocks.push_back(*block);
    }
    return blocks;
}

void supervisor_end_travel(Supervisor& supervisor, Infrastructure& infra, const EntityManager<Train>& trains,
                           TrainID id, std::optional<I18nMessage> outcome) {
    // These marks go even when the train has no travel, so none of them is left behind by the
    // early return below.
    supervisor.arrived.erase(id);
    supervisor.stopping.erase(id);
    supervisor.paused_speeds.erase(id);
    supervisor.turning.erase(id);
    auto travel = supervisor_remove_active_travel(supervisor, id);
    if (!travel) return;
    std::vector<BlockID> keep;
    // Blocks under the train stay reserved even where they are not reported occupied. For a train
    // that is no longer in the table nothing is kept but the occupied blocks.
    if (const Train* train = trains.find(id)) keep = blocks_under_train(infra, *train);
    supervisor_release_travel_blocks(*travel, id, infra, keep);
    if (outcome) {
        // The outcome is stored as the status of the original request, so a travel that has none
        // gets an empty one to carry it.
        if (!travel->original_request) travel->original_request = TravelRequest{};
        travel->original_request->status = std::move(*outcome);
    }
    travel->paused = false;
    travel->end_time = travel_utc_now();
    // Filed before the notifications, so the list published below already contains this travel.
    supervisor_record_finished(supervisor, std::move(*travel));
    infra.notify().active_travel_removed(id);
    infra.notify().finished_travels_changed(supervisor_finished_travels(supervisor));
}

std::vector<TrainID> collect_train_ids(const EntityManager<Train>& trains) { return trains.sorted_ids(); }

std::vector<TrainID> collect_travelling_train_ids(const Supervisor& supervisor) {
    return sorted_keys(supervisor.active);
}

// Only takes the entry out: the blocks stay reserved and nothing is published, both of which are
// left to the caller.
std::optional<Travel> supervisor_remove_active_travel(Supervisor& supervisor, TrainID train) {
    auto node = supervisor.active.extract(train);
    if (node.empty()) return std::nullopt;
    return std::move(node.mapped());
}

std::optional<PendingReversal> supervisor_take_pending_reversal(Supervisor& supervisor, TrainID train) {
    auto node = supervisor.pending_reversals.extract(train);
    if (node.empty()) return std::nullopt;
    return node.mapped();
}

// Returns all trains whose speed may be adjusted now. Paused trains and those already ordered to
// stop at their target are left out, so that regulation does not drive them on.
std::vector<TrainID> next_regulated_train(const Supervisor& supervisor) {
    std::vector<TrainID> ids;
    for (TrainID id : sorted_keys(supervisor.active)) {
        if (supervisor.active.at(id).paused || supervisor.stopping.contains(id) ||
            supervisor.paused_speeds.contains(id)) {
            continue;
        }
        ids.push_back(id);
    }
    return ids;
}

// A stored speed whose travel is still paused, or gone, is not listed and stays in the table.
std::vector<TrainID> next_resumable_train(const Supervisor& supervisor) {
    std::vector<TrainID> ids;
    for (TrainID id : sorted_keys(supervisor.paused_speeds)) {
        auto travel = supervisor.active.find(id);
        if (travel != supervisor.active.end() && !travel->second.paused) ids.push_back(id);
    }
    return ids;
}

// Each path on the route names the state it needs by role, and every actuator on that track with
// that role gets an order. The orders follow the route, then the actuator ids within a role. An
// unknown route gives no orders, and an unknown path is skipped.
std::vector<PendingOrder> route_actuator_orders(std::uint32_t route_id, const Infrastructure& infra) {
    std::vector<PendingOrder> orders;
    auto route = infra.network.routes.find(route_id);
    if (route == infra.network.routes.end()) return orders;
    const auto actuators = infra.actuators.sorted_ids();
    for (const RouteStep& step : route->second.path) {
        const TrackPath* path = find_path(infra.catalogue, step.path_id);
        if (path == nullptr) continue;
        for (const auto& [role, state] : path->required_settings) {
            for (ActuatorID id : actuators) {
                const Actuator& actuator = *infra.actuators.find(id);
                if (actuator.track_id == step.track_id && actuator.role == role) {
                    orders.emplace_back(ActuatorState{id, state});
                }
            }
        }
    }
    return orders;
}

PreferredPaths travel_remaining_paths(const Travel& travel, const Infrastructure& infra) {
    PreferredPaths paths;
    // The index is capped at the number of routes, so one past the end gives no paths.
    for (std::size_t i = static_cast<std::size_t>(std::min<std::uint64_t>(travel.current_route_index, travel.routes.size()));
         i < travel.routes.size(); ++i) {
        auto route = infra.network.routes.find(travel.routes[i]);
        if (route == infra.network.routes.end()) continue;
        // The first path entered for a track stays: if the way crosses track 7 on path 1 and later
        // on path 2, path 1 is kept, being the one the train meets first.
        for (const RouteStep& step : route->second.path) paths.try_emplace(step.track_id, step.path_id);
    }
    return paths;
}

// The ordered direction decides; the actual speed counts only while the target is zero, so a train
// braking backwards still leads with its rear. A standing train counts as running forwards.
bool runs_backwards(const Train& train) {
    return train.target_speed < 0.0 || (train.target_speed == 0.0 && train.speed < 0.0);
}

NetworkPosition leading_end(const Train& train) { return leading_walk_start(train, runs_backwards(train)).position; }

WalkStart leading_walk_start(const Train& train, bool reverse) {
    // The last span's `from` is the rear end of the train, and the walk leads away from its `to`:
    // a rear span from 300 to 120 is walked towards rising values. A last span without length
    // shows no direction, so the front position is used instead, with the direction turned round
    // for reverse.
    if (reverse && !train.extent.empty() && train.extent.back().to != train.extent.back().from) {
        const TrackSpan& rear = train.extent.back();
        return WalkStart{NetworkPosition{rear.track_id, rear.path_id, rear.from}, rear.from > rear.to};
    }
    return WalkStart{train.position, train.forward_direction != reverse};
}

// Uses the upper bound of the grade factor, because the real one is known only after the track
// ahead has been traced. At speed 50 and acceleration 25 the flat braking part is 2500 / 50 = 50
// before the bound is applied.
double braking_look_distance(double speed, double acceleration) {
    const double v = std::abs(speed);
    return (acceleration > 0.0 ? v * v / (2.0 * acceleration) : 0.0) * max_grade_factor_bound +
           v * max_grade_factor_bound * braking_reaction_s + limit_margin_mm;
}

double worst_grade_factor(const Supervisor& supervisor, const Train& train, bool reverse,
                          const std::vector<TrackSpan>& ahead, const Infrastructure& infra) {
    auto sensitivity = supervisor.grade_sensitivities.find(train.id);
    const double s = sensitivity != supervisor.grade_sensitivities.end() ? sensitivity->second : 0.0;
    // Starting at 1 or more means that a climb cannot raise the allowed speed or shorten the
    // braking distance.
    double worst = std::max(train.grade_factor, 1.0);
    const double running = reverse ? -1.0 : 1.0;
    for (const TrackSpan& span : train.extent) {
        double along = train.forward_direction ? 1.0 : -1.0;
        // Spans under the train point towards its front, so their grade is turned round by
        // `running` when it backs. The spans ahead already follow the direction of travel and need
        // no such turn.
        if (span.to != span.from) along = span.to > span.from ? 1.0 : -1.0;
        worst = std::max(worst, grade_factor_for(s, running * along * path_grade(infra, span.track_id, span.path_id)));
    }
    for (const TrackSpan& span : ahead) {
        if (span.to == span.from) continue;
        const double along = span.to > span.from ? 1.0 : -1.0;
        worst = std::max(worst, grade_factor_for(s, along * path_grade(infra, span.track_id, span.path_id)));
    }
    return worst;
}

TravelSpeed supervisor_travel_speed(const Supervisor& supervisor, const Train& train, bool reverse,
                                    const PreferredPaths& paths, const Infrastructure& infra) {
    auto cruise = supervisor.cruise_speeds.find(train.id);
    const double v = cruise != supervisor.cruise_speeds.end() ? cruise->second : default_travel_speed;
    const double a = train.acceleration;

    // Looked at far enough for the steepest descent, and judged with the steepest one met: a
    // train on a descent runs faster than its speed, so it is held to limit / factor and brakes
    // over factor times the flat distance, one tick's run earlier since it acts a tick late.
    const WalkStart start = leading_walk_start(train, reverse);
    const auto ahead = trace_spans(infra, start.position, start.forward, braking_look_distance(v, a), paths);
    const double f = worst_grade_factor(supervisor, train, reverse, ahead, infra);

    std::optional<SpeedLimitRecord> chosen;
    for (const TrackSpan& span : extent_or_position(train)) {
        const auto limit = track_speed_limit(infra, span.track_id, span.path_id, supervisor.diverging_speed);
        const double l = limit ? limit->speed / f : 0.0;
        // Only limits below the cruise speed matter, and the lowest wins. Those under the train
        // apply at once, whatever the braking distance, and are recorded with `false`; those ahead
        // get `true`.
        if (limit && l < v && (!chosen || l < chosen->speed)) {
            chosen = SpeedLimitRecord{kind_of(limit->source), limit->id, l, false};
        }
    }

    // Distance from the leading end to the start of the span being judged; a span's own length is
    // added only after its limit was checked.
    double d = 0.0;
    std::set<std::pair<TrackID, PathID>> judged;
    for (const TrackSpan& span : ahead) {
        // A path met again further on has the same limit, so only its nearest occurrence is
        // judged, though its length still counts.
        if (judged.insert({span.track_id, span.path_id}).second) {
            const auto limit = track_speed_limit(infra, span.track_id, span.path_id, supervisor.diverging_speed);
            if (limit) {
                const double l = limit->speed / f;
                // Distance needed to slow from v to l. With v 100, acceleration 50, factor 1.25
                // and a limit of 75, l is 60 and the braking part is 6400 / 100 * 1.25 = 80, to
                // which the reaction run and the margin are added. The limit takes effect once its
                // span is no further away than that.
                const double need = (a > 0.0 ? std::max(v * v - l * l, 0.0) / (2.0 * a) * f : 0.0) +
                                    v * f * braking_reaction_s + limit_margin_mm;
                if (l < v && need >= d && (!chosen || l < chosen->speed)) {
                    chosen = SpeedLimitRecord{kind_of(limit->source), limit->id, l, true};
                }
            }
        }
        d += std::abs(span.to - span.from) * span.length_factor;
    }
    // Without a limit that applies now, the cruise speed is allowed and the record stays empty.
    return TravelSpeed{chosen ? chosen->speed : v, chosen};
}

}  // namespace velmora
