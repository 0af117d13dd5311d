// Track commands: the placed tracks, the built-in catalogue, the connections and the audit of
// the ports that connections and block boundaries name.
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "base/logger.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "events/event_values.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "network/port_repair.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {
namespace {

CommandResult get_all_tracks(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // The tracks are copied while locked, and the longer work of writing them out happens after
    // the unlock.
    auto tracks = sorted_copies(shared.project.infra.tracks);
    lock.unlock();
    return array_reply(tracks, [](JsonWriter& w, const TrackInstance& track) { serialize(w, track); });
}

CommandResult get_tracks(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // Ids only, for a page that fetches the records one by one; get_all_tracks sends the records
    // themselves.
    std::vector<std::uint32_t> ids = shared.project.infra.tracks.sorted_ids();
    lock.unlock();
    return nlohmann::json(ids);
}

CommandResult get_track(SharedProject& shared, TrackID id) {
    std::unique_lock lock(shared.mutex);
    const TrackInstance* found = shared.project.infra.tracks.find(id);
    // An unknown id answers null rather than an error, so the caller can tell a missing track from
    // a failed command.
    if (found == nullptr) return nullptr;
    // The track is copied because another command may change or remove the original as soon as the
    // lock is released.
    const TrackInstance track = *found;
    lock.unlock();
    return written_reply([&](JsonWriter& w) { serialize(w, track); });
}

// The list is handed over once: a second call before the next load answers [].
CommandResult get_skipped_tracks(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // Taking the list and leaving an empty one happen under a single lock, so two calls at once
    // cannot both receive it. This changes the project's memory but makes no undo step and no
    // change mark.
    const std::vector<UnknownTrackReference> skipped = std::exchange(shared.project.infra.unknown_track_references, {});
    lock.unlock();
    return array_reply(skipped, [](JsonWriter& w, const UnknownTrackReference& track) {
        w.begin_object();
        w.key("id");
        w.u64(track.track_id);
        w.key("vendor");
        w.string(vendor_name(track.vendor));
        w.key("reference");
        w.string(track.reference);
        w.end_object();
    });
}

CommandResult get_all_connections(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // A reference into the project, good only until the unlock; the vector below is copied from it
    // before that.
    const PortLinks& links = shared.project.infra.network.port_links;
    // Each connection from both ends, in the link table's own order: the list that
    // "infra.connections" carries after a change.
    std::vector<PortLink> pairs(links.begin(), links.end());
    lock.unlock();
    // Each link becomes an array of two ports. A connection between A and B therefore appears
    // twice, as [A, B] and as [B, A].
    return array_reply(pairs, [](JsonWriter& w, const PortLink& link) {
        w.begin_array();
        write_json(w, link.first);
        write_json(w, link.second);
        w.end_array();
    });
}

CommandResult get_track_definitions(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::vector<DefinitionID> ids;
    ids.reserve(shared.project.infra.catalogue.definitions.size());
    for (const auto& [id, definition] : shared.project.infra.catalogue.definitions) ids.push_back(id);
    lock.unlock();
    // The definitions sit in an unordered map, whose order may differ from one run to the next;
    // sorting gives the page a steady list. The ids are already a copy, so this needs no lock.
    std::ranges::sort(ids);
    return written_reply([&](JsonWriter& w) {
        w.begin_array();
        for (DefinitionID id : ids) w.u64(id);
        w.end_array();
    });
}

// A copy of one catalogue record, taken under the lock, or none.
template <class Record, class Find>
std::optional<Record> catalogue_copy(SharedProject& shared, Find&& find) {
    std::lock_guard lock(shared.mutex);
    // Find returns a pointer into the catalogue, or null when the id is unknown.
    const Record* record = find(shared.project.infra.catalogue);
    // The return value is built before the lock guard is destroyed, so the record is still guarded
    // while it is copied.
    return record ? std::optional<Record>(*record) : std::nullopt;
}

void write_definition(JsonWriter& w, const TrackDefinition& definition) {
    w.begin_object();
    w.key("id");
    w.u64(definition.id);
    w.key("vendor");
    w.string(vendor_name(definition.vendor));
    w.key("reference");
    w.string(definition.reference);
    w.key("label");
    w.string(definition.label);
    w.key("track_type");
    w.string(track_type_name(definition.track_type));
    w.key("ports");
    w.begin_array();
    // Ports and paths go out as bare ids. Their records come from get_port and get_path, or all
    // together from get_track_catalogue.
    for (PortID port : definition.ports) w.u64(port);
    w.end_array();
    w.key("paths");
    w.begin_array();
    for (PathID path : definition.paths) w.u64(path);
    w.end_array();
    w.key("scale");
    // The member name is already written, so a value has to follow: an unset scale or series is
    // sent as null and never left out.
    if (definition.scale) w.string(scale_name(*definition.scale)); else w.null();
    w.key("series");
    if (definition.series) w.string(*definition.series); else w.null();
    w.end_object();
}

void write_port(JsonWriter& w, const TrackPort& port) {
    w.begin_object();
    w.key("id");
    w.u64(port.id);
    w.key("label");
    w.string(port.label);
    w.key("position");
    // The position is written by the shared writer of its type, the rotation as a plain number.
    write_json(w, port.position);
    w.key("rotation");
    w.f64(port.rotation);
    w.end_object();
}

void write_path(JsonWriter& w, const TrackPath& path) {
    // The settings are copied into a vector to be sorted by role, so the same path gives the same
    // text whatever order its container keeps. Roles a and b come out as a, b even if stored the
    // other way round.
    std::vector<std::pair<std::string, std::string>> settings(path.required_settings.begin(), path.required_settings.end());
    std::ranges::sort(settings);
    w.begin_object();
    w.key("id");
    w.u64(path.id);
    w.key("from_port");
    w.u64(path.from_port);
    w.key("to_port");
    w.u64(path.to_port);
    w.key("length");
    w.f64(path.length);
    w.key("required_settings");
    // Always an object, so a path that needs no settings shows {} here.
    w.begin_object();
    for (const auto& [role, state] : settings) {
        w.key(role);
        w.string(state);
    }
    w.end_object();
    w.end_object();
}

CommandResult get_track_definition(SharedProject& shared, std::uint64_t id) {
    // Find_definition is wrapped to bind the id; the template copies what it returns. The result
    // is the command's own, so the reply is written without the lock.
    auto definition = catalogue_copy<TrackDefinition>(shared, [id](const CatalogueTables& c) { return find_definition(c, id); });
    if (!definition) return nullptr;
    return written_reply([&](JsonWriter& w) { write_definition(w, *definition); });
}

CommandResult get_port(SharedProject& shared, std::uint64_t id) {
    auto port = catalogue_copy<TrackPort>(shared, [id](const CatalogueTables& c) { return find_port(c, id); });
    // No such port answers null, as with the other catalogue getters.
    if (!port) return nullptr;
    return written_reply([&](JsonWriter& w) { write_port(w, *port); });
}

CommandResult get_path(SharedProject& shared, std::uint64_t id) {
    auto path = catalogue_copy<TrackPath>(shared, [id](const CatalogueTables& c) { return find_path(c, id); });
    if (!path) return nullptr;
    return written_reply([&](JsonWriter& w) { write_path(w, *path); });
}

// The records of one table in id order, each written as its own getter writes it.
template <class Record, class Write>
void write_sorted(JsonWriter& w, const std::unordered_map<std::uint64_t, Record>& table, Write&& write) {
    // Sorts pointers instead of whole records. The table must stay alive and unchanged until the
    // last record is written; get_track_catalogue passes its own local copy.
    std::vector<const Record*> records;
    records.reserve(table.size());
    for (const auto& [id, record] : table) records.push_back(&record);
    // Orders by the id inside each record, not by the map key: records 30, 4 and 12 are written as
    // 4, 12, 30.
    std::ranges::sort(records, [](const Record* a, const Record* b) { return a->id < b->id; });
    w.begin_array();
    for (const Record* record : records) write(w, *record);
    w.end_array();
}

// The whole catalogue in one reply, so that the page does not ask for each record in turn.
CommandResult get_track_catalogue(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // The three tables are copied together, so the port and path ids in the definitions belong to
    // the same state as the records sent with them.
    const CatalogueTables catalogue = shared.project.infra.catalogue;
    lock.unlock();
    return written_reply([&](JsonWriter& w) {
        w.begin_object();
        w.key("definitions");
        // The same writers serve the single getters, so a field added to one of them appears in
        // both replies.
        write_sorted(w, catalogue.definitions, write_definition);
        w.key("paths");
        write_sorted(w, catalogue.paths, write_path);
        w.key("ports");
        write_sorted(w, catalogue.ports, write_port);
        w.end_object();
    });
}

CommandResult audit_infrastructure(SharedProject& shared) {
    // Held to the end, through the logging and the reply as well, unlike in the getters above that
    // copy and unlock.
    std::lock_guard lock(shared.mutex);
    std::vector<ConnectivityIssue> issues = validate_connectivity(shared.project.infra);
    for (const ConnectivityIssue& issue : issues) {
        // Each issue goes to the log as an error and also into the reply. Without issues nothing
        // is logged here.
        log_error("log.infrastructure.connectivity_issue", log_params_1("message", issue.message), "Infrastructure");
    }
    return written_reply([&](JsonWriter& w) { write_connectivity_issues(w, issues); });
}

// Mends the references to ports the pieces lack; no undo step, but a repaired project is
// changed and says so.
CommandResult apply_infrastructure_fix(const AppHandle& app, SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // The remaps are worked out first and applied in a second step, so an error at this point
    // leaves the references as they were.
    auto remaps = positional_port_remaps(project.infra);
    if (!remaps) return std::unexpected(CommandError(std::move(remaps.error())));
    const std::size_t repaired = apply_port_remaps(project.infra, *remaps);
    // With nothing to mend the answer is 0, and the project is neither rebuilt nor marked changed,
    // so running the command on a sound project does not make it look edited.
    if (repaired == 0) {
        log_info("log.infrastructure.no_issues", {}, "Infrastructure");
        return 0;
    }
    // Must follow the remaps, since the rebuild works from the infrastructure as they leave it,
    // and come before the change is announced.
    rebuild_infrastructure(project.infra);
    log_info("log.infrastructure.repaired", log_params_1("count", decimal_text(repaired)), "Infrastructure");
    mark_project_changed(app, project);
    // The number of repairs is the reply, the same count that was just logged.
    return repaired;
}

}  // namespace

