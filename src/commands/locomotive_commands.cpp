// Locomotive commands.
#include <optional>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "project/project.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

// A locomotive that no train holds has no view and is left out.
CommandResult get_all_locomotives(SharedProject& shared) {
    std::vector<LocomotiveView> views;
    {
        std::lock_guard lock(shared.mutex);
        const Project& project = shared.project;
        for (LocomotiveID id : project.locomotives.sorted_ids()) {
            if (auto view = locomotive_state_view(project, id)) views.push_back(std::move(*view));
        }
    }
    return array_reply(views, [](JsonWriter& w, const LocomotiveView& view) { write_json(w, view); });
}

}  // namespace

void register_locomotive_commands(CommandTable& table) {
    add_command(table, "get_all_locomotives", Runs::Direct, get_all_locomotives, state<SharedProject>("state"));
}

}  // namespace velmora
