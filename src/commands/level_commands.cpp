/*
 * Reads and edits the levels, the altitudes and ramps of tracks, and the project's limits for
 * grades and flexible track. Each handler reaches the project under its lock and leaves the
 * geometry to the design helpers. The editing handlers record an undo step before their first
 * change and mark the project changed once the edit has succeeded, so an early error return skips
 * the mark. Edits of the level table also call level_serialize_entities, and scenery follows a
 * level after its tracks. Handlers that only read build a reply and touch neither the history nor
 * the changed mark.
 */
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/metadata_commands.hpp"
#include "design/altitudes.hpp"
#include "design/levels.hpp"
#include "design/ramps.hpp"
#include "design/rounding.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/document/track_reader.hpp"
#include "project/history.hpp"

namespace velmora {
namespace {

using nlohmann::json;

constexpr std::string_view level_not_found = "Level not found";

// A level moves with its tracks only when its altitude changes by more than the level tolerance;
// a difference that is not a number counts as a move.
bool level_moves(double from, double to) { return !(std::fabs(from - to) <= level_tolerance); }

CommandResult get_levels(SharedProject& shared) {
    std::string text;
    {
        // The levels are written from the live table, so the writing itself has to stay inside the
        // lock; only the finished text leaves the block.
        std::lock_guard lock(shared.mutex);
        JsonWriter w(text);
        write_levels(w, shared.project.infra.levels);
    }
    return CommandValue::from_text(std::move(text));
}

// Replies with the id that the table returns for the new level. An altitude that another level
// already has is accepted; delete_level takes such shared altitudes into account.
CommandResult create_level(const AppHandle& app, SharedProject& shared, std::string name, double altitude) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.edit_levels");
    // The altitude is stored rounded: 12.34567 becomes 12.346. The id used from here on is the one
    // add returns, not the 0 written into the new Level.
    const LevelID id = project.infra.levels.add(Level{0, std::move(name), round_to_thousandth(altitude)});
    level_serialize_entities(project.infra);
    mark_project_changed(app, project);
    return id;
}

CommandResult update_level(const AppHandle& app, SharedProject& shared, LevelID id, std::string name,
                           double altitude) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.edit_levels");
    Level* level = project.infra.levels.find(id);
    if (level == nullptr) return std::unexpected(std::string(level_not_found));
    // Kept before the field is overwritten, because moving the tracks and moving the scenery both
    // start from the old altitude.
    const double old_altitude = level->altitude;
    const double new_altitude = round_to_thousandth(altitude);
    level->name = std::move(name);
    level->altitude = new_altitude;
    // A plain rename moves nothing. Changing 100 to 100.0004 also moves nothing, since the new
    // value rounds back to 100 and the difference is 0.
    if (level_moves(old_altitude, new_altitude)) move_level(project.infra, old_altitude, new_altitude);
    level_serialize_entities(project.infra);
    // Looks the level up again after the calls above, so the test uses the altitude the table
    // holds by then, not the earlier pointer.
    if (level_moves(old_altitude, project.infra.levels.find(id)->altitude)) {
        move_scenery_with_level(project, old_altitude, new_altitude);
    }
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult get_tracks_on_level(SharedProject& shared, LevelID id) {
    std::lock_guard lock(shared.mutex);
    return json(tracks_on_level(shared.project.infra, id));
}

// Tells whether tracks at this altitude would still have a level if the given one were removed.
// The level itself is skipped, as it would otherwise match its own altitude.
bool altitude_shared_by_another_level(const Infrastructure& infra, LevelID id, double altitude) {
    for (const auto& [other, level] : infra.levels.entities) {
        if (other != id && altitudes_match(level.altitude, altitude)) return true;
    }
    return false;
}

// Removes a level and, where needed, first moves its tracks to the altitude of move_to. With
// tracks on it, no destination and no other level at its altitude, the level stays and the reply
// is the has_tracks error.
CommandResult delete_level(const AppHandle& app, SharedProject& shared, LevelID id, std::optional<LevelID> move_to) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    record_history(app, project, "history.edit_levels");
    const Level* level = infra.levels.find(id);
    if (level == nullptr) return std::unexpected(std::string(level_not_found));
    const double altitude = level->altitude;
    // A level cannot be its own destination, so naming it counts as naming none. An empty move_to
    // never equals an id and passes through unchanged.
    if (move_to == id) move_to.reset();
    const Level* target = move_to ? infra.levels.find(*move_to) : nullptr;
    const bool shared_altitude = altitude_shared_by_another_level(infra, id, altitude);
    // Tracks move only when no other level shares the altitude. Deleting a level at 100 with a
    // target at 250 moves its tracks to 250; if a second level also lies at 100, they stay where
    // they are and no destination is needed.
    if (!shared_altitude && !tracks_on_level(infra, id).empty()) {
        if (!move_to) return std::unexpected(std::string("level.error.has_tracks"));
        if (target == nullptr) return std::unexpected(std::string(level_not_found));
        move_level(infra, altitude, target->altitude);
    }
    // Copied out as a value before the removal, because target points into the table that is about
    // to change.
    const std::optional<double> target_altitude = target ? std::optional(target->altitude) : std::nullopt;
    infra.levels.remove(id);
    level_serialize_entities(infra);
    // Scenery follows under the same rule as the tracks, but also when the level had no tracks.
    // Without a target altitude it stays where it is.
    if (target_altitude && !shared_altitude) move_scenery_with_level(project, altitude, *target_altitude);
    mark_project_changed(app, project);
    return nullptr;
}

