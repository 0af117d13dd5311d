// Locomotive commands: the table of locomotives, and driving one at run time through the train
// that holds it.
#include <algorithm>
#include <mutex>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/locomotive_commands.hpp"
#include "commands/reply_text.hpp"
#include "model/pending_orders.hpp"
#include "model/project.hpp"
#include "network/tracks.hpp"
#include "project/document/metadata_reader.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/history.hpp"
#include "stations/hardware_validation.hpp"
#include "trains/composition_rules.hpp"
#include "trains/single_locomotive_train.hpp"
#include "trains/speed_steps.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_publication.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

// What a create or an edit gives, in argument order after the id.
struct LocomotiveSettings {
    // The order of the fields matters: settings_of fills them with designated initializers, which
    // C++ accepts only in declaration order.
    std::string name;
    std::uint16_t address = 0;
    // Belongs to the train, not to the locomotive record, so apply_settings leaves it out and the
    // create and update bodies pass it on.
    bool forward_direction = true;
    Scale scale = Scale::HO;
    std::uint16_t speed_steps = 0;
    double max_speed = 0.0;
    std::vector<CalibrationEntry> calibration_table;
    std::vector<LocoFunction> functions;
    VehicleRepresentation representation;
    // A missing, zero or negative length stands for the default length of the representation and
    // scale.
    std::optional<double> length_mm;
    // When missing, a new locomotive gets false and an edited one keeps its value.
    std::optional<bool> decoder_reversed;
    // When missing or negative, a new locomotive gets usual_grade_sensitivity and an edited one
    // keeps its value.
    std::optional<double> grade_sensitivity;
};

constexpr double usual_grade_sensitivity = 5.0;
// A derailed train put back stays this far inside the ends of its path.
constexpr double rerail_margin_mm = 20.0;

std::string locomotive_not_found(LocomotiveID id) {
    return "Locomotive with ID LocomotiveID(" + std::to_string(id) + ") not found";
}

// train_of_locomotive gives a const train, so the train is looked up again by id to get one that
// can be changed. Null when no train holds the locomotive. The pointer leads into the project and
// is good only while the caller holds the lock.
Train* holding_train(Project& project, LocomotiveID id) {
    const Train* train = train_of_locomotive(project, id);
    return train ? project.trains.find(train->id) : nullptr;
}

// The comparison is also false for a value that is not a number, which therefore falls back to the
// default length too.
double settled_length(const LocomotiveSettings& settings) {
    if (settings.length_mm && *settings.length_mm > 0.0) return *settings.length_mm;
    return default_locomotive_length(settings.representation, settings.scale);
}

// Zero is a usable value and is kept; a missing or negative one, or one that is not a number, is
// not.
bool usable_grade_sensitivity(const std::optional<double>& value) { return value && *value >= 0.0; }

// Everything an edit replaces; what only some edits change is left to the caller.
void apply_settings(Locomotive& locomotive, const LocomotiveSettings& settings) {
    // Copies instead of moving, because both callers go on reading the settings afterwards, the
    // name among them.
    locomotive.name = settings.name;
    locomotive.address = settings.address;
    locomotive.length_mm = settled_length(settings);
    locomotive.scale = settings.scale;
    locomotive.speed_steps = settings.speed_steps;
    locomotive.max_speed = settings.max_speed;
    locomotive.calibration_table = settings.calibration_table;
    locomotive.functions = settings.functions;
    locomotive.representation = settings.representation;
}

// Takes the lock itself and returns the view by value, so the caller can write its reply without
// holding the project.
std::optional<LocomotiveView> find_locomotive_view(SharedProject& shared, LocomotiveID id) {
    std::lock_guard lock(shared.mutex);
    return locomotive_state_view(shared.project, id);
}

// Lists every locomotive in the table, including those that no train holds, so it can be longer
// than the reply of get_all_locomotives.
CommandResult get_locomotives(SharedProject& shared) {
    std::vector<LocomotiveID> ids;
    {
        std::lock_guard lock(shared.mutex);
        ids = shared.project.locomotives.sorted_ids();
    }
    return nlohmann::json(ids);
}

// A locomotive that no train holds has no view and is left out.
CommandResult get_all_locomotives(SharedProject& shared) {
    std::vector<LocomotiveView> views;
    {
        std::lock_guard lock(shared.mutex);
        const Project& project = shared.project;
        for (LocomotiveID id : project.locomotives.sorted_ids()) {
            if (auto view = locomotive_state_view(project, id)) views.push_back(std::move(*view));
        }
    }
    return array_reply(views, [](JsonWriter& w, const LocomotiveView& view) { write_json(w, view); });
}

CommandResult get_locomotive(SharedProject& shared, LocomotiveID id) {
    std::optional<LocomotiveView> view = find_locomotive_view(shared, id);
    // No view is answered with null rather than an error. That covers an unknown id as well as a
    // locomotive that no train holds.
    if (!view) return nullptr;
    return written_reply([&](JsonWriter& w) { write_json(w, *view); });
}

