// Train commands, with the trains' automatic speeds: compositions (and their preview), names and
// cruise speeds.
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "model/project.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/history.hpp"
#include "trains/auto_speeds.hpp"
#include "trains/composition_rules.hpp"
#include "trains/simulated_detection.hpp"
#include "trains/single_locomotive_train.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_publication.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

// Trains are read and edited here on the shared project, under its lock. The reading commands
// gather views or speeds while they hold it and write the reply once it is released. A composition
// edit runs in a fixed order: validate, note where the locomotives stand, apply, then refresh and
// publish the trains. The noting has to precede the applying, since a place is read through the
// composition that is about to be replaced. The preview follows the same validation and anchoring
// on a copy of one train. The edits record an undo step first and mark the project changed at the
// end.
I18nMessage train_error(std::string key) { return I18nMessage{std::move(key), {}}; }

// Each train's extent is brought up to date first, so that the views read a current one.
CommandResult get_all_trains(SharedProject& shared) {
    std::vector<TrainView> views;
    {
        std::lock_guard lock(shared.mutex);
        Project& project = shared.project;
        for (TrainID id : project.trains.sorted_ids()) {
            // The id was read from this same table under the same lock, so the result is
            // dereferenced without a null check.
            Train& train = *project.trains.find(id);
            train_refresh_extent(train, project.infra, project.locomotives);
            views.push_back(train_view(train, project.infra, project.locomotives));
        }
    }
    sort_train_views_by_id(views);
    return array_reply(views, [](JsonWriter& w, const TrainView& view) { write_json(w, view); });
}

CommandResult get_auto_speeds(SharedProject& shared) {
    std::map<TrainID, AutoSpeed> speeds;
    {
        std::lock_guard lock(shared.mutex);
        // The computation reads the live project, so it stays under the lock; the map is a result
        // of its own and can be written afterwards.
        speeds = compute_auto_speeds(shared.project);
    }
    return written_reply([&](JsonWriter& w) { write_json(w, speeds); });
}

// Only the id is compared, so a locomotive counts as held even if its other vehicle data differ
// between the two compositions.
bool holds_locomotive(const std::vector<LocomotiveVehicle>& locomotives, LocomotiveID id) {
    return std::ranges::any_of(locomotives, [id](const LocomotiveVehicle& l) { return l.id == id; });
}

// The locomotive that keeps its place through a change: the first of the new composition that
// the train already holds.
std::optional<LocomotiveID> composition_anchor(const std::vector<Vehicle>& current, const std::vector<Vehicle>& next) {
    // The order of the new composition decides, not that of the old one. With 3 and 5 held and 9,
    // 5, 3 coming next, 9 is passed over and 5 is returned. With no locomotive in common the
    // result is empty and the train has no anchor.
    const std::vector<LocomotiveVehicle> held = train_locomotives(current);
    for (const LocomotiveVehicle& locomotive : train_locomotives(next)) {
        if (holds_locomotive(held, locomotive.id)) return locomotive.id;
    }
    return std::nullopt;
}

// The project is const and the work is done on a copy, so a preview changes no train. It shows
// just this train: the locomotives that leave get no train here, and those that join are not taken
// from theirs. The caller holds the lock.
std::expected<TrainView, I18nMessage> preview_train_composition_body(const Project& project, TrainID id,
                                                                     const std::vector<Vehicle>& composition) {
    const Train* found = project.trains.find(id);
    if (found == nullptr) return std::unexpected(train_error("train.error.train_not_found"));
    Train copy = *found;
    if (auto valid = validate_train_composition(project, composition); !valid) return std::unexpected(valid.error());
    // The anchor and the vehicle places are both read from the old composition, so this has to
    // come before the copy receives the new one.
    const std::optional<LocomotiveID> anchor = composition_anchor(copy.composition, composition);
    if (anchor) {
        const std::vector<VehiclePosition> places = train_vehicle_positions(copy, project.infra, project.locomotives);
        // The anchor was chosen among the locomotives of this very composition, so its index is
        // present and is dereferenced unchecked.
        const VehiclePosition kept = places.at(*first_locomotive_index(copy.composition, *anchor));
        // The new front is worked back from the kept locomotive: it stays at its place and in its
        // direction, and the front falls wherever the vehicles now ahead of it require.
        const FrontPlacement front = train_front_from_locomotive(composition, project.infra, project.locomotives,
                                                                 *anchor, kept.position, kept.forward_direction);
        copy.position = front.position;
        copy.forward_direction = front.forward_direction;
        // The recent sensors are emptied whenever the front is moved this way, as place_front_at
        // does in the real change.
        copy.recent_sensors.clear();
    }
    // Without an anchor the front has not been moved, so the new vehicles are laid out from the
    // train's former position and direction.
    copy.composition = composition;
    // The extent depends on the composition and the front, so it is refreshed after both are set
    // and before the view reads it.
    train_refresh_extent(copy, project.infra, project.locomotives);
    return train_view(copy, project.infra, project.locomotives);
}

