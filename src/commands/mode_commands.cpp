// Interaction and execution mode commands.
#include "commands/mode_commands.hpp"

#include <mutex>
#include <string>

#include "base/logger.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "model/pending_orders.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/infrastructure_reader.hpp"
#include "stations/station_factory.hpp"
#include "supervisor/travel_operations.hpp"
#include "trains/simulated_detection.hpp"

namespace velmora {
namespace {

// A new station knows nothing of the layout: every train is driven at its target speed and
// every turnout set as the model shows it, trains first.
void queue_full_resync(Project& project) {
    log_info("log.project.sync_hardware", {}, "Project");
    for (TrainID id : collect_train_ids(project.trains)) {
        // The lookup needs no null check: the ids come from the same table, and the caller's
        // project lock keeps it unchanged in between.
        queue_pending_order(project, TrainSpeed{id, project.trains.find(id)->target_speed});
    }
    for (ActuatorID id : project.infra.actuators.sorted_ids()) {
        queue_pending_order(project, ActuatorState{id, project.infra.actuators.find(id)->state});
    }
}

void cancel_travels_leaving_auto(Project& project) {
    // The ids are gathered before the loop, so that it does not walk the supervisor's travels
    // while cancelling them.
    const auto travelling = collect_travelling_train_ids(project.supervisor);
    for (TrainID id : travelling) cancel_train_travel(project, id);
    // One entry covers the whole switch: three cancelled travels log a count of 3, and none at all
    // log nothing.
    if (!travelling.empty()) {
        log_info("log.execution.travels_cancelled_leaving_auto", log_params_1("count", decimal_text(travelling.size())),
                 "Supervisor");
    }
}

// Nothing may keep running on the real layout while it is being edited.
void stop_trains_for_editing(Project& project) {
    for (TrainID id : collect_train_ids(project.trains)) {
        Train& train = *project.trains.find(id);
        // The target speed decides, not the current one. With targets 0, 40 and 0 only the second
        // train gets an order.
        if (train.target_speed == 0.0) continue;
        queue_pending_order(project, TrainSpeed{id, 0.0});
        // The model is set to 0 together with the queued order, so a later resync does not send
        // the old speed again.
        train.target_speed = 0.0;
    }
}

CommandResult get_interaction_mode(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    return std::string(interaction_mode_name(shared.project.interaction_mode));
}

CommandResult get_execution_mode(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    // The mode is kept as a flag, and its name is derived from that flag on each request.
    return std::string(execution_mode_name(shared.project.simulation));
}

CommandResult set_execution_mode(const AppHandle& app, SharedProject& shared, ExecutionMode mode) {
    std::lock_guard lock(shared.mutex);
    apply_execution_mode(app, shared.project, mode);
    return nullptr;
}

CommandResult set_interaction_mode(const AppHandle&, SharedProject& shared, InteractionMode mode) {
    std::lock_guard lock(shared.mutex);
    apply_interaction_mode(shared.project, mode);
    return nullptr;
}

}  // namespace

void apply_execution_mode(const AppHandle& app, Project& project, ExecutionMode mode) {
    // The flag is stored first because the station rebuild and the detection refresh receive only
    // the project, not the requested mode.
    project.simulation = mode == ExecutionMode::Simulation;
    project.infra.notify().execution_mode_changed(project.simulation);
    rebuild_command_station(project);
    if (project.simulation) {
        refresh_simulated_detection(project);
    } else {
        // Queued after the rebuild, since these orders are meant for the new station. In the
        // simulation no resync is queued and the simulated detection is refreshed instead.
        queue_full_resync(project);
    }
    mark_project_changed(app, project);
}

void apply_interaction_mode(Project& project, InteractionMode mode) {
    const InteractionMode current = project.interaction_mode;
    if (mode != current) {
        // Both checks look at the mode being left or entered, so going from Auto to Edit in the
        // Normal mode cancels the travels first and then stops the trains that still have a target
        // speed. Choosing the current mode again skips both, but still sends the notification
        // below.
        if (current == InteractionMode::Auto) cancel_travels_leaving_auto(project);
        if (mode == InteractionMode::Edit && project.execution_mode() == ExecutionMode::Normal) {
            stop_trains_for_editing(project);
        }
    }
    // Stored only after the steps above, so travels are cancelled while the project still says
    // Auto.
    project.interaction_mode = mode;
    project.infra.notify().interaction_mode_changed(mode);
    if (mode != InteractionMode::Edit) refresh_simulated_detection(project);
}

void register_mode_commands(CommandTable& table) {
    // Makes a fresh state argument for each registration below.
    const auto project = [] { return state<SharedProject>("state"); };
    add_command(table, "get_execution_mode", Runs::Direct, get_execution_mode, project());
    add_command(table, "get_interaction_mode", Runs::Direct, get_interaction_mode, project());
    add_command(table, "set_execution_mode", Runs::Direct, set_execution_mode, app_handle(), project(),
                arg("mode", execution_mode_from_value));
    add_command(table, "set_interaction_mode", Runs::Direct, set_interaction_mode, app_handle(), project(),
                arg("mode", interaction_mode_from_value));
}

}  // namespace velmora