// Works from the locomotive's own record, so it needs no train; only an unknown id is an error.
CommandResult get_locomotive_speed_steps(SharedProject& shared, LocomotiveID id, double speed) {
    std::lock_guard lock(shared.mutex);
    const Locomotive* locomotive = shared.project.locomotives.find(id);
    if (locomotive == nullptr) return std::unexpected(locomotive_not_found(id));
    return locomotive_speed_to_step(*locomotive, speed);
}

// Adds the locomotive together with a train of its own, since views and driving both go through
// the holding train. The caller holds the lock and has already checked the address and recorded
// the history.
LocomotiveID create_locomotive_body(Project& project, const LocomotiveSettings& settings) {
    Locomotive locomotive;
    apply_settings(locomotive, settings);
    locomotive.grade_sensitivity =
        usable_grade_sensitivity(settings.grade_sensitivity) ? *settings.grade_sensitivity : usual_grade_sensitivity;
    locomotive.decoder_reversed = settings.decoder_reversed.value_or(false);
    // The locomotive goes in first because the train is built from the id returned here.
    const LocomotiveID id = project.locomotives.add(std::move(locomotive));

    Train train = single_locomotive_train(id, settings.name);
    train.forward_direction = settings.forward_direction;
    // The new train starts without a place on the network.
    train.status = TrainStatus::off_network();
    project.trains.add(std::move(train));
    // Published once both the locomotive and its train are in their tables, as the train is found
    // through the locomotive's id.
    publish_train_of_locomotive(project, id);
    return id;
}

// Changes the record, then fits the holding train to it. An unknown id fails before anything is
// changed, and a locomotive without a train only has its record updated.
std::expected<void, std::string> update_locomotive_body(Project& project, LocomotiveID id,
                                                        const LocomotiveSettings& settings) {
    std::optional<NetworkPosition> place;
    // The place has to be read before apply_settings, while the old length still fits the train's
    // position.
    if (auto view = locomotive_state_view(project, id)) place = view->position;
    Locomotive* locomotive = project.locomotives.find(id);
    if (locomotive == nullptr) return std::unexpected(locomotive_not_found(id));
    apply_settings(*locomotive, settings);
    if (settings.decoder_reversed) locomotive->decoder_reversed = *settings.decoder_reversed;
    if (usable_grade_sensitivity(settings.grade_sensitivity)) locomotive->grade_sensitivity = *settings.grade_sensitivity;

    // The locomotive keeps its place with its new length: the train's front moves around it.
    std::optional<TrainFront> front;
    // Worked out after the new length is stored, so that the front suits the new length at the old
    // place. A locomotive without a position gives no front, and its train then keeps its position
    // and direction.
    if (place) front = train_front_for_locomotive(project, id, *place, settings.forward_direction);
    if (Train* train = holding_train(project, id)) {
        const std::vector<LocomotiveVehicle> locomotives = train_locomotives(train->composition);
        // The train takes its name from its first locomotive only: in a train of locomotives 3 and
        // 8, editing 3 renames the train and editing 8 does not.
        if (!locomotives.empty() && locomotives.front().id == id) train->name = settings.name;
        if (front) {
            train->position = front->position;
            train->forward_direction = front->forward_direction;
            // The remembered sensors go together with the position that has just been replaced.
            train->recent_sensors.clear();
        }
    }
    publish_train_of_locomotive(project, id);
    return {};
}

CommandResult create_locomotive(const AppHandle& app, SharedProject& shared, LocomotiveSettings settings) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Checked before the history is recorded, so a refused address leaves neither an undo step nor
    // a change.
    if (auto refused = check_locomotive_address(project.hardware, settings.address)) {
        return std::unexpected(CommandError(std::move(*refused)));
    }
    record_history(app, project, "history.add_locomotive");
    const LocomotiveID id = create_locomotive_body(project, settings);
    mark_project_changed(app, project);
    return id;
}

CommandResult update_locomotive(const AppHandle& app, SharedProject& shared, LocomotiveID id,
                                LocomotiveSettings settings) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    if (auto refused = check_locomotive_address(project.hardware, settings.address)) {
        return std::unexpected(CommandError(std::move(*refused)));
    }
    record_history(app, project, "history.update_locomotive");
    // The settings are passed by reference and only read. On failure the project is not marked
    // changed.
    if (auto updated = update_locomotive_body(project, id, settings); !updated) {
        return std::unexpected(updated.error());
    }
    mark_project_changed(app, project);
    return nullptr;
}