// The map describes the whole track rather than a change to it: a port left out is set to 0. For
// ports 0 and 1, a map holding only port 1 at 30 gives 0 and 30.
CommandResult set_track_altitudes(const AppHandle& app, SharedProject& shared, TrackID id,
                                  std::unordered_map<PortID, double> altitudes) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    record_history(app, project, "history.set_altitude");
    if (infra.tracks.find(id) == nullptr) return std::unexpected(std::string("Track not found"));
    const auto ports = track_ports(infra, id);
    // An ordered set, so that with several unknown ports the error names the lowest one whatever
    // the iteration order of the unordered map.
    const std::set<PortID> given = [&] {
        std::set<PortID> keys;
        for (const auto& [port, _] : altitudes) keys.insert(port);
        return keys;
    }();
    // Every given port is checked before the first altitude is set, so a refused call leaves all
    // altitudes as they were.
    for (PortID port : given) {
        if (std::ranges::find(ports, port) == ports.end()) {
            return std::unexpected("Port " + decimal_text(port) + " is not a port of track " + decimal_text(id));
        }
    }
    for (PortID port : ports) {
        auto it = altitudes.find(port);
        set_port_altitude(infra, id, port, it == altitudes.end() ? 0.0 : it->second);
    }
    changed_tracks(infra, id);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult set_tracks_altitude_command(const AppHandle& app, SharedProject& shared, std::vector<TrackID> ids,
                                          double altitude) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.set_altitude");
    if (auto set = set_tracks_altitude(project.infra, ids, altitude); !set) return std::unexpected(set.error());
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult plan_ramp_command(SharedProject& shared, std::vector<TrackID> ids) {
    // Declared outside the block so that the text is built after the lock is released. The
    // expected is handed on whole: a failed plan is not tested here but passed to
    // ramp_plan_serialize.
    std::expected<RampPlan, std::string> plan;
    {
        std::lock_guard lock(shared.mutex);
        plan = plan_ramp(shared.project.infra, ids);
    }
    auto text = ramp_plan_serialize(plan);
    if (!text) return std::unexpected(text.error());
    return CommandValue::from_text(std::move(*text));
}

