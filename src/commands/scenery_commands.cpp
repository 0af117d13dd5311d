/*
 * Reads and edits the scenery of the open project: its objects and the structures given to tracks.
 * Every editing command holds the project's lock for its whole run, records a history step while
 * the old values are still in place, makes its change, passes it on, and marks the project changed
 * last. Where a command takes a list and can refuse it, the whole list is checked before the first
 * object is touched, so a refusal leaves no half-made edit. Reading is the exception: it copies
 * under the lock and writes its reply without it.
 */
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "design/rounding.hpp"
#include "design/scenery.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/baseboard_values.hpp"
#include "project/document/entity_table_writer.hpp"
#include "project/document/scenery_reader.hpp"
#include "project/document/scenery_values.hpp"
#include "project/document/scenery_writer.hpp"
#include "project/history.hpp"

namespace velmora {
namespace {

using nlohmann::json;

std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(std::string(text)); }

constexpr std::string_view invalid_position = "scenery.error.invalid_position";

// Refuses NaN and both infinities in the position or the rotation. Altitude is not looked at here.
bool finite_place(const Point& position, double rotation) {
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(rotation);
}

Point rounded(const Point& p) { return Point{round_to_tenth(p.x), round_to_tenth(p.y)}; }

// "Scenery object N not found" for the first id that names no object.
std::expected<void, std::string> all_exist(const Project& project, const std::vector<std::uint32_t>& ids) {
    // Callers run this over the full list before they change anything, and keep the lock, so they
    // can dereference find(id) afterwards without testing it again. An empty list passes.
    for (std::uint32_t id : ids) {
        if (project.scenery.objects.find(id) == nullptr) {
            return std::unexpected("Scenery object " + decimal_text(id) + " not found");
        }
    }
    return {};
}

// Called after the loop that makes the changes, so each object is passed on with its final values.
// An id listed twice is passed on twice.
void publish_each(const Project& project, const std::vector<std::uint32_t>& ids) {
    for (std::uint32_t id : ids) scenery_object_to_json(project, id);
}

CommandResult get_scenery(SharedProject& shared) {
    Scenery scenery;
    {
        std::lock_guard lock(shared.mutex);
        // The copy keeps the lock short: turning a large scenery into text happens below, while
        // other threads can already use the project.
        scenery = shared.project.scenery;
    }
    std::string text;
    JsonWriter w(text);
    w.begin_object();
    w.key("objects");
    write_entity_table(w, scenery.objects, [](JsonWriter& out, const SceneryObject& o) { write_json(out, o); });
    w.key("terrain");
    // The key is written even without a terrain, with null as its value, so the reply has the same
    // three keys every time.
    if (scenery.terrain) {
        write_json(w, *scenery.terrain);
    } else {
        w.null();
    }
    w.key("structures");
    w.id_map(scenery.structures, [](JsonWriter& out, TrackStructure s) { write_json(out, s); });
    w.end_object();
    return CommandValue::from_text(std::move(text));
}

CommandResult create_scenery_object(const AppHandle& app, SharedProject& shared, SceneryKind kind, Point position,
                                    double rotation, double altitude, std::optional<bool> on_terrain) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Checked before the history step and before `kind` is moved into the object, so a refused
    // kind leaves the project as it was.
    if (auto checked = validate_scenery_kind(kind); !checked) return std::unexpected(checked.error());
    record_history(app, project, "history.add_scenery");
    SceneryObject object;
    object.position = position;
    object.rotation = rotation;
    object.altitude = altitude;
    // A request that leaves the flag out gives an object that keeps its own altitude.
    object.on_terrain = on_terrain.value_or(false);
    object.kind = std::move(kind);
    if (auto placed = validate_scenery_placement(object); !placed) return std::unexpected(placed.error());
    // Normalised before it is added, so the table and what is passed on below hold the same
    // values.
    normalise_scenery_object(object);
    // The table hands out the id, which is also the reply, so the page can refer to the new object
    // at once.
    const std::uint32_t id = project.scenery.objects.add(std::move(object));
    scenery_object_to_json(project, id);
    mark_project_changed(app, project);
    return id;
}

CommandResult update_scenery_object(const AppHandle& app, SharedProject& shared, SceneryObject object) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    if (auto checked = validate_scenery_kind(object.kind); !checked) return std::unexpected(checked.error());
    record_history(app, project, "history.edit_scenery");
    // The object is moved into this call and no later step stores it, so whatever changes in the
    // project changes here, despite the name. On an error the project is not marked changed.
    if (auto updated = validate_scenery_object(project, std::move(object)); !updated) {
        return std::unexpected(updated.error());
    }
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult move_scenery_objects(const AppHandle& app, SharedProject& shared, std::vector<SceneryMove> moves) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.move_scenery");
    // First pass, checks only. With moves for objects 4 and 9 where 9 does not exist, the command
    // fails here and 4 keeps its place.
    for (const SceneryMove& move : moves) {
        if (project.scenery.objects.find(move.id) == nullptr) return fail(scenery_not_found_error);
        if (!finite_place(move.position, move.rotation)) return fail(invalid_position);
    }
    // Second pass. The lock has been held since the checks, so each find still succeeds. If an id
    // occurs twice, the later move wins.
    for (const SceneryMove& move : moves) {
        SceneryObject& object = *project.scenery.objects.find(move.id);
        object.position = rounded(move.position);
        object.rotation = normalise_rotation(move.rotation);
        scenery_object_to_json(project, move.id);
    }
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult delete_scenery_objects(const AppHandle& app, SharedProject& shared, std::vector<std::uint32_t> ids) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.delete_scenery");
    for (std::uint32_t id : ids) {
        // Unknown ids are skipped, not refused, and a repeated id counts only the first time. The
        // object is already gone when its id is passed on, which is how the removal is told.
        if (project.scenery.objects.remove(id)) scenery_object_to_json(project, id);
    }
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult duplicate_scenery_objects(const AppHandle& app, SharedProject& shared, std::vector<std::uint32_t> ids,
                                        Point offset) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.add_scenery");
    // Tested on its own because the offset applies to all copies; the loop below tests each sum.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return fail(invalid_position);
    auto copies = find_scenery_object(project.scenery.objects, ids);
    if (!copies) return std::unexpected(copies.error());
    // A finite offset may still carry a copy past the largest double: all or nothing is added.
    for (SceneryObject& copy : *copies) {
        // Offset first, then rounding: x = 10.04 moved by 2.5 gives 12.54 and is stored as 12.5.
        // The test that follows sees the rounded value, the one that would be stored; 1e308 plus
        // 1e308, for instance, is infinite and is refused.
        copy.position = rounded(Point{copy.position.x + offset.x, copy.position.y + offset.y});
        if (!finite_place(copy.position, copy.rotation)) return fail(invalid_position);
    }
    // Nothing can be refused from here on, so the copies are added one by one. The reply lists
    // their new ids in the order of the copies.
    json created = json::array();
    for (SceneryObject& copy : *copies) {
        const std::uint32_t id = project.scenery.objects.add(std::move(copy));
        scenery_object_to_json(project, id);
        created.push_back(id);
    }
    mark_project_changed(app, project);
    return created;
}

