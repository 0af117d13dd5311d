#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/pending_order.hpp"
#include "model/project_listener.hpp"
#include "model/rolling_stock.hpp"
#include "model/supervisor.hpp"
#include "network/geometry_queries.hpp"

namespace velmora {

struct Project;

// Creates a request (not queued, nothing published) and returns its id.
TravelRequestID supervisor_submit_request(Supervisor& supervisor, std::uint32_t locomotive_id,
                                          std::optional<BlockSide> exit_side, std::uint32_t target_block_id,
                                          std::optional<BlockSide> target_side);

// Queues a copy of a request, stamped "queued" with the present time, and publishes the queue.
void supervisor_mark_queued(Supervisor& supervisor, TravelRequest request, ProjectListener& listener);

// Drops the train's travel and stops the train (the motion brakes it); outside the Simulation
// mode a stop order goes to the station as well.
void cancel_train_travel(Project& project, TrainID train);

// The finished travels, newest first.
std::vector<Travel> supervisor_finished_travels(const Supervisor& supervisor);

// Puts a finished travel at the front of the history, dropping the oldest beyond its capacity.
void supervisor_record_finished(Supervisor& supervisor, Travel travel);

// Each block the train covers, once, in the order of its extent.
std::vector<BlockID> blocks_under_train(const Infrastructure& infra, const Train& train);

// Ends the train's travel into the history (newest first): the train keeps reserved the blocks it
// stands on, the travel's other blocks are given up. A travel ended by a fault has `outcome` as
// its request's status.
void supervisor_end_travel(Supervisor& supervisor, Infrastructure& infra, const EntityManager<Train>& trains,
                           TrainID id, std::optional<I18nMessage> outcome = std::nullopt);

// Ascending ids of every train, and of the trains that have a travel.
std::vector<TrainID> collect_train_ids(const EntityManager<Train>& trains);
std::vector<TrainID> collect_travelling_train_ids(const Supervisor& supervisor);

std::optional<Travel> supervisor_remove_active_travel(Supervisor& supervisor, TrainID train);
std::optional<PendingReversal> supervisor_take_pending_reversal(Supervisor& supervisor, TrainID train);

// Travelling trains whose speed the supervisor keeps: not paused, not stopping, not waiting for
// their paused speed. Ascending ids.
std::vector<TrainID> next_regulated_train(const Supervisor& supervisor);
// Trains waiting for their paused speed whose travel has been resumed. Ascending ids.
std::vector<TrainID> next_resumable_train(const Supervisor& supervisor);

// The actuator orders that set the turnouts along a route.
std::vector<PendingOrder> route_actuator_orders(std::uint32_t route, const Infrastructure& infra);

// The path the travel takes on each track still ahead, the first route naming a track deciding.
PreferredPaths travel_remaining_paths(const Travel& travel, const Infrastructure& infra);

struct TravelSpeed {
    double speed = 0.0;
    std::optional<SpeedLimitRecord> limit;
    bool operator==(const TravelSpeed&) const = default;
};

// A limit or a stop found due in one tick is acted on from the next: braking plans one tick's
// run beyond its distance.
inline constexpr double braking_reaction_s = 0.05;
// The most a descent speeds a train up (the grade factor's upper bound).
inline constexpr double max_grade_factor_bound = 1.5;

// Where a walk along the way the train runs starts: its rear when it backs, else its front.
struct WalkStart {
    NetworkPosition position;
    bool forward = true;  // along the path's abscissa
};
WalkStart leading_walk_start(const Train& train, bool reverse);

// Whether the train runs against its forward direction: by its target speed, or by its speed
// while it brakes to a stop.
bool runs_backwards(const Train& train);
// The end of the train that leads the way it runs: its rear when it backs, else its front.
NetworkPosition leading_end(const Train& train);

// How far ahead braking from `speed` may reach, on the steepest descent, with the reaction tick
// and the margin.
double braking_look_distance(double speed, double acceleration);

// How much faster than its speed the train may run over the track under it and along `ahead`
// (spans walked the way it runs): at least 1, its present grade factor, and the factor of every
// path it covers or meets.
double worst_grade_factor(const Supervisor& supervisor, const Train& train, bool reverse,
                          const std::vector<TrackSpan>& ahead, const Infrastructure& infra);

// The speed the supervisor lets a travelling train run at: its cruise speed (50 mm/s without
// one), held down by the lowest limit under the train, or by a limit ahead that is close enough
// to need braking for now. The sign is the caller's.
TravelSpeed supervisor_travel_speed(const Supervisor& supervisor, const Train& train, bool reverse,
                                    const PreferredPaths& paths, const Infrastructure& infra);

}  // namespace velmora