CommandResult create_ramp(const AppHandle& app, SharedProject& shared, std::vector<TrackID> ids,
                          std::optional<double> start_altitude, std::optional<double> end_altitude) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    // A trial plan made only for its error: tracks that cannot form a ramp are refused before an
    // undo step is recorded.
    if (auto checked = plan_ramp(infra, ids); !checked) return std::unexpected(checked.error());
    record_history(app, project, "history.create_ramp");
    auto plan = plan_ramp(infra, ids);
    auto chain = order_ramp_chain(infra, ids);
    // Reports the plan's error if there is one, otherwise the chain's.
    if (!plan || !chain) return std::unexpected(plan ? chain.error() : plan.error());
    // Given altitudes replace the planned ones singly: a plan from 0 to 40 with only an end of 60
    // given runs from 0 to 60. They are stored in the plan because the reply is written from it.
    plan->start_altitude = start_altitude.value_or(plan->start_altitude);
    plan->end_altitude = end_altitude.value_or(plan->end_altitude);
    if (auto laid = apply_ramp(infra, *chain, plan->start_altitude, plan->end_altitude); !laid) {
        return std::unexpected(laid.error());
    }
    publish_tracks(infra, collect_id_set({plan->tracks.begin(), plan->tracks.end()}));
    mark_project_changed(app, project);
    return CommandValue::from_text(ramp_plan_text(*plan));
}

// Both limits are replaced at each call, so one that is left out is not kept from before. To
// change one, the caller has to send the other as well.
CommandResult set_grade_limits(const AppHandle& app, SharedProject& shared, std::optional<double> max_grade,
                               std::optional<double> max_grade_change) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.update_project_settings");
    project.metadata.max_grade = positive_or_none(max_grade);
    project.metadata.max_grade_change = positive_or_none(max_grade_change);
    mark_project_changed(app, project);
    // Sent after the fields are stored, because the event carries the metadata as it stands now.
    emit_project_metadata_updated(app, project.metadata);
    return nullptr;
}

CommandResult set_min_flex_radius(const AppHandle& app, SharedProject& shared, std::optional<double> radius) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.update_project_settings");
    project.metadata.min_flex_radius = positive_or_none(radius);
    mark_project_changed(app, project);
    emit_project_metadata_updated(app, project.metadata);
    return nullptr;
}

}  // namespace

// The project and id-list descriptors are built once and passed to several commands. Arguments
// made with optional_arg reach their handler as std::optional, which is how it tells a missing
// value from a given one.
void register_level_commands(CommandTable& table) {
    const auto project = state<SharedProject>("state");
    const auto ids = list_of(read_u32);
    add_command(table, "get_levels", Runs::Direct, get_levels, project);
    add_command(table, "create_level", Runs::Direct, create_level, app_handle(), project, arg("name", read_string),
                arg("altitude", read_f64));
    add_command(table, "update_level", Runs::Direct, update_level, app_handle(), project, arg("id", read_u32),
                arg("name", read_string), arg("altitude", read_f64));
    add_command(table, "get_tracks_on_level", Runs::Direct, get_tracks_on_level, project, arg("id", read_u32));
    add_command(table, "delete_level", Runs::Direct, delete_level, app_handle(), project, arg("id", read_u32),
                optional_arg("moveTo", read_u32));
    add_command(table, "set_track_altitudes", Runs::Direct, set_track_altitudes, app_handle(), project,
                arg("id", read_u32), arg("altitudes", read_port_value_map));
    add_command(table, "set_tracks_altitude", Runs::Direct, set_tracks_altitude_command, app_handle(), project,
                arg("ids", ids), arg("altitude", read_f64));
    add_command(table, "plan_ramp", Runs::Direct, plan_ramp_command, project, arg("ids", ids));
    add_command(table, "create_ramp", Runs::Direct, create_ramp, app_handle(), project, arg("ids", ids),
                optional_arg("startAltitude", read_f64), optional_arg("endAltitude", read_f64));
    add_command(table, "set_grade_limits", Runs::Direct, set_grade_limits, app_handle(), project,
                optional_arg("maxGrade", read_f64), optional_arg("maxGradeChange", read_f64));
    add_command(table, "set_min_flex_radius", Runs::Direct, set_min_flex_radius, app_handle(), project,
                optional_arg("minFlexRadius", read_f64));
}

}  // namespace velmora
