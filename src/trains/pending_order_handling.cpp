// The execution loop's side of the orders that commands and the supervisor queue: what each does
// to the model, and the station orders it schedules, paced so that accessory decoders are never
// given two pulses at once.
#include <algorithm>
#include <chrono>
#include <vector>

#include "base/logger.hpp"
#include "model/project.hpp"
#include "network/tracks.hpp"
#include "platform/decimal_text.hpp"
#include "trains/execution_manager.hpp"
#include "trains/speed_steps.hpp"
#include "trains/train_extent.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr const char* log_source = "ExecutionManager";
constexpr auto pulse_length = 100ms;
constexpr auto pulse_spacing = 200ms;

// A start from standstill or a change of direction waits for the accessory pulses queued before
// it, so that the turnouts are set before the train moves; any other change goes out at once.
bool waits_for_accessories(double old_target, double speed) {
    if (speed == 0.0) return false;
    return old_target == 0.0 || (old_target > 0.0) != (speed > 0.0);
}

// The drive order of each locomotive of the train, one per DCC address.
std::vector<LocomotiveDrive> train_drives(const Project& project, const Train& train, double speed) {
    std::vector<LocomotiveDrive> drives;
    for (const LocomotiveVehicle& entry : train_locomotives(train.composition)) {
        const Locomotive* locomotive = project.locomotives.find(entry.id);
        if (locomotive == nullptr) continue;
        const auto same_address = [&](const LocomotiveDrive& d) { return d.address == locomotive->address; };
        if (std::ranges::any_of(drives, same_address)) continue;
        const std::uint8_t step = locomotive_speed_to_step(*locomotive, speed);
        drives.push_back(LocomotiveDrive{.address = locomotive->address,
                                         .speed_steps = locomotive->speed_steps,
                                         .forward = (speed >= 0.0) != (entry.reversed != locomotive->decoder_reversed),
                                         .speed = encode_dcc_speed(step, locomotive->speed_steps)});
    }
    return drives;
}

bool is_waiting_drive_for(const ScheduledAction& scheduled, std::uint16_t address) {
    const auto* drive = std::get_if<hardware::Locomotive>(&scheduled.action);
    return drive != nullptr && drive->drive.address == address;
}

// Whether the station may be asked for the actuator's address; logs why not.
bool actuator_address_usable(const Actuator& actuator, std::uint16_t max_address) {
    const std::string id = decimal_text(actuator.id);
    if (actuator.address == 0) {
        log_warning("log.execution.actuator_without_address", log_params_1("actuator", id), log_source);
        return false;
    }
    if (actuator.address > max_address) {
        log_warning("log.execution.actuator_address_out_of_range",
                    log_params_3("actuator", id, "address", decimal_text(actuator.address), "max",
                                 decimal_text(max_address)),
                    log_source);
        return false;
    }
    return true;
}

}  // namespace

void ExecutionManager::handle_pending_order(Project& project, const PendingOrder& order, TickModes modes,
                                            MonotonicTime now) {
    if (const auto* speed = std::get_if<TrainSpeed>(&order)) {
        handle_train_speed(project, *speed, modes, now);
    } else if (const auto* actuator = std::get_if<ActuatorState>(&order)) {
        handle_actuator_state(project, *actuator, modes, now);
    } else if (const auto* function = std::get_if<LocomotiveFunction>(&order)) {
        handle_locomotive_function(project, *function, modes, now);
    }
}

void ExecutionManager::handle_train_speed(Project& project, const TrainSpeed& order, TickModes modes,
                                          MonotonicTime now) {
    Train* train = project.trains.find(order.train_id);
    if (train == nullptr) return;
    const double old_target = train->target_speed;
    train->target_speed = order.speed;
    if (order.speed != 0.0 && train->status.kind == TrainStatus::Kind::Stopped) train->status = TrainStatus::running();
    if (modes.execution == ExecutionMode::Simulation) return;

    const MonotonicTime at = waits_for_accessories(old_target, order.speed) ? std::max(now, next_accessory_slot) : now;
    if (at > now) {
        hold_until.insert_or_assign(train->id, at);
    } else {
        hold_until.erase(train->id);
    }
    // A train reversed while it runs must not run on at its old speed while its new order waits
    // for the turnouts: it is told to stop at once, as the model brakes it meanwhile.
    const bool stop_first = at > now && old_target != 0.0;
    const auto stops = stop_first ? train_drives(project, *train, 0.0) : std::vector<LocomotiveDrive>{};
    const auto drives = train_drives(project, *train, order.speed);
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const LocomotiveDrive& drive = drives[i];
        // A newer speed replaces a delayed start that has not gone out yet.
        std::erase_if(scheduled_actions, [&](const ScheduledAction& s) { return is_waiting_drive_for(s, drive.address); });
        if (i < stops.size()) scheduled_actions.push_back(ScheduledAction{now, hardware::Locomotive{stops[i]}});
        scheduled_actions.push_back(ScheduledAction{at, hardware::Locomotive{drive}});
    }
}

void ExecutionManager::handle_actuator_state(Project& project, const ActuatorState& order, TickModes modes,
                                             MonotonicTime now) {
    const Actuator* actuator = project.infra.actuators.find(order.actuator_id);
    if (actuator == nullptr) {
        log_error("log.execution.actuator_not_found",
                  log_params_1("id", "ActuatorID(" + decimal_text(order.actuator_id) + ")"), log_source);
        return;
    }
    const std::uint32_t output = actuator_output(*actuator, order.state);
    const bool simulation = modes.execution == ExecutionMode::Simulation;
    if (modes.interaction != InteractionMode::Edit && (modes.interaction == InteractionMode::Auto || simulation)) {
        if (auto train = train_blocking_actuator(project.infra, project.trains, order.actuator_id, order.state)) {
            log_error("log.execution.turnout_under_train",
                      log_params_2("actuator", decimal_text(order.actuator_id), "train", *train), log_source);
            return;
        }
    }
    const Actuator target = *actuator;  // the state change may rebuild the table
    set_actuator_state(project.infra, order.actuator_id, order.state);
    const std::uint16_t max_address = project.command_station->max_accessory_address();
    if (simulation || !actuator_address_usable(target, max_address)) return;

    const MonotonicTime on = std::max(next_accessory_slot, now);
    scheduled_actions.push_back(ScheduledAction{on, hardware::Actuator{target.address, output, true}});
    scheduled_actions.push_back(ScheduledAction{on + pulse_length, hardware::Actuator{target.address, output, false}});
    next_accessory_slot = on + pulse_spacing;
}

void ExecutionManager::handle_locomotive_function(const Project& project, const LocomotiveFunction& order,
                                                  TickModes modes, MonotonicTime now) {
    const Locomotive* locomotive = project.locomotives.find(order.locomotive_id);
    if (locomotive == nullptr || modes.execution == ExecutionMode::Simulation) return;
    scheduled_actions.push_back(
        ScheduledAction{now, hardware::LocomotiveFunction{locomotive->address, order.function, order.action}});
}

bool ExecutionManager::run_scheduled_action(const ActionContext& context, const ScheduledAction& scheduled) {
    if (context.now < scheduled.time) return true;
    log_debug("log.execution.scheduled_action", log_params_1("action", scheduled_action_text(scheduled)), log_source);
    send_hardware_action(context.station, scheduled.action);
    return false;
}

void ExecutionManager::send_due_actions(CommandStation& station, MonotonicTime now) {
    const ActionContext context{now, station};
    std::erase_if(scheduled_actions, [&](const ScheduledAction& s) { return !run_scheduled_action(context, s); });
}

}  // namespace velmora
