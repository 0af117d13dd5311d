// Camera, floating-locomotive and window commands.
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "project/document/view_writer.hpp"
#include "project/project.hpp"

namespace velmora {
namespace {

CommandResult get_floating_locomotives(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::vector<FloatingLocomotiveState> floating = shared.project.floating_locomotives;
    lock.unlock();
    return written_reply([&](JsonWriter& w) { write_floating_locomotives(w, floating); });
}

CommandResult is_project_dirty(SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    return nlohmann::json(shared.project.dirty);
}

}  // namespace

void register_window_commands(CommandTable& table) {
    add_command(table, "get_floating_locomotives", Runs::Direct, get_floating_locomotives, state<SharedProject>("state"));
    add_command(table, "is_project_dirty", Runs::Direct, is_project_dirty, state<SharedProject>("state"));
}

}  // namespace velmora
