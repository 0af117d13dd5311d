// Placement commands: a train put on the network through one of its locomotives, and taken off.
#include "commands/placement_commands.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "model/pending_orders.hpp"
#include "network/blocks.hpp"
#include "network/sensors.hpp"
#include "network/train_extent.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/history.hpp"
#include "supervisor/supervisor_state.hpp"
#include "supervisor/travel_operations.hpp"
#include "trains/simulated_detection.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_motion.hpp"
#include "trains/train_publication.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

I18nMessage locomotive_not_found() { return I18nMessage{"locomotive.error.loco_not_found", {}}; }

std::string unnamed(std::uint32_t id) {
    std::string text = "#";
    text += decimal_text(id);
    return text;
}

std::string shown_name(const std::string& name, std::uint32_t id) { return name.empty() ? unnamed(id) : name; }

std::string train_name(const EntityManager<Train>& trains, TrainID id) {
    const Train* train = trains.find(id);
    return train ? shown_name(train->name, id) : unnamed(id);
}

std::map<std::string, std::string> block_params(const Block& block) {
    return {{"block_id", decimal_text(block.id)}, {"block_name", shown_name(block.name, block.id)}};
}

std::map<std::string, std::string> train_params(const EntityManager<Train>& trains, TrainID id) {
    return {{"locomotive_id", decimal_text(id)}, {"locomotive_name", train_name(trains, id)}};
}

I18nMessage block_and_train_refusal(std::string key, const Block& block, const EntityManager<Train>& trains,
                                    TrainID other) {
    auto params = block_params(block);
    params.merge(train_params(trains, other));
    return I18nMessage{std::move(key), std::move(params)};
}

// The blocks of the spans' tracks, each once, in order of first appearance.
std::vector<BlockID> blocks_of_spans(const Infrastructure& infra, const std::vector<TrackSpan>& spans) {
    std::vector<BlockID> blocks;
    for (const TrackSpan& span : spans) {
        const auto block = block_of_track(infra, span.track_id);
        if (block && std::ranges::find(blocks, *block) == blocks.end()) blocks.push_back(*block);
    }
    return blocks;
}

bool contains(const std::vector<TrackID>& tracks, TrackID track) { return std::ranges::find(tracks, track) != tracks.end(); }

// The first other train with a span on a track that belongs to `block`: a track belongs to the
// first block, in block-table order, whose track list holds it.
std::optional<TrainID> occupant_of(BlockID block, TrainID placed, const Infrastructure& infra,
                                   const EntityManager<Train>& trains) {
    std::vector<std::pair<BlockID, std::vector<TrackID>>> track_lists;
    for (BlockID id : infra.blocks.sorted_ids()) {
        if (auto tracks = block_tracks(infra, id)) track_lists.emplace_back(id, std::move(*tracks));
    }
    auto owner = [&](TrackID track) -> std::optional<BlockID> {
        for (const auto& [id, tracks] : track_lists) {
            if (contains(tracks, track)) return id;
        }
        return std::nullopt;
    };
    for (TrainID other : trains.sorted_ids()) {
        if (other == placed) continue;
        for (const TrackSpan& span : extent_or_position(*trains.find(other))) {
            if (owner(span.track_id) == block) return other;
        }
    }
    return std::nullopt;
}

// Two spans of one track overlap when they lie on different paths of it, or when their closed
// ranges share a point.
bool spans_overlap(const TrackSpan& a, const TrackSpan& b) {
    if (a.track_id != b.track_id) return false;
    if (a.path_id != b.path_id) return true;
    return std::max(std::min(a.from, a.to), std::min(b.from, b.to)) <= std::min(std::max(a.from, a.to), std::max(b.from, b.to));
}

std::expected<void, I18nMessage> check_blocks(TrainID placed, const std::vector<TrackSpan>& extent,
                                              const Infrastructure& infra, const EntityManager<Train>& trains) {
    const auto covered_now = blocks_of_spans(infra, extent_or_position(*trains.find(placed)));
    for (BlockID id : blocks_of_spans(infra, extent)) {
        const Block* block = infra.blocks.find(id);
        if (block == nullptr) continue;
        if (block->reserved_by && *block->reserved_by != placed) {
            return std::unexpected(
                block_and_train_refusal("locomotive.error.block_already_reserved", *block, trains, *block->reserved_by));
        }
        if (block->occupied && std::ranges::find(covered_now, id) == covered_now.end()) {
            if (const auto occupant = occupant_of(id, placed, infra, trains)) {
                return std::unexpected(
                    block_and_train_refusal("locomotive.error.block_already_occupied_by", *block, trains, *occupant));
            }
            return std::unexpected(I18nMessage{"locomotive.error.block_already_occupied", block_params(*block)});
        }
    }
    return {};
}

