#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/command_station.hpp"
#include "model/pending_order.hpp"
#include "model/rolling_stock.hpp"
#include "model/view_state.hpp"
#include "trains/auto_speeds.hpp"
#include "trains/hardware_action.hpp"
#include "trains/train_motion.hpp"

namespace velmora {

struct Project;

// The modes of the project, read once for a whole tick.
struct TickModes {
    ExecutionMode execution = ExecutionMode::Simulation;
    InteractionMode interaction = InteractionMode::Edit;
};

// What sending due orders needs besides the order.
struct ActionContext {
    MonotonicTime now;
    CommandStation& station;
};

// The execution thread's own state; nothing else reads or writes it. The last published values
// are absent until the first tick publishes them.
struct ExecutionManager {
    std::optional<std::map<std::string, ConnectionState>> last_station_statuses;
    std::optional<std::map<std::string, TrackPower>> last_track_powers;
    std::optional<std::map<std::string, StationDetails>> last_station_details;
    std::optional<std::map<TrainID, AutoSpeed>> last_auto_speeds;
    std::vector<ScheduledAction> scheduled_actions;  // in insertion order
    std::optional<std::vector<MissingLocomotive>> last_missing_locomotives;
    // Published only once a station has reported one: no such locomotive is the usual case.
    std::optional<std::vector<MissingLocomotive>> last_uncontrolled_locomotives = std::vector<MissingLocomotive>{};
    MonotonicTime next_accessory_slot;
    std::unordered_map<TrainID, Train> published_trains;
    HoldTable hold_until;

    explicit ExecutionManager(MonotonicTime start) : next_accessory_slot(start) {}

    // One step of the loop, with the project lock held and `now` read just before it was taken.
    void tick(Project& project, MonotonicTime now);

    // Applies one queued order to the model and schedules the station orders it needs.
    void handle_pending_order(Project& project, const PendingOrder& order, TickModes modes, MonotonicTime now);

    // Sends the action when its time has come: false when it went out and is to be removed.
    static bool run_scheduled_action(const ActionContext& context, const ScheduledAction& scheduled);

private:
    void publish_station_state(Project& project);
    void publish_auto_speeds(Project& project);
    void publish_changed_trains(const Project& project);
    void handle_train_speed(Project& project, const TrainSpeed& order, TickModes modes, MonotonicTime now);
    void handle_actuator_state(Project& project, const ActuatorState& order, TickModes modes, MonotonicTime now);
    void handle_locomotive_function(const Project& project, const LocomotiveFunction& order, TickModes modes,
                                    MonotonicTime now);
    void send_due_actions(CommandStation& station, MonotonicTime now);
};

// Whether a train differs from the copy last published by more than the republish thresholds.
bool train_changed_since(const Train& published, const Train& train);

}  // namespace velmora
