// Train commands, with the trains' automatic speeds.
#include <map>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "project/project.hpp"
#include "trains/auto_speeds.hpp"
#include "trains/train_extent.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

// Each train's extent is brought up to date first, so that the views read a current one.
CommandResult get_all_trains(SharedProject& shared) {
    std::vector<TrainView> views;
    {
        std::lock_guard lock(shared.mutex);
        Project& project = shared.project;
        for (TrainID id : project.trains.sorted_ids()) {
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
        speeds = compute_auto_speeds(shared.project);
    }
    return written_reply([&](JsonWriter& w) { write_json(w, speeds); });
}

}  // namespace

void register_train_commands(CommandTable& table) {
    add_command(table, "get_all_trains", Runs::Direct, get_all_trains, state<SharedProject>("state"));
    add_command(table, "get_auto_speeds", Runs::Direct, get_auto_speeds, state<SharedProject>("state"));
}

}  // namespace velmora
