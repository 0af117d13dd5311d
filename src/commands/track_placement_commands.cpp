// Placing catalogue pieces, moving, joining, trimming, measuring and deleting them. Every
// command records its undo step before it looks anything up, so a refused command leaves a step
// that restores the unchanged project; only a failed placement withdraws its step again.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/editing_args.hpp"
#include "design/altitudes.hpp"
#include "design/real_lengths.hpp"
#include "design/track_placement.hpp"
#include "network/routes.hpp"
#include "project/document/baseboard_values.hpp"
#include "project/document/track_reader.hpp"
#include "project/history.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_publication.hpp"

namespace velmora {
namespace {

// Used as it stands for a single track and with the id added for a batch, see not_found_text.
constexpr std::string_view track_not_found = "Track not found";

using PortPair = std::pair<PortReference, PortReference>;

// Takes the text by value and moves it on, so an error string from a lower layer can be passed
// through without a copy.
CommandResult refused(std::string text) { return std::unexpected(CommandError(std::move(text))); }

// Filled by position from the command arguments, so the order of the fields is part of how it is
// used.
struct Placement {
    TrackVendor vendor;
    std::string reference;
    Point position;
    double rotation;
    std::optional<double> altitude;
};

// The new piece, raised to the altitude when one other than 0 is given.
std::expected<TrackID, std::string> place_piece(Infrastructure& infra, const Placement& placement) {
    // Creates the piece first, because the altitude can only be set on a track that has an id. On
    // failure the error is returned as it came.
    auto id = create_track_instance(infra, placement.vendor, placement.reference, placement.position,
                                    placement.rotation);
    // An absent altitude and 0 both skip the call, while 25 raises the new piece. The result of
    // raising is dropped, so the placement counts as done once the piece exists.
    if (id && placement.altitude && *placement.altitude != 0.0) {
        (void)set_tracks_altitude(infra, {*id}, *placement.altitude);
    }
    return id;
}

CommandResult add_track_instance(const AppHandle& app, SharedProject& shared, TrackVendor vendor,
                                 std::string reference, Point position, double rotation,
                                 std::optional<double> altitude) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.add_track");
    auto id = place_piece(project.infra, {vendor, std::move(reference), position, rotation, altitude});
    // The step recorded above stays on the stack here; withdraw_step is used by
    // place_track_instance alone.
    if (!id) return refused(std::move(id.error()));
    mark_project_changed(app, project);
    return *id;
}

// Takes back the step just recorded when it was added: a placement that could not happen
// leaves the lists as the user knew them.
void withdraw_step(const AppHandle& app, Project& project, std::size_t steps_before) {
    // Growth shows that a step was added: 12 before and 13 after means one to take back. A stack
    // already at history_capacity cannot grow, so there the size says nothing and the step is
    // taken as added.
    const bool added = project.undo_stack.size() > steps_before || steps_before == history_capacity;
    // Calling pop_back on an empty vector is undefined, hence the second test.
    if (added && !project.undo_stack.empty()) project.undo_stack.pop_back();
    // The menu is brought in line with the stack on both paths, whether or not a step was taken
    // off.
    refresh_edit_menu_for(app, project);
}

CommandResult place_track_instance(const AppHandle& app, SharedProject& shared, TrackVendor vendor,
                                   std::string reference, Point position, double rotation,
                                   std::optional<double> altitude, std::vector<PlacementLink> connections) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    // Has to be read before record_history, as withdraw_step compares the stack against it.
    const std::size_t steps_before = project.undo_stack.size();
    record_history(app, project, "history.add_track");
    auto id = place_piece(infra, {vendor, std::move(reference), position, rotation, altitude});
    // No link has been made yet at this point, so taking the step back is all the clearing up
    // there is.
    if (!id) {
        withdraw_step(app, project, steps_before);
        return refused(std::move(id.error()));
    }
    // The links wait until the piece exists, because its id is one end of every pair. All of them
    // belong to the same undo step as the piece.
    for (const PlacementLink& link : connections) {
        // The piece it joins may have gone meanwhile; the page does not hold that against it.
        if (infra.tracks.find(link.existing.track) == nullptr) continue;
        // The page knows only the port on the new piece; the track half of the reference is the id
        // just given.
        connect_port_pair(infra, link.existing, PortReference{*id, link.port});
    }
    mark_project_changed(app, project);
    return *id;
}

CommandResult delete_track_instance(const AppHandle& app, SharedProject& shared, TrackID id) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.delete_track");
    // The removal itself reports whether the track was there, so no separate lookup is needed.
    if (!remove_track_instance(project.infra, id)) return refused(std::string(track_not_found));
    mark_project_changed(app, project);
    return nullptr;
}

// The first id of a batch that names no track, none when all are there: a batch is refused
// whole, never done in part.
std::optional<TrackID> missing_track(const Infrastructure& infra, const std::vector<TrackID>& ids) {
    // Reports the first gap in the order given. An empty batch passes as complete, so the callers
    // test for that themselves.
    for (TrackID id : ids) {
        if (infra.tracks.find(id) == nullptr) return id;
    }
    return std::nullopt;
}

