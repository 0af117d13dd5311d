// Travel commands: the queue of travel requests, the travels being driven and the history.
#include "commands/travel_commands.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "model/pending_orders.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/travel_writer.hpp"
#include "supervisor/supervisor_state.hpp"
#include "supervisor/travel_operations.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

// Travel requests move from a table of known requests to a queue, and the travels under way and
// finished are kept beside them in the supervisor. Creating a request only registers it; "goto"
// queues it by id in a second step, while resubmitting does both at once. Starting, resuming and
// resubmitting need Auto mode, whereas pausing, cancelling and the emergency stop work in any
// mode. The reading commands copy under the lock and write after releasing it. Changes to the
// queue or the history made here are published to the listener as whole lists, still under the
// lock.
constexpr std::string_view auto_mode_required = "travel.error.auto_mode_required";

CommandResult refused(std::string text) { return std::unexpected(CommandError(std::move(text))); }

// Turns the plain outcome of the shared functions into a reply: null on success, the error text
// otherwise.
CommandResult reply_of(std::expected<void, std::string> outcome) {
    if (!outcome) return refused(std::move(outcome.error()));
    return nullptr;
}

// A side of a block: "Start" or "End"; the caller reads null as either side.
ReadResult<BlockSide> block_side_from_value(const nlohmann::json& value) {
    return read_unit_enum<BlockSide>(value, block_side_names);
}

// Whether the project is in the Auto interaction mode, under a hold of the lock of its own.
bool in_auto_mode(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    return shared.project.interaction_mode == InteractionMode::Auto;
}

// The listener gets a copy of the full queue, so it needs no knowledge of what changed; an emptied
// queue arrives as an empty list. The caller holds the lock.
void publish_queue(const Supervisor& supervisor, ProjectListener& listener) {
    listener.travel_queue_changed({supervisor.queue.begin(), supervisor.queue.end()});
}

// Uses the same function as get_finished_travels, so that the published list and the queried one
// agree.
void publish_history(const Supervisor& supervisor, ProjectListener& listener) {
    listener.finished_travels_changed(supervisor_finished_travels(supervisor));
}

CommandResult get_queued_travels(SharedProject& shared) {
    // A unique_lock is used because it can be released midway: the copy is made under it, and the
    // JSON is written without holding up others.
    std::unique_lock lock(shared.mutex);
    std::vector<TravelRequest> queue(shared.project.supervisor.queue.begin(), shared.project.supervisor.queue.end());
    lock.unlock();
    return array_reply(queue, [](JsonWriter& w, const TravelRequest& request) { write_json(w, request); });
}

CommandResult get_active_travels(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // The whole table is copied, not referenced, since it may change as soon as the lock is
    // released.
    auto active = shared.project.supervisor.active;
    lock.unlock();
    // Keyed by the train ids in decimal, in the table's own order.
    return written_reply([&](JsonWriter& w) {
        w.begin_object();
        for (const auto& [train, travel] : active) {
            w.key(decimal_text(train));
            write_json(w, travel);
        }
        w.end_object();
    });
}

CommandResult get_finished_travels(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::vector<Travel> finished = supervisor_finished_travels(shared.project.supervisor);
    lock.unlock();
    return array_reply(finished, [](JsonWriter& w, const Travel& travel) { write_json(w, travel); });
}

// The travel panel names a train; the voice feature names one of its locomotives. A train id
// that names no train falls back to the locomotive.
CommandResult create_travel_request(SharedProject& shared, std::optional<TrainID> train_id,
                                    std::optional<LocomotiveID> locomotive_id, std::optional<BlockSide> exit_side,
                                    BlockID target_block_id, std::optional<BlockSide> target_side) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    std::optional<TrainID> chosen;
    // A known train id wins and the locomotive id is then ignored. If train 12 is unknown but
    // locomotive 5 runs in train 8, the request goes to train 8. If neither leads to a train, the
    // command is refused.
    if (train_id && project.trains.find(*train_id) != nullptr) {
        chosen = *train_id;
    } else if (locomotive_id) {
        if (const Train* train = train_of_locomotive(project, *locomotive_id)) chosen = train->id;
    }
    if (!chosen) return std::unexpected(CommandError(I18nMessage{"train.error.train_not_found", {}}));
    // The reply is the new request's id, which the caller passes to "goto" to have it queued.
    return supervisor_submit_request(project.supervisor, *chosen, exit_side, target_block_id, target_side);
}

// The function cannot share the command's name, because goto is a C++ keyword.
CommandResult go_to(SharedProject& shared, TravelRequestID id) { return reply_of(start_travel_request(shared, id)); }