// The locomotive leaves its train before the lookup, so a missing record still drops a stale
// entry of a composition.
CommandResult delete_locomotive(const AppHandle& app, SharedProject& shared, LocomotiveID id) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.delete_locomotive");
    remove_vehicle_from_trains(project, id);
    if (!project.locomotives.remove(id)) return std::unexpected(locomotive_not_found(id));
    mark_project_changed(app, project);
    // Announced only after a record has really been removed; an unknown id has already returned
    // above.
    project.infra.notify().locomotive_removed(id);
    return nullptr;
}

// The execution loop publishes the train as it follows the new target, so nothing is published
// here and the project stays clean: a speed is no edit.
std::expected<void, std::string> set_locomotive_speed_body(Project& project, LocomotiveID id, double speed) {
    // A speed of 0 passes in every mode, so a locomotive can still be stopped while the layout is
    // being edited.
    if (speed != 0.0 && project.interaction_mode == InteractionMode::Edit) {
        return std::unexpected("Locomotives can only be stopped while editing the layout");
    }
    Train* train = holding_train(project, id);
    if (train == nullptr) return std::unexpected("Locomotive not found");
    // The order is queued only in Normal execution mode and names the train, not the locomotive.
    // The target speed below is set in every mode.
    if (project.execution_mode() == ExecutionMode::Normal) queue_pending_order(project, TrainSpeed{train->id, speed});
    train->target_speed = speed;
    // Only a Stopped train is set running by a speed. A train in another state, such as Derailed,
    // gets the target but keeps its status, and a speed of 0 leaves the status alone.
    if (speed != 0.0 && train->status.kind == TrainStatus::Kind::Stopped) train->status = TrainStatus::running();
    return {};
}

// A derailed train put back on the rails is moved inside its path, clear of both ends (to the
// middle of a path too short for that).
void rerail(Train& train, const Infrastructure& infra) {
    auto range = path_extent(infra, train.position.track_id, train.position.path_id);
    // Without an extent for the path there is nothing to measure against, so the position stays as
    // it is.
    if (!range) return;
    const auto [start, end] = *range;
    // A reference, so the assignments below write straight into the train's position.
    double& abscissa = train.position.abscissa;
    // On a path from 0 to 100 the position is held between 20 and 80: 5 becomes 20, 95 becomes 80
    // and 50 stays. On a path from 0 to 30 the limits would cross, 10 against 20, so the train
    // goes to 15.
    if (end - rerail_margin_mm >= start + rerail_margin_mm) {
        abscissa = std::min(end - rerail_margin_mm, std::max(start + rerail_margin_mm, abscissa));
    } else {
        abscissa = (start + end) * 0.5;
    }
}

CommandResult set_locomotive_status(SharedProject& shared, LocomotiveID id, TrainStatus status) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Train* train = holding_train(project, id);
    // A locomotive without a train has no status to set; the command still succeeds.
    if (train == nullptr) return nullptr;
    // The old status is compared with the new one here, so this has to come before the assignment
    // below. Only going from Derailed to Stopped moves the train. Becoming Derailed clears both
    // speeds, so that no old target remains. Other changes set just the status.
    if (train->status.kind == TrainStatus::Kind::Derailed && status.kind == TrainStatus::Kind::Stopped) {
        rerail(*train, project.infra);
    } else if (status.kind == TrainStatus::Kind::Derailed) {
        train->speed = 0.0;
        train->target_speed = 0.0;
    }
    train->status = std::move(status);
    return nullptr;
}

// Queued in every execution mode: the execution loop itself drops it in Simulation.
std::expected<void, std::string> set_locomotive_function_body(Project& project, LocomotiveID id, std::uint8_t index,
                                                              bool active) {
    // Keeps the set of active functions in step with the order sent out. An unknown id fails
    // before anything is queued, and switching on a function that is already on still queues an
    // order.
    Locomotive* locomotive = project.locomotives.find(id);
    if (locomotive == nullptr) return std::unexpected(locomotive_not_found(id));
    if (active) {
        locomotive->active_functions.insert(index);
    } else {
        locomotive->active_functions.erase(index);
    }
    queue_pending_order(project,
                        LocomotiveFunction{id, index, active ? LocoFunctionAction::On : LocoFunctionAction::Off});
    // Published after the set has changed, so that the train goes out with the new state of the
    // function.
    publish_train_of_locomotive(project, id);
    return {};
}

// The twelve settings arguments of a create or an edit, as the dispatcher hands them over.
LocomotiveSettings settings_of(std::string name, std::uint16_t address, bool forward_direction, Scale scale,
                               std::uint16_t speed_steps, double max_speed, std::vector<CalibrationEntry> calibration,
                               std::vector<LocoFunction> functions, VehicleRepresentation representation,
                               std::optional<double> length_mm, std::optional<bool> decoder_reversed,
                               std::optional<double> grade_sensitivity) {
    // Strings, tables and the representation are moved out of the by-value parameters. The
    // initializers have to keep the field order of LocomotiveSettings.
    return {.name = std::move(name),
            .address = address,
            .forward_direction = forward_direction,
            .scale = scale,
            .speed_steps = speed_steps,
            .max_speed = max_speed,
            .calibration_table = std::move(calibration),
            .functions = std::move(functions),
            .representation = std::move(representation),
            .length_mm = length_mm,
            .decoder_reversed = decoder_reversed,
            .grade_sensitivity = grade_sensitivity};
}

}  // namespace