// Names the id so that the page can tell which track of a batch was missing, as in Track not
// found: 9.
std::string not_found_text(TrackID id) { return std::string(track_not_found) + ": " + std::to_string(id); }

// Several tracks removed as one undo step, so that one undo brings the whole selection back.
CommandResult delete_track_instances(const AppHandle& app, SharedProject& shared, std::vector<TrackID> ids) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.delete_track");
    if (ids.empty()) return refused("No track given");
    // Runs before the sort, so the id reported is the first missing one in the caller's order, and
    // before any removal, so a refusal leaves the tracks alone.
    if (auto missing = missing_track(project.infra, ids)) return refused(not_found_text(*missing));
    // unique drops only equal neighbours, so the sort must come first: 5, 2, 5 becomes 2, 5, 5 and
    // then 2, 5. Without this the second 5 would ask for a track already gone.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // The ids were checked under this same lock, so the result of each removal is not looked at.
    for (TrackID id : ids) remove_track_instance(project.infra, id);
    mark_project_changed(app, project);
    return nullptr;
}

// A group moved as one undo step: the links the move breaks are undone first, the tracks moved,
// then the links the group's ends now meet are made.
CommandResult update_track_instances(const AppHandle& app, SharedProject& shared, std::vector<TrackMove> moves,
                                     std::optional<std::vector<PortPair>> unlink,
                                     std::optional<std::vector<PortPair>> link) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    // One step covers the unlinking, the moving and the linking, so one undo takes back all three.
    record_history(app, project, "history.move_track");
    if (moves.empty()) return refused("No track given");
    std::vector<TrackID> ids;
    for (const TrackMove& move : moves) ids.push_back(move.id);
    // All checks, this one and the one on the links, stand before the first change; a refusal
    // after the unlinking would leave the group half done.
    if (auto missing = missing_track(infra, ids)) return refused(not_found_text(*missing));
    // An absent list counts as an empty one. The copy is named because the links are walked twice,
    // once to check them and once to make them.
    const std::vector<PortPair> links = link.value_or(std::vector<PortPair>{});
    for (const auto& [a, b] : links) {
        if (auto missing = missing_track(infra, {a.track, b.track})) return refused(not_found_text(*missing));
    }
    // Only the first port of each pair is used, since unlinking one end ends the connection for
    // both.
    for (const PortPair& pair : unlink.value_or(std::vector<PortPair>{})) disconnect_port(infra, pair.first);
    for (const TrackMove& move : moves) {
        // Not tested for null: missing_track has found every id under this same lock. If an id is
        // given twice, the later move wins.
        TrackInstance* track = infra.tracks.find(move.id);
        track->position = move.position;
        track->rotation = move.rotation;
    }
    for (const auto& [a, b] : links) connect_port_pair(infra, a, b);
    // Once for the whole group, after the last link is made, so the routes are worked out from the
    // final connections and not from a state in between.
    compute_routes(infra);
    // The tracks are announced after all moves and links are in place, so no announcement goes out
    // while the group is half moved.
    for (TrackID id : ids) changed_tracks(infra, id);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult update_track_instance(const AppHandle& app, SharedProject& shared, TrackID id, Point position,
                                    double rotation) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.move_track");
    TrackInstance* track = project.infra.tracks.find(id);
    if (track == nullptr) return refused(std::string(track_not_found));
    // Links stay: the page itself unlinks the ports that the move breaks.
    track->position = position;
    // Both fields are set before changed_tracks runs, so the new position is not announced with
    // the old rotation.
    track->rotation = rotation;
    changed_tracks(project.infra, id);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult connect_ports(const AppHandle& app, SharedProject& shared, PortReference a, PortReference b) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // The step comes before the join, so an undo leads back to the project without it.
    record_history(app, project, "history.connect_tracks");
    connect_port_pair(project.infra, a, b);
    mark_project_changed(app, project);
    return nullptr;
}

// `b` is read for the protocol's sake only: unlinking `a` ends the connection whatever it led to.
CommandResult disconnect_ports(const AppHandle& app, SharedProject& shared, PortReference a, PortReference) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.disconnect_tracks");
    disconnect_port(project.infra, a);
    // Routes may have run through the link just cut, so they are worked out again before the
    // change is marked.
    compute_routes(project.infra);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult disconnect_track(const AppHandle& app, SharedProject& shared, TrackID id) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    record_history(app, project, "history.disconnect_track");
    const TrackInstance* track = infra.tracks.find(id);
    if (track == nullptr) return refused(std::string(track_not_found));
    // A placed track does not list its ports; they come from its catalogue definition. Without
    // that there is nothing to go through, so the command refuses before any port is unlinked.
    const TrackDefinition* definition = find_definition(infra.catalogue, track->definition);
    if (definition == nullptr) return refused("Definition not found");
    // Every port of the piece is unlinked, joined or not. The piece itself stays where it is.
    for (PortID port : definition->ports) disconnect_port(infra, PortReference{id, port});
    // Outside the loop, so a piece with three ports costs one calculation and not three.
    compute_routes(infra);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult update_track_offsets(const AppHandle& app, SharedProject& shared, TrackID id,
                                   std::unordered_map<PortID, double> offsets) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    record_history(app, project, "history.trim_track");
    TrackInstance* track = infra.tracks.find(id);
    if (track == nullptr) return refused(std::string(track_not_found));
    // Must come before the assignment below: it compares the old offsets with the new, and the old
    // ones are gone after that.
    const std::vector<PortID> changed = changed_offset_ports(track->port_offsets, offsets);
    // Replaces the whole map instead of merging: a port the new map does not name loses its
    // offset. The parameter has been moved from and must not be read after this.
    track->port_offsets = std::move(offsets);
    // A trimmed end no longer meets what it was joined to.
    for (PortID port : changed) disconnect_port(infra, PortReference{id, port});
    // Follows the unlinking above, so that no route still runs over an end that was just cut
    // loose.
    compute_routes(infra);
    changed_tracks(infra, id);
    mark_project_changed(app, project);
    return nullptr;
}

