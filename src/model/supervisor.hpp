#pragma once

#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "model/travel_records.hpp"

namespace velmora {

inline constexpr std::size_t finished_travel_capacity = 50;

// The state of automatic operation. Nothing of it is saved: every project starts with a fresh one.
struct Supervisor {
    std::optional<double> diverging_speed;
    std::deque<TravelRequest> queue;
    std::deque<Travel> finished;  // newest first, at most finished_travel_capacity
    std::unordered_map<std::uint32_t, Travel> active;
    std::unordered_map<std::uint32_t, std::optional<std::uint32_t>> current_blocks;
    std::unordered_map<TravelRequestID, TravelRequest> requests;
    std::unordered_set<std::uint32_t> arrived;
    std::unordered_set<std::uint32_t> stopping;
    std::unordered_map<std::uint32_t, PendingReversal> pending_reversals;
    // Trains stopping where they turn back, with the sign of the speed they leave at: the turn's
    // turnouts are set, and the train sent off, once it stands and clears them.
    std::unordered_map<std::uint32_t, double> turning;
    std::unordered_map<std::uint32_t, double> paused_speeds;
    std::unordered_map<std::uint32_t, double> cruise_speeds;
    std::unordered_map<std::uint32_t, SpeedLimitRecord> speed_limits;
    // Each train's grade sensitivity, replaced by the execution tick with the cruise speeds: the
    // braking plans how much faster than its speed a descent ahead will make the train run.
    std::unordered_map<std::uint32_t, double> grade_sensitivities;
    std::uint64_t queue_interval = 10;
    std::uint64_t tick_count = 0;
    TravelRequestID next_request_id = 1;
    TravelID next_travel_id = 1;
    bool follow_positions = true;

    static Supervisor make_new() { return Supervisor{}; }
};

}  // namespace velmora