void register_track_commands(CommandTable& table) {
    add_command(table, "get_tracks", Runs::Direct, get_tracks, state<SharedProject>("state"));
    // Placed tracks have 32-bit ids, while the catalogue's definitions, ports and paths are asked
    // for with 64-bit ones, hence the two readers.
    add_command(table, "get_track", Runs::Direct, get_track, state<SharedProject>("state"), arg("id", read_u32));
    add_command(table, "get_all_tracks", Runs::Direct, get_all_tracks, state<SharedProject>("state"));
    add_command(table, "get_skipped_tracks", Runs::Direct, get_skipped_tracks, state<SharedProject>("state"));
    add_command(table, "get_all_connections", Runs::Direct, get_all_connections, state<SharedProject>("state"));
    add_command(table, "get_track_definitions", Runs::Direct, get_track_definitions, state<SharedProject>("state"));
    add_command(table, "get_track_definition", Runs::Direct, get_track_definition, state<SharedProject>("state"),
                arg("id", read_u64));
    add_command(table, "get_port", Runs::Direct, get_port, state<SharedProject>("state"), arg("id", read_u64));
    add_command(table, "get_path", Runs::Direct, get_path, state<SharedProject>("state"), arg("id", read_u64));
    add_command(table, "get_track_catalogue", Runs::Direct, get_track_catalogue, state<SharedProject>("state"));
    add_command(table, "audit_infrastructure", Runs::Direct, audit_infrastructure, state<SharedProject>("state"));
    // The one command of this group that takes the app handle, because it is the one that marks
    // the project changed.
    add_command(table, "apply_infrastructure_fix", Runs::Direct, apply_infrastructure_fix, app_handle(),
                state<SharedProject>("state"));
}

}  // namespace velmora