// Distances along the network follow the real lengths, so every train's extent is measured
// again and shown.
void refresh_trains(Project& project) {
    // The caller must hold the project lock. The ids come from the same table that is searched
    // below and no train is removed in between, so the lookups are used without a null test.
    const std::vector<std::uint32_t> ids = project.trains.sorted_ids();
    // All extents are measured before the first train is published, so nothing goes out while
    // other trains still have the old lengths.
    for (std::uint32_t id : ids) train_refresh_extent(*project.trains.find(id), project.infra, project.locomotives);
    for (std::uint32_t id : ids) publish_train(*project.trains.find(id), project.locomotives, project.infra);
}

CommandResult set_real_length(const AppHandle& app, SharedProject& shared, std::vector<TrackID> ids,
                              std::optional<double> total) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.set_real_length");
    // An absent total is passed on as it is; its meaning is settled in set_tracks_real_length. A
    // refusal returns before anything is published.
    auto changed = set_tracks_real_length(project.infra, std::move(ids), total);
    if (!changed) return refused(std::move(changed.error()));
    // Publishes the tracks the call reports as changed, which need not be the list the page sent.
    // The trains follow because their extents depend on the new lengths.
    publish_tracks(project.infra, *changed);
    refresh_trains(project);
    mark_project_changed(app, project);
    return nullptr;
}

}  // namespace

void register_track_placement_commands(CommandTable& table) {
    const auto project = [] { return state<SharedProject>("state"); };
    add_command(table, "add_track_instance", Runs::Direct, add_track_instance, app_handle(), project(),
                arg("vendor", track_vendor_from_value), arg("reference", read_string),
                arg("position", point_from_value), arg("rotation", read_f64), optional_arg("altitude", read_f64));
    // The connections are a required argument, so a page with nothing to join sends an empty list.
    // The unlink and link lists of update_track_instances may be left out.
    add_command(table, "place_track_instance", Runs::Direct, place_track_instance, app_handle(), project(),
                arg("vendor", track_vendor_from_value), arg("reference", read_string),
                arg("position", point_from_value), arg("rotation", read_f64), optional_arg("altitude", read_f64),
                arg("connections", list_of(placement_link_from_value)));
    add_command(table, "delete_track_instance", Runs::Direct, delete_track_instance, app_handle(), project(),
                arg("id", read_u32));
    add_command(table, "delete_track_instances", Runs::Direct, delete_track_instances, app_handle(), project(),
                arg("ids", list_of(read_u32)));
    add_command(table, "update_track_instances", Runs::Direct, update_track_instances, app_handle(), project(),
                arg("moves", list_of(track_move_from_value)), optional_arg("unlink", list_of(port_pair_from_value)),
                optional_arg("link", list_of(port_pair_from_value)));
    add_command(table, "update_track_instance", Runs::Direct, update_track_instance, app_handle(), project(),
                arg("id", read_u32), arg("position", point_from_value), arg("rotation", read_f64));
    add_command(table, "connect_ports", Runs::Direct, connect_ports, app_handle(), project(),
                arg("a", port_reference_from_value), arg("b", port_reference_from_value));
    // Both ports are declared although the handler uses only the first, so the page sends the same
    // pair as for connect_ports.
    add_command(table, "disconnect_ports", Runs::Direct, disconnect_ports, app_handle(), project(),
                arg("a", port_reference_from_value), arg("b", port_reference_from_value));
    add_command(table, "disconnect_track", Runs::Direct, disconnect_track, app_handle(), project(),
                arg("id", read_u32));
    add_command(table, "update_track_offsets", Runs::Direct, update_track_offsets, app_handle(), project(),
                arg("id", read_u32), arg("offsets", read_port_value_map));
    // The handler has a shorter name than its command because the function it calls is already
    // named set_tracks_real_length.
    add_command(table, "set_tracks_real_length", Runs::Direct, set_real_length, app_handle(), project(),
                arg("ids", list_of(read_u32)), optional_arg("total", read_f64));
}

}  // namespace velmora