CommandResult drop_queued_travel(SharedProject& shared, TravelRequestID id) {
    std::lock_guard lock(shared.mutex);
    drop_queued_travel_by_id(shared.project.supervisor, id, shared.project.infra.notify());
    return nullptr;
}

// Answers null even for a train that does not exist; the body skips it without an error.
CommandResult cancel_travel(SharedProject& shared, TrainID train) {
    std::lock_guard lock(shared.mutex);
    cancel_travel_body(shared.project, train);
    return nullptr;
}

// The train's speed is kept aside for the supervisor, which gives it back once the travel runs
// again. A second pause keeps the speed of the first.
CommandResult pause_travel(SharedProject& shared, TrainID train_id) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    auto travel = project.supervisor.active.find(train_id);
    // A train without an active travel, or one already paused, is left alone and the answer is
    // still null. Without the paused check, a train stopped from 40 would have its kept speed
    // overwritten with the 0 that the first pause set.
    if (travel == project.supervisor.active.end() || travel->second.paused) return nullptr;
    Train* train = project.trains.find(train_id);
    travel->second.paused = true;
    // The speed has to be stored before the target is zeroed below. An older entry for the train
    // is replaced, and 0 is kept if the train itself is not found.
    project.supervisor.paused_speeds.insert_or_assign(train_id, train ? train->target_speed : 0.0);
    project.infra.notify().active_travel_changed(train_id, travel->second);
    if (train) train->target_speed = 0.0;
    // Only the Normal mode sends an order to the layout; in the others the change stays in the
    // model.
    if (project.execution_mode() == ExecutionMode::Normal) queue_pending_order(project, TrainSpeed{train_id, 0.0});
    return nullptr;
}

// Only the flag: the supervisor's next pass sets the speed from what the pause kept.
CommandResult resume_travel(SharedProject& shared, TrainID train_id) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Pausing is possible in any mode, but driving on again needs Auto.
    if (project.interaction_mode != InteractionMode::Auto) return refused(std::string(auto_mode_required));
    auto travel = project.supervisor.active.find(train_id);
    // Nothing to resume counts as success, so a repeated resume changes and publishes nothing.
    if (travel == project.supervisor.active.end() || !travel->second.paused) return nullptr;
    travel->second.paused = false;
    project.infra.notify().active_travel_changed(train_id, travel->second);
    return nullptr;
}

// Publishes even if the queue was already empty. Only the queue is cleared; the table of
// registered requests is left as it is. The caller holds the lock.
void empty_queue(Project& project) {
    project.supervisor.queue.clear();
    publish_queue(project.supervisor, project.infra.notify());
}

CommandResult cancel_all_travels(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // The ids are collected first, so that the loop does not walk the table of active travels
    // while cancelling works on it. The queue is emptied under the same hold of the lock, which
    // lets no queued request start in between.
    for (TrainID id : collect_travelling_train_ids(project.supervisor)) cancel_train_travel(project, id);
    empty_queue(project);
    return nullptr;
}

// Power goes off first, then everything stops in the model. On the real layout every train is
// also sent speed 0, so that no locomotive drives off at its last speed when power returns.
CommandResult emergency_stop(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    project.command_station->set_track_power(false);
    const bool real_layout = project.execution_mode() == ExecutionMode::Normal;
    for (TrainID id : collect_train_ids(project.trains)) {
        Train& train = *project.trains.find(id);
        // Both the current and the target speed are zeroed, so the model stops at once; a pause
        // only lowers the target.
        train.speed = 0.0;
        train.target_speed = 0.0;
        if (real_layout) queue_pending_order(project, TrainSpeed{id, 0.0});
    }
    // The speeds and orders are already dealt with above, so the travels are simply taken from the
    // supervisor and the returned value is dropped. The ids are again collected before the table
    // is altered.
    for (TrainID id : collect_travelling_train_ids(project.supervisor)) {
        (void)supervisor_take_travel(project.supervisor, id, project.infra);
    }
    empty_queue(project);
    return nullptr;
}

CommandResult remove_finished_travel(SharedProject& shared, TravelID id) {
    std::lock_guard lock(shared.mutex);
    Supervisor& supervisor = shared.project.supervisor;
    // An unknown id removes nothing; the history is published all the same and the answer is null.
    std::erase_if(supervisor.finished, [id](const Travel& travel) { return travel.id == id; });
    publish_history(supervisor, shared.project.infra.notify());
    return nullptr;
}

