// Turnout and actuator commands. Switching changes the model and queues orders for the
// station; the execution loop drains them on its next tick.
#include "commands/turnout_commands.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/translations.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "network/geometry_queries.hpp"
#include "network/tracks.hpp"
#include "project/document/infrastructure_reader.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/history.hpp"

namespace velmora {
namespace {

// Wraps a plain text as the error side of a reply, so that handlers can return a refusal in one
// expression.
CommandResult refused(std::string text) { return std::unexpected(CommandError(std::move(text))); }

// Decides whether occupied turnouts are protected at all. Edit never guards and Auto does so in
// both execution modes, while Manual guards only in simulation: Manual with `simulation` false
// lets the switch through.
bool guard_applies(const Project& project) {
    switch (project.interaction_mode) {
        case InteractionMode::Edit: return false;
        case InteractionMode::Auto: return true;
        case InteractionMode::Manual: return project.simulation;
    }
    // Reached only by a value outside the three enumerators; the guard then applies.
    return true;
}

// Builds the refusal in the user's language. English stands in when no locale state is managed,
// and a translation without the placeholder is returned as it is.
std::string under_train_text(const AppHandle& app, const std::string& train) {
    Locale locale = Locale::English;
    if (auto shared = app.state().get<SharedLocale>()) locale = shared->get();
    std::string text = translate(locale, "turnout.error.under_train");
    constexpr std::string_view placeholder = "{train}";
    // Replaces the first placeholder only; a second one in the same translation would stay
    // visible.
    if (auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), train);
    return text;
}

// The ids are taken under the lock and turned into JSON after it, so the project is not held while
// the reply is built.
CommandResult get_actuators(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::vector<std::uint32_t> ids = shared.project.infra.actuators.sorted_ids();
    lock.unlock();
    return nlohmann::json(ids);
}

// An unknown id is answered with null rather than an error, so the caller has to tell the two
// apart by the value.
CommandResult get_actuator(SharedProject& shared, ActuatorID id) {
    std::unique_lock lock(shared.mutex);
    const Actuator* found = shared.project.infra.actuators.find(id);
    if (found == nullptr) return nullptr;
    // The copy must be made before the unlock: `found` points into the project, which another
    // thread may change as soon as the lock is gone.
    const Actuator actuator = *found;
    lock.unlock();
    return written_reply([&](JsonWriter& w) { write_json(w, actuator); });
}

CommandResult get_all_actuators(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    auto actuators = sorted_copies(shared.project.infra.actuators);
    lock.unlock();
    return array_reply(actuators, [](JsonWriter& w, const Actuator& actuator) { write_json(w, actuator); });
}

// Adapts the shared body to a command reply: success is null and the body's text becomes the
// refusal. The body takes the project lock, so none is held here.
CommandResult switch_actuator(const AppHandle& app, SharedProject& shared, ActuatorID id, std::string state) {
    auto switched = switch_actuator_body(app, shared, id, std::move(state));
    if (!switched) return refused(std::move(switched.error()));
    return nullptr;
}

// The actuators of a track that play a role, in id order.
std::vector<ActuatorID> actuators_in_role(const Infrastructure& infra, TrackID track, const std::string& role) {
    std::vector<ActuatorID> ids;
    for (const auto& [id, actuator] : infra.actuators.entities) {
        if (actuator.track_id == track && actuator.role == role) ids.push_back(id);
    }
    // The entities come in no dependable order. Sorting makes front() the lowest id: matches 9 and
    // 4 give 4 first, on each run.
    std::ranges::sort(ids);
    return ids;
}

// The settings a path needs, in role order, so that the orders and the role named by a
// refusal do not depend on a hash table.
std::vector<std::pair<std::string, std::string>> sorted_settings(const TrackPath& path) {
    std::vector<std::pair<std::string, std::string>> settings(path.required_settings.begin(),
                                                              path.required_settings.end());
    std::ranges::sort(settings);
    return settings;
}

// Sets a track to one of its definition's paths under its own project lock. It resolves track,
// definition and path, asks the guard, takes the undo step, and then either sets the path in the
// model or queues one order for each role the path needs.
std::expected<void, std::string> switch_turnout_path(const AppHandle& app, SharedProject& shared, TrackID id,
                                                     std::uint64_t index) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    const TrackInstance* track = infra.tracks.find(id);
    if (track == nullptr) return std::unexpected("Track not found");
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return std::unexpected("Definition not found");
    // The index comes from the caller and is checked at its full 64 bits, before it is used or
    // narrowed. With two paths, 0 and 1 pass and 2 is refused.
    if (index >= definition->paths.size()) return std::unexpected("Path index out of bounds");
    const TrackPath* path = find_path(infra.catalogue, definition->paths[index]);
    if (path == nullptr) return std::unexpected("Path not found");
    const auto settings = sorted_settings(*path);