// Takes the project lock itself, so a caller must not already hold it; set_locomotive_speed_body
// is the part that runs under a lock already taken.
CommandResult set_locomotive_speed(SharedProject& shared, LocomotiveID id, double speed) {
    std::lock_guard lock(shared.mutex);
    if (auto set = set_locomotive_speed_body(shared.project, id, speed); !set) return std::unexpected(set.error());
    return nullptr;
}

CommandResult set_locomotive_function(const AppHandle& app, SharedProject& shared, LocomotiveID id,
                                      std::uint8_t index, bool active) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Refused before the model changes, so that the card shows what the layout has. Turning
    // such a function off stays possible.
    if (active) {
        // Asked only when switching on, and before the body runs, so a refusal changes no function
        // and queues no order.
        if (auto refused = check_locomotive_function(project.hardware, index)) {
            return std::unexpected(CommandError(std::move(*refused)));
        }
    }
    if (auto set = set_locomotive_function_body(project, id, index, active); !set) {
        return std::unexpected(set.error());
    }
    // Unlike a speed, a function change marks the project changed, which is why this command takes
    // the app handle.
    mark_project_changed(app, project);
    return nullptr;
}

// Create and update read the same arguments in the same order.
auto settings_parameters() {
    // The values are passed on by position, so this order has to match the parameters of
    // settings_of. Swapping two of the same type, such as address and speedSteps, would still
    // compile and exchange their values.
    return std::tuple(arg("name", read_string), arg("address", read_u16), arg("forwardDirection", read_bool),
                      arg("scale", scale_from_value), arg("speedSteps", read_u16), arg("maxSpeed", read_f64),
                      arg("calibrationTable", read_calibration_table), arg("functions", read_loco_functions),
                      arg("representation", vehicle_representation_from_value),
                      optional_arg("lengthMm", read_f64), optional_arg("decoderReversed", read_bool),
                      optional_arg("gradeSensitivity", read_f64));
}

void register_locomotive_commands(CommandTable& table) {
    const auto project = state<SharedProject>("state");
    add_command(table, "get_locomotives", Runs::Direct, get_locomotives, project);
    add_command(table, "get_all_locomotives", Runs::Direct, get_all_locomotives, project);
    add_command(table, "get_locomotive", Runs::Direct, get_locomotive, project, arg("id", read_u32));
    add_command(table, "get_locomotive_speed_steps", Runs::Direct, get_locomotive_speed_steps, project,
                arg("id", read_u32), arg("speedMms", read_f64));
    // Unpacks the tuple into a parameter pack, so that both commands are registered with the same
    // settings descriptors and cannot drift apart.
    std::apply(
        [&](auto... settings) {
            add_command(
                table, "create_locomotive", Runs::Direct,
                [](const AppHandle& app, SharedProject& shared, auto&... values) {
                    // The values arrive as references to the dispatcher's arguments and are moved
                    // into the by-value parameters of settings_of, so they must not be read again
                    // after this call.
                    return create_locomotive(app, shared, settings_of(std::move(values)...));
                },
                app_handle(), project, settings...);
            add_command(
                table, "update_locomotive", Runs::Direct,
                [](const AppHandle& app, SharedProject& shared, LocomotiveID id, auto&... values) {
                    // The id is taken as a parameter of its own ahead of the pack, so the pack
                    // holds just the settings, as it does for a create.
                    return update_locomotive(app, shared, id, settings_of(std::move(values)...));
                },
                app_handle(), project, arg("id", read_u32), settings...);
        },
        settings_parameters());
    add_command(table, "delete_locomotive", Runs::Direct, delete_locomotive, app_handle(), project,
                arg("id", read_u32));
    // No app handle is passed: setting a speed or a status does not mark the project changed.
    add_command(table, "set_locomotive_speed", Runs::Direct, set_locomotive_speed, project, arg("id", read_u32),
                arg("speed", read_f64));
    add_command(table, "set_locomotive_status", Runs::Direct, set_locomotive_status, project, arg("id", read_u32),
                arg("status", train_status_from_value));
    // The index is read as an 8-bit number, the type the handler takes, so it lies between 0 and
    // 255.
    add_command(table, "set_locomotive_function", Runs::Direct, set_locomotive_function, app_handle(), project,
                arg("id", read_u32), arg("index", read_u8), arg("active", read_bool));
}

}  // namespace velmora