// A fresh request from the finished travel's original one, queued at once.
CommandResult resubmit_travel(SharedProject& shared, TravelID id) {
    // This check takes and releases the lock by itself, so it has to come before the guard below
    // and not under it.
    if (!in_auto_mode(shared)) return refused(std::string(auto_mode_required));
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    Supervisor& supervisor = project.supervisor;
    auto finished = std::ranges::find(supervisor.finished, id, &Travel::id);
    if (finished == supervisor.finished.end()) {
        return refused("Finished travel TravelID(" + decimal_text(id) + ") not found");
    }
    // A finished travel can lack its original request, and then there is nothing to repeat.
    if (!finished->original_request) return refused("No original request found for this travel");
    const TravelRequest& original = *finished->original_request;
    const TravelRequestID fresh = supervisor_submit_request(supervisor, original.locomotive_id, original.exit_side,
                                                            original.target_block_id, original.target_side);
    // Submitting returns only an id, whereas queuing needs the registered request itself, hence
    // the lookup.
    auto registered = supervisor.requests.find(fresh);
    if (registered == supervisor.requests.end()) return refused("Failed to look up newly created travel request");
    supervisor_mark_queued(supervisor, registered->second, project.infra.notify());
    return nullptr;
}

CommandResult clear_travel_history(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    shared.project.supervisor.finished.clear();
    // Published after the clearing, so the listener receives an empty list.
    publish_history(shared.project.supervisor, shared.project.infra.notify());
    return nullptr;
}

}  // namespace

// Takes the lock itself, once for the mode and once for the queuing, so the caller must not hold
// it.
std::expected<void, std::string> start_travel_request(SharedProject& shared, TravelRequestID id) {
    if (!in_auto_mode(shared)) return std::unexpected(std::string(auto_mode_required));
    std::lock_guard lock(shared.mutex);
    return submit_travel_request(shared.project, id);
}

// Queues an already registered request without checking the interaction mode; that is left to the
// caller, who also holds the lock. An unknown id gives an error and leaves the queue unchanged.
std::expected<void, std::string> submit_travel_request(Project& project, TravelRequestID id) {
    auto request = project.supervisor.requests.find(id);
    if (request == project.supervisor.requests.end()) {
        return std::unexpected("Travel request TravelRequestID(" + decimal_text(id) + ") not found");
    }
    supervisor_mark_queued(project.supervisor, request->second, project.infra.notify());
    return {};
}

// Removes every queue entry with this id and leaves the table of registered requests alone. The
// queue is published even if nothing matched. The caller holds the lock.
void drop_queued_travel_by_id(Supervisor& supervisor, TravelRequestID id, ProjectListener& listener) {
    std::erase_if(supervisor.queue, [id](const TravelRequest& request) { return request.id == id; });
    publish_queue(supervisor, listener);
}

// Cancelling is reached only for a train that exists, so an unknown id has no effect. The caller
// holds the lock.
void cancel_travel_body(Project& project, TrainID train) {
    if (project.trains.find(train) != nullptr) cancel_train_travel(project, train);
}

void register_travel_commands(CommandTable& table) {
    // Arguments are listed in the order of the handler's parameters, after the shared project. For
    // a new request only the target block is required at this level; the handler itself refuses
    // one that names no known train or locomotive.
    const auto project = [] { return state<SharedProject>("state"); };
    add_command(table, "create_travel_request", Runs::Direct, create_travel_request, project(),
                optional_arg("trainId", read_u32), optional_arg("locomotiveId", read_u32),
                optional_arg("exitSide", block_side_from_value), arg("targetBlockId", read_u32),
                optional_arg("targetSide", block_side_from_value));
    add_command(table, "goto", Runs::Direct, go_to, project(), arg("id", read_u32));
    add_command(table, "get_queued_travels", Runs::Direct, get_queued_travels, project());
    add_command(table, "get_active_travels", Runs::Direct, get_active_travels, project());
    add_command(table, "get_finished_travels", Runs::Direct, get_finished_travels, project());
    add_command(table, "drop_queued_travel", Runs::Direct, drop_queued_travel, project(), arg("id", read_u32));
    add_command(table, "cancel_travel", Runs::Direct, cancel_travel, project(), arg("trainId", read_u32));
    add_command(table, "pause_travel", Runs::Direct, pause_travel, project(), arg("trainId", read_u32));
    add_command(table, "resume_travel", Runs::Direct, resume_travel, project(), arg("trainId", read_u32));
    add_command(table, "cancel_all_travels", Runs::Direct, cancel_all_travels, project());
    add_command(table, "emergency_stop", Runs::Direct, emergency_stop, project());
    add_command(table, "remove_finished_travel", Runs::Direct, remove_finished_travel, project(), arg("id", read_u32));
    add_command(table, "resubmit_travel", Runs::Direct, resubmit_travel, project(), arg("id", read_u32));
    add_command(table, "clear_travel_history", Runs::Direct, clear_travel_history, project());
}

}  // namespace velmora