CommandResult preview_train_composition(SharedProject& shared, TrainID id, const std::vector<Vehicle>& composition) {
    std::expected<TrainView, I18nMessage> view;
    {
        std::lock_guard lock(shared.mutex);
        view = preview_train_composition_body(shared.project, id, composition);
    }
    if (!view) return std::unexpected(view.error());
    return written_reply([&](JsonWriter& w) { write_json(w, *view); });
}

// A locomotive that leaves a composition, with where it stood.
struct LeavingLocomotive {
    LocomotiveID id = 0;
    // Empty if no view was found; the locomotive still gets a train, but that train is not placed.
    std::optional<LocomotiveView> view;
};

// The train's own place is kept in a composition change only through its anchor.
struct CompositionChange {
    TrainID train = 0;
    std::vector<Vehicle> composition;
    // Locomotives the train did not hold before, each listed once; they are taken out of other
    // trains on applying.
    std::vector<LocomotiveID> joining;
    std::optional<LocomotiveID> anchor;
    // The anchor's place before the change, from which the new front is computed once the
    // composition has been replaced.
    std::optional<LocomotiveView> anchor_view;
    std::vector<LeavingLocomotive> leaving;
    // This flag and the next are copied from the train so that the trains made for leaving
    // locomotives inherit them.
    bool position_lost = false;
    bool off_network = false;
};

// Gathers all that applying needs as copies, with no pointer to the train, because applying alters
// the train table. Example: from 3, 5 to 5, 7 the anchor is 5 and 7 joins, while 3 leaves unless
// the validation lists it among the kept ids.
CompositionChange prepare_composition_change(Project& project, const Train& train, std::vector<Vehicle> composition,
                                             const std::unordered_set<LocomotiveID>& kept_ids) {
    CompositionChange change;
    change.train = train.id;
    const std::vector<LocomotiveVehicle> current = train_locomotives(train.composition);
    // Every train is refreshed, not just this one, so that the locomotive views below are read
    // from current extents.
    for (auto& [_, any] : project.trains.entities) train_refresh_extent(any, project.infra, project.locomotives);
    change.anchor = composition_anchor(train.composition, composition);
    if (change.anchor) change.anchor_view = locomotive_state_view(project, *change.anchor);
    for (const LocomotiveVehicle& locomotive : current) {
        // A locomotive listed twice in the old composition is recorded once; a second record would
        // make a second train for it.
        const bool counted = std::ranges::any_of(change.leaving, [&](const auto& l) { return l.id == locomotive.id; });
        if (kept_ids.contains(locomotive.id) || counted) continue;
        change.leaving.push_back({locomotive.id, locomotive_state_view(project, locomotive.id)});
    }
    for (const LocomotiveVehicle& locomotive : train_locomotives(composition)) {
        const bool counted = std::ranges::find(change.joining, locomotive.id) != change.joining.end();
        if (!holds_locomotive(current, locomotive.id) && !counted) change.joining.push_back(locomotive.id);
    }
    change.position_lost = train.position_lost;
    change.off_network = train.status.kind == TrainStatus::Kind::OffNetwork;
    // The composition is moved out last, since the anchor and the joining locomotives are read
    // from it above.
    change.composition = std::move(composition);
    return change;
}

void place_front_at(Train& train, const TrainFront& front) {
    train.position = front.position;
    train.forward_direction = front.forward_direction;
    train.recent_sensors.clear();
}

// The locomotive's own id names its new train unless a train has it already; `next_id` is kept
// above it so that no later train is given that id. A composition entry without a locomotive
// record gets no train: there is nothing to drive.
void give_leaving_locomotive_a_train(Project& project, const CompositionChange& change,
                                     const LeavingLocomotive& leaving) {
    const Locomotive* locomotive = project.locomotives.find(leaving.id);
    if (locomotive == nullptr) return;
    // The new train shares the state of the one it came from: a lost position or being off the
    // network carries over.
    Train train = single_locomotive_train(leaving.id, locomotive->name);
    train.position_lost = change.position_lost;
    if (change.off_network) train.status = TrainStatus::off_network();
    if (project.trains.find(leaving.id) == nullptr) {
        project.trains.entities.emplace(leaving.id, std::move(train));
        // With locomotive 7 and next_id 4, the train goes in under 7 and next_id becomes 8; a
        // next_id of 12 would stay 12.
        project.trains.next_id = std::max(project.trains.next_id, leaving.id + 1);
    } else {
        project.trains.add(std::move(train));
    }
    // A train off the network is given no front, and without a view there is no former place to
    // put it at.
    if (change.off_network || !leaving.view) return;
    // The front is looked up through the locomotive, so the train has to be in the table by now.
    // The train id that comes back is used for the final lookup, as it need not equal the
    // locomotive's id.
    const auto front =
        train_front_for_locomotive(project, leaving.id, leaving.view->position, leaving.view->forward_direction);
    if (!front) return;
    if (Train* made = project.trains.find(front->train_id)) place_front_at(*made, *front);
}