    // All roles are checked before anything is recorded or queued, so a train standing on the
    // second role's actuator cannot leave the first one already ordered.
    for (const auto& [role, state] : settings) {
        for (ActuatorID actuator : actuators_in_role(infra, id, role)) {
            auto free = check_turnout_free(app, project, actuator, state);
            if (!free) return free;
        }
    }
    record_history(app, project, "history.switch_turnout");
    // A path without required settings has no actuator to order, so its index goes straight into
    // the model. Otherwise this function leaves the active path alone and only queues orders.
    if (settings.empty()) {
        (void)set_active_path_index(infra, id, static_cast<std::size_t>(index));
    } else {
        // Orders are gathered aside and appended together once each role has its actuator, so a
        // refusal halfway adds none of them to the project's queue.
        std::vector<PendingOrder> orders;
        for (const auto& [role, state] : settings) {
            const auto actuators = actuators_in_role(infra, id, role);
            // The guard loop passes silently over a role nobody plays, so it has to be caught
            // here, before front() is called on an empty list.
            if (actuators.empty()) {
                return std::unexpected("No actuator found for role '" + role + "' on track " + std::to_string(id));
            }
            // When several actuators share the role, the guard has looked at each of them, but the
            // order goes to the one with the lowest id.
            orders.emplace_back(ActuatorState{actuators.front(), state});
        }
        project.pending_orders.insert(project.pending_orders.end(), orders.begin(), orders.end());
    }
    mark_project_changed(app, project);
    return {};
}

// Refuses in Auto mode, then hands over to switch_turnout_path. The inner block ends the first
// lock before that function takes the same mutex.
CommandResult activate_track_path(const AppHandle& app, SharedProject& shared, TrackID id, std::uint64_t index) {
    {
        std::lock_guard lock(shared.mutex);
        if (shared.project.interaction_mode == InteractionMode::Auto) {
            return refused("Manual turnout control is only allowed in Manual or Edit mode");
        }
    }
    auto switched = switch_turnout_path(app, shared, id, index);
    if (!switched) return refused(std::move(switched.error()));
    return nullptr;
}

// Steps a track to the path after its active one and wraps round at the end. The next index is
// worked out under a first lock; switch_turnout_path then locks again and repeats the lookups,
// since the project may have changed in between.
CommandResult activate_track_next_path(const AppHandle& app, SharedProject& shared, TrackID id) {
    std::size_t next = 0;
    {
        std::lock_guard lock(shared.mutex);
        const Infrastructure& infra = shared.project.infra;
        const TrackInstance* track = infra.tracks.find(id);
        if (track == nullptr) return refused("Track not found");
        const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
        if (definition == nullptr) return refused("Definition not found");
        const auto& paths = definition->paths;
        // A definition without paths has nothing to step to and is no error. Leaving here also
        // keeps the modulo below from dividing by zero.
        if (paths.empty()) return nullptr;
        const auto at = std::ranges::find(paths, track->active_path_id);
        // An active path that the definition does not list counts as the first one, so the step
        // goes to index 1. With three paths and the last active, position is 3 and 3 % 3 gives 0;
        // with a single path the result is 0 as well.
        const std::size_t position = at == paths.end() ? 1 : static_cast<std::size_t>(at - paths.begin()) + 1;
        next = position % paths.size();
    }
    auto switched = switch_turnout_path(app, shared, id, next);
    if (!switched) return refused(std::move(switched.error()));
    return nullptr;
}

// The editable part of an actuator, passed as one value. configure_actuator fills it by position,
// so the order of the fields matters there.
struct ActuatorConfig {
    std::string label;
    std::uint16_t address = 0;
    ActuatorKind kind = ActuatorKind::Binary;
    bool inverted = false;
    std::unordered_map<std::string, std::uint32_t> mapping;
};

// Overwrites the whole configuration of an actuator under the caller's project lock; its current
// state is not touched. Preview and commit write the same fields and differ only in the address
// mark.
std::expected<void, std::string> update_actuator_config(Infrastructure& infra, ActuatorID id, ActuatorConfig config,
                                                        bool commit) {
    Actuator* actuator = infra.actuators.find(id);
    if (actuator == nullptr) return std::unexpected("Actuator not found");
    actuator->label = std::move(config.label);
    actuator->address = config.address;
    actuator->kind = config.kind;
    actuator->is_inverted = config.inverted;
    actuator->mapping = std::move(config.mapping);
    // Only a commit marks the address as chosen. A preview neither sets the mark nor clears an
    // earlier one.
    if (commit) actuator->address_chosen = true;
    // Listeners hear of previews too, after all fields are in place.
    infra.notify().actuator_changed(*actuator);
    return {};
}