std::expected<void, I18nMessage> check_overlaps(TrainID placed, const std::vector<TrackSpan>& extent,
                                                const EntityManager<Train>& trains) {
    for (TrainID other : trains.sorted_ids()) {
        if (other == placed) continue;
        const auto theirs = extent_or_position(*trains.find(other));
        for (const TrackSpan& mine : extent) {
            if (std::ranges::any_of(theirs, [&](const TrackSpan& span) { return spans_overlap(mine, span); })) {
                return std::unexpected(I18nMessage{"locomotive.error.overlaps_train", train_params(trains, other)});
            }
        }
    }
    return {};
}

// The length a placed train stands on: what it covers, or its whole length when it covers less
// (coming from off the network it covers nothing yet).
double placement_length(const Train& train) { return std::max(covered_length(train.extent), train.cached_length); }

// The tracks still ahead of every other train's travel, each with that train: a train placed
// there would stand in the way of a travel already under way.
std::expected<void, I18nMessage> check_travel_routes(TrainID placed, const std::vector<TrackSpan>& extent,
                                                     const Project& project) {
    for (TrainID other : collect_travelling_train_ids(project.supervisor)) {
        if (other == placed) continue;
        const Travel& travel = project.supervisor.active.at(other);
        const auto ahead = travel_remaining_paths(travel, project.infra);
        if (std::ranges::any_of(extent, [&](const TrackSpan& span) { return ahead.contains(span.track_id); })) {
            return std::unexpected(I18nMessage{"locomotive.error.on_travel_route", train_params(project.trains, other)});
        }
    }
    return {};
}

void refresh_all_extents(Project& project) {
    for (TrainID id : project.trains.sorted_ids()) {
        train_refresh_extent(*project.trains.find(id), project.infra, project.locomotives);
    }
}

// Everything `assign_locomotive_at` decides before it changes anything, under the caller's lock.
std::expected<TrainFront, I18nMessage> checked_front(Project& project, LocomotiveID locomotive,
                                                       const NetworkPosition& position, bool forward) {
    const bool check = project.interaction_mode == InteractionMode::Auto;
    refresh_all_extents(project);
    const auto placement = train_front_for_locomotive(project, locomotive, position, forward);
    if (!placement) return std::unexpected(locomotive_not_found());
    auto valid = validate_locomotive_placement(placement->train_id, placement->position, placement->forward_direction,
                                               project.infra, project.trains, check);
    if (!valid) return std::unexpected(std::move(valid.error()));
    if (check) {
        const Train& train = *project.trains.find(placement->train_id);
        const auto extent = trace_train_extent(project.infra, placement->position, placement->forward_direction,
                                               placement_length(train));
        if (auto clear = check_travel_routes(train.id, extent, project); !clear) return std::unexpected(clear.error());
    }
    return *placement;
}

// A travelling train put somewhere else no longer stands where its travel was planned: the travel
// ends before the train moves. In Auto, and whenever a travel ended, the placed train stands, so
// that it drives off from its new place into nothing the placement check did not see.
void stop_for_placement(Project& project, Train& train) {
    const bool travelled = project.supervisor.active.contains(train.id);
    if (travelled) cancel_train_travel(project, train.id);
    if (!travelled && project.interaction_mode != InteractionMode::Auto) return;
    if (train.speed == 0.0 && train.target_speed == 0.0) return;
    if (!travelled && project.execution_mode() != ExecutionMode::Simulation) {
        queue_pending_order(project, TrainSpeed{train.id, 0.0});
    }
    train.speed = 0.0;
    train.target_speed = 0.0;
}