CommandResult set_scenery_altitude(const AppHandle& app, SharedProject& shared, std::vector<std::uint32_t> ids,
                                   double altitude) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.edit_scenery");
    // The finite test is needed beside the range test, since NaN compares false with any limit and
    // would pass it. The limit itself is allowed, above and below zero.
    if (!std::isfinite(altitude) || std::fabs(altitude) > max_scenery_altitude) {
        return fail("scenery.error.invalid_altitude");
    }
    if (auto found = all_exist(project, ids); !found) return std::unexpected(found.error());
    const double value = round_to_tenth(altitude);
    for (std::uint32_t id : ids) {
        SceneryObject& object = *project.scenery.objects.find(id);
        // A fixed altitude and following the terrain exclude each other, so setting the one ends
        // the other.
        object.on_terrain = false;
        // Kinds that carry their own points hold a height in each, so all points get the same
        // value and object.altitude is left alone. For other kinds the pointer is null and the
        // object's single altitude is set.
        if (auto* points = altitude_points(object.kind)) {
            for (SceneryPoint& p : *points) p.z = value;
        } else {
            object.altitude = value;
        }
    }
    publish_each(project, ids);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult set_scenery_on_terrain(const AppHandle& app, SharedProject& shared, std::vector<std::uint32_t> ids) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.edit_scenery");
    if (auto found = all_exist(project, ids); !found) return std::unexpected(found.error());
    // Only the flag changes; the stored altitude or point heights stay as they are.
    for (std::uint32_t id : ids) project.scenery.objects.find(id)->on_terrain = true;
    publish_each(project, ids);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult set_track_structures(const AppHandle& app, SharedProject& shared, std::vector<TrackID> tracks,
                                   std::optional<TrackStructure> choice) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.edit_structures");
    auto& structures = project.scenery.structures;
    for (TrackID track : tracks) {
        // One choice goes to all the listed tracks, replacing what they had. Without a choice
        // their entries are taken out of the map, so a track with no structure has no entry at
        // all.
        if (choice) {
            structures.insert_or_assign(track, *choice);
        } else {
            structures.erase(track);
        }
    }
    // Sent once after the loop, with the whole map and not only the listed tracks, so the receiver
    // needs no knowledge of what was removed.
    project.infra.notify().value_changed("scenery.structures", track_structures_value(structures));
    mark_project_changed(app, project);
    return nullptr;
}

}  // namespace

// The project and id-list descriptors are built once and shared. Track ids are read by the same
// 32-bit list reader as scenery ids, and a missing "choice" is what asks set_track_structures to
// remove entries.
void register_scenery_commands(CommandTable& table) {
    const auto project = state<SharedProject>("state");
    const auto ids = list_of(read_u32);
    add_command(table, "get_scenery", Runs::Direct, get_scenery, project);
    add_command(table, "create_scenery_object", Runs::Direct, create_scenery_object, app_handle(), project,
                arg("kind", scenery_kind_from_value), arg("position", point_from_value), arg("rotation", read_f64),
                arg("altitude", read_f64), optional_arg("onTerrain", read_bool));
    add_command(table, "update_scenery_object", Runs::Direct, update_scenery_object, app_handle(), project,
                arg("object", scenery_object_from_value));
    add_command(table, "move_scenery_objects", Runs::Direct, move_scenery_objects, app_handle(), project,
                arg("moves", list_of(scenery_move_from_value)));
    add_command(table, "delete_scenery_objects", Runs::Direct, delete_scenery_objects, app_handle(), project,
                arg("ids", ids));
    add_command(table, "duplicate_scenery_objects", Runs::Direct, duplicate_scenery_objects, app_handle(), project,
                arg("ids", ids), arg("offset", point_from_value));
    add_command(table, "set_scenery_altitude", Runs::Direct, set_scenery_altitude, app_handle(), project,
                arg("ids", ids), arg("altitude", read_f64));
    add_command(table, "set_scenery_on_terrain", Runs::Direct, set_scenery_on_terrain, app_handle(), project,
                arg("ids", ids));
    add_command(table, "set_track_structures", Runs::Direct, set_track_structures, app_handle(), project,
                arg("tracks", ids), optional_arg("choice", track_structure_from_value));
}

}  // namespace velmora
