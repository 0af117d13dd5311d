// Block commands, with the route table and the track-to-block map derived from the blocks.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "design/block_boundaries.hpp"
#include "events/event_values.hpp"
#include "events/speed_limit_values.hpp"
#include "model/project.hpp"
#include "network/blocks.hpp"
#include "network/routes.hpp"
#include "network/sensors.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/document/track_reader.hpp"
#include "project/document/travel_writer.hpp"
#include "project/history.hpp"
#include "supervisor/supervisor_state.hpp"
#include "supervisor/travel_operations.hpp"

namespace velmora {
namespace {

constexpr std::string_view block_not_found = "Block not found";

// Wraps the text as the error side of a CommandResult, so that a handler can refuse in one return.
CommandResult refused(std::string_view text) { return std::unexpected(CommandError(std::string(text))); }

// What depends on the blocks, recomputed after a block changed.
void rebuild_block_tables(Infrastructure& infra) {
    // Has to run after a block is added, removed or given new ends, and before the lock is
    // released, or readers would get tables that describe the earlier blocks. A rename doesn't
    // need it.
    compute_blocks(infra);
    rebuild_track_to_block(infra);
    compute_routes(infra);
}

// The reply of a block lookup: the block, null without one, or the lookup's error.
CommandResult write_block_reply(std::expected<std::optional<Block>, std::string> lookup) {
    // A plain optional converts to a successful lookup, so callers that cannot fail pass theirs
    // directly. An empty one is therefore answered with null and not with an error.
    if (!lookup) return refused(lookup.error());
    if (!*lookup) return nullptr;
    return written_reply([&](JsonWriter& w) { write_json(w, **lookup); });
}

CommandResult get_blocks(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // The ids are copied out in sorted order, and the lock is released before the JSON is built.
    // The other read commands here follow the same pattern.
    std::vector<std::uint32_t> ids = shared.project.infra.blocks.sorted_ids();
    lock.unlock();
    return nlohmann::json(ids);
}

CommandResult get_block(SharedProject& shared, BlockID id) {
    std::unique_lock lock(shared.mutex);
    const Block* found = shared.project.infra.blocks.find(id);
    // The pointer is good just while the lock is held, so the block itself is copied. An unknown
    // id leaves the optional empty and the reply is null.
    std::optional<Block> block = found ? std::optional(*found) : std::nullopt;
    lock.unlock();
    return write_block_reply(std::move(block));
}

CommandResult get_all_blocks(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    auto blocks = sorted_copies(shared.project.infra.blocks);
    lock.unlock();
    return array_reply(blocks, [](JsonWriter& w, const Block& block) { write_json(w, block); });
}

CommandResult get_block_tracks(SharedProject& shared, BlockID id) {
    std::unique_lock lock(shared.mutex);
    auto tracks = block_tracks(shared.project.infra, id);
    lock.unlock();
    // A failed lookup is refused with its own message, whereas get_block answers an unknown id
    // with null.
    if (!tracks) return refused(tracks.error());
    return nlohmann::json(*tracks);
}

CommandResult get_block_at_position(SharedProject& shared, TrackID track) {
    std::unique_lock lock(shared.mutex);
    const Infrastructure& infra = shared.project.infra;
    std::optional<Block> block;
    // The result of find is dereferenced without a test, so this relies on block_of_track naming
    // just blocks that exist. A track outside any block gives null.
    if (auto id = block_of_track(infra, track)) block = *infra.blocks.find(*id);
    lock.unlock();
    return write_block_reply(std::move(block));
}

// {"id", "from", "to", "path"}, the ends as the travel records write them.
void write_route(JsonWriter& w, const Route& route) {
    w.begin_object();
    w.key("id");
    w.u64(route.id);
    write_json(w, "from", route.from);
    write_json(w, "to", route.to);
    w.key("path");
    w.begin_array();
    // Each step becomes a pair of track id and path id, in travel order of the stored path: steps
    // (7, 0) and (9, 1) are written as [[7,0],[9,1]].
    for (const RouteStep& step : route.path) {
        w.begin_array();
        w.u64(step.track_id);
        w.u64(step.path_id);
        w.end_array();
    }
    w.end_array();
    w.end_object();
}

CommandResult get_all_routes(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // The routes are collected into a separate vector, so writing them needs no lock.
    std::vector<Route> routes = collect_routes(shared.project.infra.network.routes);
    lock.unlock();
    return array_reply(routes, write_route);
}

CommandResult get_all_track_to_block(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::unordered_map<TrackID, BlockID> map = shared.project.infra.network.track_to_block;
    lock.unlock();
    // Starting from an explicit object makes an empty map come out as {} and not as null. JSON
    // keys are strings, so track 12 in block 3 becomes "12": 3.
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [track, block] : map) table[decimal_text(track)] = block;
    return table;
}

CommandResult create_block(const AppHandle& app, SharedProject& shared, std::string name, PortReference from,
                           PortReference to) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Recorded before the block is added, while the project is still in the state that undo has to
    // bring back.
    record_history(app, project, "history.add_block");
    Block block;
    block.name = std::move(name);
    block.from = from;
    block.to = to;
    const BlockID id = project.infra.blocks.add(std::move(block));
    // The local block has been moved from, so the stored one is looked up again for the notice. It
    // was added a line earlier under the same lock, which is why the pointer isn't tested.
    project.infra.notify().block_changed(*project.infra.blocks.find(id));
    rebuild_block_tables(project.infra);
    mark_project_changed(app, project);
    // The reply is the new block's id, which the caller needs for later commands on it.
    return id;
}

