// Travel commands: the queue of travel requests, the travels being driven and the history.
#include <deque>
#include <map>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/travel_writer.hpp"
#include "project/project.hpp"

namespace velmora {
namespace {

CommandResult get_queued_travels(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::vector<TravelRequest> queue(shared.project.supervisor.queue.begin(), shared.project.supervisor.queue.end());
    lock.unlock();
    return array_reply(queue, [](JsonWriter& w, const TravelRequest& request) { write_json(w, request); });
}

CommandResult get_active_travels(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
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
    std::vector<Travel> finished(shared.project.supervisor.finished.begin(), shared.project.supervisor.finished.end());
    lock.unlock();
    return array_reply(finished, [](JsonWriter& w, const Travel& travel) { write_json(w, travel); });
}

}  // namespace

void register_travel_commands(CommandTable& table) {
    add_command(table, "get_active_travels", Runs::Direct, get_active_travels, state<SharedProject>("state"));
    add_command(table, "get_finished_travels", Runs::Direct, get_finished_travels, state<SharedProject>("state"));
    add_command(table, "get_queued_travels", Runs::Direct, get_queued_travels, state<SharedProject>("state"));
}

}  // namespace velmora