void apply_composition_change(Project& project, const CompositionChange& change) {
    // Joining locomotives are removed from trains before this train gets its new list; in the
    // reverse order the removal could reach that list too.
    for (LocomotiveID id : change.joining) remove_vehicle_from_trains(project, id);
    Train& train = *project.trains.find(change.train);
    train.composition = change.composition;
    // The front is computed after the composition is replaced, because the vehicles ahead of the
    // anchor now differ. If no front is found, the former position and recent sensors stay.
    if (change.anchor_view) {
        const auto front = train_front_for_locomotive(project, *change.anchor, change.anchor_view->position,
                                                      change.anchor_view->forward_direction);
        if (front) place_front_at(train, *front);
    }
    // Leaving locomotives come last, when this train no longer lists them, so that the lookup by
    // locomotive leads to their new train.
    for (const LeavingLocomotive& leaving : change.leaving) give_leaving_locomotive_a_train(project, change, leaving);
}

// Three passes rather than one: all extents are current before the detection is refreshed, and
// nothing is published until both are done.
void refresh_and_publish_all_trains(Project& project) {
    for (auto& [_, train] : project.trains.entities) train_refresh_extent(train, project.infra, project.locomotives);
    refresh_simulated_detection(project);
    for (TrainID id : project.trains.sorted_ids()) {
        publish_train(*project.trains.find(id), project.locomotives, project.infra);
    }
}

// The refusals all come before the composition is touched, so a refused change leaves every
// train's vehicles as they were. The caller holds the lock.
std::expected<void, I18nMessage> change_composition(Project& project, TrainID id, std::vector<Vehicle> composition) {
    if (project.interaction_mode != InteractionMode::Edit) {
        return std::unexpected(train_error("train.error.composition_frozen"));
    }
    const Train* train = project.trains.find(id);
    if (train == nullptr) return std::unexpected(train_error("train.error.train_not_found"));
    auto kept_ids = validate_train_composition(project, composition);
    if (!kept_ids) return std::unexpected(kept_ids.error());
    const CompositionChange change = prepare_composition_change(project, *train, std::move(composition), *kept_ids);
    apply_composition_change(project, change);
    refresh_and_publish_all_trains(project);
    return {};
}

// The lock is let go between the undo step, the change and the dirty mark, so that the
// execution loop is not held up for the whole command.
CommandResult set_train_composition(const AppHandle& app, SharedProject& shared, TrainID id,
                                    std::vector<Vehicle> composition) {
    {
        std::lock_guard lock(shared.mutex);
        record_history(app, shared.project, "history.edit_train_composition");
    }
    {
        std::lock_guard lock(shared.mutex);
        if (auto changed = change_composition(shared.project, id, std::move(composition)); !changed) {
            return std::unexpected(changed.error());
        }
    }
    std::lock_guard lock(shared.mutex);
    mark_project_changed(app, shared.project);
    return nullptr;
}

CommandResult set_train_name(const AppHandle& app, SharedProject& shared, TrainID id, std::string name) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Renaming is bound to Edit mode like the composition and answers the same message; the check
    // precedes the undo step, so a refusal here records none.
    if (project.interaction_mode != InteractionMode::Edit) return std::unexpected(train_error("train.error.composition_frozen"));
    record_history(app, project, "history.rename_train");
    Train* train = project.trains.find(id);
    if (train == nullptr) return std::unexpected(train_error("train.error.train_not_found"));
    train->name = std::move(name);
    publish_train(*train, project.locomotives, project.infra);
    mark_project_changed(app, project);
    return nullptr;
}

// Unlike the name and the composition, the cruise speed can be set in any interaction mode. An
// empty speed is stored as such and clears the train's own value.
CommandResult set_train_cruise_speed(const AppHandle& app, SharedProject& shared, TrainID id,
                                     std::optional<double> speed) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.set_train_speed");
    // Written as a negated comparison so that NaN is refused along with zero and negative values,
    // since every comparison with NaN is false.
    if (speed && !(*speed > 0.0)) return std::unexpected(train_error("train.error.invalid_speed"));
    Train* train = project.trains.find(id);
    if (train == nullptr) return std::unexpected(train_error("train.error.train_not_found"));
    train->cruise_speed = speed;
    publish_train(*train, project.locomotives, project.infra);
    mark_project_changed(app, project);
    return nullptr;
}

}  // namespace

void register_train_commands(CommandTable& table) {
    // The sources in each registration follow the order of the handler's parameters, so a change
    // to one needs the same change to the other.
    const auto project = state<SharedProject>("state");
    add_command(table, "get_all_trains", Runs::Direct, get_all_trains, project);
    add_command(table, "get_auto_speeds", Runs::Direct, get_auto_speeds, project);
    add_command(table, "preview_train_composition", Runs::Direct, preview_train_composition, project,
                arg("trainId", read_u32), arg("composition", read_composition));
    add_command(table, "set_train_composition", Runs::Direct, set_train_composition, app_handle(), project,
                arg("trainId", read_u32), arg("composition", read_composition));
    add_command(table, "set_train_name", Runs::Direct, set_train_name, app_handle(), project,
                arg("trainId", read_u32), arg("name", read_string));
    add_command(table, "set_train_cruise_speed", Runs::Direct, set_train_cruise_speed, app_handle(), project,
                arg("trainId", read_u32), optional_arg("speed", read_f64));
}

}  // namespace velmora