// Moves the train and its claims: the blocks it reserved before are freed (those that a train
// still covers stay occupied), those under its new extent reserved and the one under its front
// occupied.
std::expected<std::optional<Block>, I18nMessage> place_train(Project& project, Train& train,
                                                             const TrainFront& front) {
    Infrastructure& infra = project.infra;
    stop_for_placement(project, train);
    auto extent = trace_train_extent(infra, front.position, front.forward_direction, placement_length(train));
    train.position = front.position;
    train.forward_direction = front.forward_direction;
    train.recent_sensors.clear();
    train.position_lost = false;
    train_set_status(train, infra, TrainStatus::stopped());
    train.extent = std::move(extent);

    release_train_blocks(infra, train.id, blocks_covered_by_trains(infra, project.trains));
    for (BlockID block : blocks_of_spans(infra, train.extent)) {
        set_block_reserved_by(infra, block, train.id);
        set_block_occupied(infra, block, true);
    }

    const auto front_block = block_of_track(infra, front.position.track_id);
    project.supervisor.current_blocks.insert_or_assign(train.id, front_block);
    if (!front_block) return std::nullopt;
    set_block_occupied(infra, *front_block, true);
    const Block* block = infra.blocks.find(*front_block);
    if (block == nullptr) return std::unexpected(I18nMessage{"locomotive.error.block_not_found", {}});
    return *block;
}

CommandResult block_reply(const std::expected<std::optional<Block>, I18nMessage>& placed) {
    if (!placed) return std::unexpected(CommandError(placed.error()));
    if (!*placed) return nullptr;
    return written_reply([&](JsonWriter& w) { write_json(w, **placed); });
}

// The lock is held three times: for the check and the undo step, inside the placement, and for
// the dirty flag. The placement checks again, since the project may change in between.
CommandResult assign_locomotive(const AppHandle& app, SharedProject& shared, LocomotiveID locomotive,
                                NetworkPosition position, bool forward) {
    {
        std::lock_guard lock(shared.mutex);
        auto checked = checked_front(shared.project, locomotive, position, forward);
        if (!checked) return std::unexpected(CommandError(std::move(checked.error())));
        record_history(app, shared.project, "history.assign_locomotive");
    }
    auto placed = assign_locomotive_at(shared, locomotive, position, forward);
    if (placed) {
        std::lock_guard lock(shared.mutex);
        mark_project_changed(app, shared.project);
    }
    return block_reply(placed);
}

// The train stays in the project, off the network, with its position kept for the next placing.
CommandResult remove_locomotive_from_network(const AppHandle& app, SharedProject& shared, LocomotiveID locomotive) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.remove_locomotive_from_network");
    const Train* holder = train_of_locomotive(project, locomotive);
    if (holder == nullptr) return std::unexpected(CommandError(std::string("Locomotive not found")));
    const TrainID id = holder->id;
    supervisor_forget_locomotive(project.supervisor, id, project.infra);
    if (project.execution_mode() == ExecutionMode::Normal) queue_pending_order(project, TrainSpeed{id, 0.0});
    Train& train = *project.trains.find(id);
    train.speed = 0.0;
    train.target_speed = 0.0;
    train.status = TrainStatus::off_network();
    mark_project_changed(app, project);
    return nullptr;
}

}  // namespace

std::expected<void, I18nMessage> validate_locomotive_placement(TrainID train, const NetworkPosition& front,
                                                               bool forward_direction, const Infrastructure& infra,
                                                               const EntityManager<Train>& trains, bool check) {
    const Train* placed = trains.find(train);
    if (placed == nullptr) return std::unexpected(locomotive_not_found());
    if (!check) return {};
    // The whole body is checked, also for a train coming from off the network.
    const auto extent = trace_train_extent(infra, front, forward_direction, placement_length(*placed));
    if (auto blocks = check_blocks(train, extent, infra, trains); !blocks) return blocks;
    return check_overlaps(train, extent, trains);
}

std::expected<std::optional<Block>, I18nMessage> assign_locomotive_at(SharedProject& shared, LocomotiveID locomotive,
                                                                      const NetworkPosition& position, bool forward) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    auto checked = checked_front(project, locomotive, position, forward);
    if (!checked) return std::unexpected(std::move(checked.error()));
    Train* train = project.trains.find(checked->train_id);
    if (train == nullptr) return std::unexpected(locomotive_not_found());
    auto placed = place_train(project, *train, *checked);
    if (!placed) return placed;
    publish_train_of_locomotive(project, locomotive);
    refresh_simulated_detection(project);
    return placed;
}

void register_placement_commands(CommandTable& table) {
    const auto project = [] { return state<SharedProject>("state"); };
    add_command(table, "assign_locomotive", Runs::Direct, assign_locomotive, app_handle(), project(),
                arg("locoId", read_u32), arg("pos", network_position_from_value), arg("forward", read_bool));
    add_command(table, "remove_locomotive_from_network", Runs::Direct, remove_locomotive_from_network, app_handle(),
                project(), arg("id", read_u32));
}

}  // namespace velmora