// Applies the configuration dialog's values, as a preview or for good. `actuator_edit` remembers
// whose undo step is already taken: two previews of actuator 5 and then a commit record one step,
// at the first preview.
CommandResult configure_actuator(const AppHandle& app, SharedProject& shared, ActuatorID id, std::string label,
                                 std::uint16_t address, ActuatorKind kind, bool inverted,
                                 std::unordered_map<std::string, std::uint32_t> mapping, bool commit) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // The step is taken before the first change of the edit, preview or commit, so that undo
    // brings back the configuration from before the dialog opened.
    // A preview of an unknown actuator changes nothing, so it takes no step.
    if (project.actuator_edit != id && (commit || project.infra.actuators.find(id) != nullptr)) {
        record_history(app, project, "history.configure_actuator");
        // A commit with no preview before it takes its step but opens no edit, so the next change
        // to this actuator takes a step of its own.
        if (!commit) project.actuator_edit = id;
    } else if (commit) {
        // The commit ends the edit whose step was taken at its first preview.
        project.actuator_edit.reset();
    }
    auto updated =
        update_actuator_config(project.infra, id, {std::move(label), address, kind, inverted, std::move(mapping)}, commit);
    if (!updated) return refused(std::move(updated.error()));
    if (commit) {
        // Only a commit marks the project as changed. A preview just sends the refresh event, and
        // that only when there is an application behind the handle.
        mark_project_changed(app, project);
    } else if (app) {
        (void)app.emit("infra-updated", "null");
    }
    return nullptr;
}

}  // namespace

std::expected<void, std::string> check_turnout_free(const AppHandle& app, const Project& project, ActuatorID id,
                                                    const std::string& wanted) {
    if (!guard_applies(project)) return {};
    // The result names the train in the way, and that name goes into the refusal. No result means
    // the actuator may switch.
    const auto train = train_blocking_actuator(project.infra, project.trains, id, wanted);
    if (!train) return {};
    return std::unexpected(under_train_text(app, *train));
}

std::expected<void, std::string> switch_actuator_body(const AppHandle& app, SharedProject& shared, ActuatorID id,
                                                      std::string state) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    if (project.interaction_mode == InteractionMode::Auto) {
        return std::unexpected("Manual actuator control is only allowed in Manual or Edit mode");
    }
    // The guard comes before the undo step, so a refused switch leaves no empty step in the
    // history.
    auto free = check_turnout_free(app, project, id, state);
    if (!free) return free;
    record_history(app, project, "history.switch_actuator");
    set_actuator_state(project.infra, id, state);
    // The order takes over the string, so this must stay after the model update that still reads
    // `state`. In simulation the model change is all there is, with no order queued.
    if (!project.simulation) project.pending_orders.emplace_back(ActuatorState{id, std::move(state)});
    mark_project_changed(app, project);
    return {};
}

// Binds command names to handlers. The sources after each handler stand in the order of its
// parameters, so changing a handler's signature means changing its row too.
void register_turnout_commands(CommandTable& table) {
    // Makes a new source for the shared project on each call, since most rows need one of their
    // own.
    const auto project = [] { return state<SharedProject>("state"); };
    add_command(table, "get_actuators", Runs::Direct, get_actuators, project());
    add_command(table, "get_actuator", Runs::Direct, get_actuator, project(), arg("id", read_u32));
    add_command(table, "get_all_actuators", Runs::Direct, get_all_actuators, project());
    add_command(table, "switch_actuator", Runs::Direct, switch_actuator, app_handle(), project(), arg("id", read_u32),
                arg("stateVal", read_string));
    add_command(table, "configure_actuator", Runs::Direct, configure_actuator, app_handle(), project(),
                arg("id", read_u32), arg("label", read_string), arg("address", read_u16),
                arg("kind", actuator_kind_from_value), arg("isInverted", read_bool),
                arg("mapping", read_actuator_mapping), arg("commit", read_bool));
    add_command(table, "activate_track_path", Runs::Direct, activate_track_path, app_handle(), project(),
                arg("id", read_u32), arg("pathIndex", read_u64));
    add_command(table, "activate_track_next_path", Runs::Direct, activate_track_next_path, app_handle(), project(),
                arg("id", read_u32));
}

}  // namespace velmora
