#pragma once

#include <chrono>
#include <unordered_map>
#include <vector>

#include "model/entity_manager.hpp"
#include "model/infrastructure.hpp"
#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"
#include "model/view_state.hpp"
#include "network/geometry_queries.hpp"

namespace velmora {

// What one train's motion step did, for the sensors the tick simulates from it.
struct MotionRecord {
    std::vector<TrackSpan> covered_before;
    std::vector<TrackSpan> covered_after;
    // Track newly covered by the leading vehicle, oriented the way the train moved.
    std::vector<TrackSpan> swept;
    // +1 forwards, -1 backwards, 0 when the train did not move or has no length.
    double sweep_sign = 0.0;
    bool operator==(const MotionRecord&) const = default;
};

using MonotonicTime = std::chrono::steady_clock::time_point;

// Trains whose motion waits until their start order has gone out to the station.
using HoldTable = std::unordered_map<TrainID, MonotonicTime>;

// Moves every train the modes let move, in the train table's order; one record per train that
// went through the motion step.
std::vector<MotionRecord> train_motion_pass(EntityManager<Train>& trains, const Infrastructure& infra,
                                            const EntityManager<Locomotive>& locomotives, ExecutionMode execution,
                                            InteractionMode interaction, std::chrono::nanoseconds elapsed,
                                            MonotonicTime now, HoldTable& hold_until);

// One step: ramps the speed, scales it by the grade, advances the front (held at unreserved or
// unoccupied blocks in sensor mode), derails where the track cannot be followed, and keeps the
// extent up to date without tracing it again.
MotionRecord train_move_and_detect(Train& train, const Infrastructure& infra,
                                   const EntityManager<Locomotive>& locomotives, std::chrono::nanoseconds elapsed,
                                   bool sensor_mode);

// The stretches of the cached extent under the vehicles that trigger sensors, from the front.
std::vector<TrackSpan> train_triggering_spans(const Train& train, const EntityManager<Locomotive>& locomotives);

// The part of `spans` between the distances `a` and `b` from the front; a single zero-length
// span at `a` when `a` is not below `b`.
std::vector<TrackSpan> slice_extent(const std::vector<TrackSpan>& spans, double a, double b);

// Changes the status; a derailment stops the train, and a derailed train put back as Stopped is
// pulled inside its path, clear of both ends.
void train_set_status(Train& train, const Infrastructure& infra, TrainStatus status);

// The grade under the train, weighted by real length and taken the way the train runs.
double train_grade(const Train& train, const Infrastructure& infra);


// The mean grade sensitivity of the train's locomotives (a locomotive listed twice counts twice);
// 0 without any.
double train_grade_sensitivity(const Train& train, const EntityManager<Locomotive>& locomotives);

}  // namespace velmora