CommandResult update_block_name(const AppHandle& app, SharedProject& shared, BlockID id, std::string name) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.update_block_name");
    Block* block = project.infra.blocks.find(id);
    if (block == nullptr) return refused(block_not_found);
    block->name = std::move(name);
    // Sent after the name is set, so that listeners receive the new one. The route and track
    // tables are not rebuilt, because neither the ends nor the set of blocks changed.
    project.infra.notify().block_changed(*block);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult update_block_boundaries(const AppHandle& app, SharedProject& shared, BlockID id, PortReference from,
                                      PortReference to) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    record_history(app, project, "history.update_block");
    // The ends must be moved before assign_sensors runs, since the sensors are matched against the
    // boundaries as they then stand.
    if (!move_block_boundaries(infra, id, from, to)) return refused(block_not_found);
    assign_sensors(infra);
    // Every sensor of the block is shown again, moved or not, with its new stretches.
    std::vector<SensorID> sensors;
    // Gathered after the reassignment, so block_id is already the new one. Sorting then publishes
    // them by rising id, whatever order the container yields.
    for (const auto& [sensor, record] : infra.sensors.entities) {
        if (record.block_id == id) sensors.push_back(sensor);
    }
    std::ranges::sort(sensors);
    for (SensorID sensor : sensors) publish_sensor_with_segments(infra, sensor);
    rebuild_block_tables(infra);
    mark_project_changed(app, project);
    return nullptr;
}

// Sensors that name the block keep its id, and travels that reserve it are left alone.
CommandResult delete_block(const AppHandle& app, SharedProject& shared, BlockID id) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    record_history(app, project, "history.delete_block");
    if (infra.blocks.find(id) == nullptr) return refused(block_not_found);
    // After this the block can no longer be looked up, so the notice carries just the id. Removal
    // and rebuild happen under one lock, so no other command sees tables that still name the
    // block.
    infra.blocks.remove(id);
    infra.notify().block_removed(id);
    // erase returns how many entries went, so the limits are published again just when this block
    // had one.
    if (infra.speed_limits.blocks.erase(id) > 0) publish_speed_limits(infra);
    rebuild_block_tables(infra);
    mark_project_changed(app, project);
    return nullptr;
}

// Frees a block that operation left claimed: the claiming train's travel ends with it. An operating
// action, not an edit, so it leaves the undo stack, the dirty flag and the title alone.
CommandResult force_clear_block(SharedProject& shared, BlockID id) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Infrastructure& infra = project.infra;
    const Block* block = infra.blocks.find(id);
    if (block == nullptr) return refused(block_not_found);
    // Copied before the travel is cancelled, because cancelling may itself change the block's
    // reservation.
    const std::optional<std::uint32_t> train = block->reserved_by;
    // A claim can outlast its travel. If the train has no active travel, there is nothing to
    // cancel and just the claim is cleared below.
    if (train && project.supervisor.active.contains(*train)) cancel_train_travel(project, *train);
    // Both marks are cleared by id after the cancelling, whatever state that left them in. A block
    // that was already free goes through the same calls and also gets null.
    set_block_occupied(infra, id, false);
    set_block_reserved_by(infra, id, std::nullopt);
    return nullptr;
}

}  // namespace

// Readers are listed in the order of the handler's parameters. force_clear_block takes no app
// handle, because it records no history and doesn't mark the project changed. The two port ends go
// through the same reader, so swapping "from" and "to" here would compile and silently reverse the
// block.
void register_block_commands(CommandTable& table) {
    const auto project = [] { return state<SharedProject>("state"); };
    add_command(table, "get_blocks", Runs::Direct, get_blocks, project());
    add_command(table, "get_block", Runs::Direct, get_block, project(), arg("id", read_u32));
    add_command(table, "get_all_blocks", Runs::Direct, get_all_blocks, project());
    add_command(table, "get_block_tracks", Runs::Direct, get_block_tracks, project(), arg("id", read_u32));
    add_command(table, "get_block_at_position", Runs::Direct, get_block_at_position, project(),
                arg("trackId", read_u32));
    add_command(table, "get_all_routes", Runs::Direct, get_all_routes, project());
    add_command(table, "get_all_track_to_block", Runs::Direct, get_all_track_to_block, project());
    add_command(table, "create_block", Runs::Direct, create_block, app_handle(), project(), arg("name", read_string),
                arg("from", port_reference_from_value), arg("to", port_reference_from_value));
    add_command(table, "update_block_name", Runs::Direct, update_block_name, app_handle(), project(),
                arg("id", read_u32), arg("name", read_string));
    add_command(table, "update_block_boundaries", Runs::Direct, update_block_boundaries, app_handle(), project(),
                arg("id", read_u32), arg("from", port_reference_from_value), arg("to", port_reference_from_value));
    add_command(table, "delete_block", Runs::Direct, delete_block, app_handle(), project(), arg("id", read_u32));
    add_command(table, "force_clear_block", Runs::Direct, force_clear_block, project(), arg("id", read_u32));
}

}  // namespace velmora
