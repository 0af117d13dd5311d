#include "commands/flex_track_commands.hpp"

#include <cmath>
#include <mutex>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "design/altitudes.hpp"
#include "design/flexible_path.hpp"
#include "project/document/track_reader.hpp"
#include "project/history.hpp"

namespace velmora {

std::expected<void, std::string> edit_flexible_track_body(const AppHandle& app, Project& project, TrackID id,
                                                          std::vector<FlexNode> path, bool commit) {
    // Recorded before the lookup, so that the whole drag undoes to the shape before it.
    if (commit) record_history(app, project, "history.edit_flexible_track");
    TrackInstance* track = project.infra.tracks.find(id);
    if (track == nullptr) return std::unexpected("Track not found");
    const double length = flex_length(path);
    // Finite nodes far enough apart still overflow; the document could not hold the result.
    if (!std::isfinite(length)) return std::unexpected("Flexible track length is not a finite number");
    track->flexible_data = FlexibleData{std::move(path), length};
    changed_tracks(project.infra, id);
    mark_project_changed(app, project);
    if (!commit && app) (void)app.emit("infra-updated", "null");
    return {};
}

namespace {

CommandResult update_flexible_track_path(const AppHandle& app, SharedProject& shared, TrackID id,
                                         std::vector<FlexNode> path, bool commit) {
    std::lock_guard lock(shared.mutex);
    auto edited = edit_flexible_track_body(app, shared.project, id, std::move(path), commit);
    if (!edited) return std::unexpected(CommandError(std::move(edited.error())));
    return nullptr;
}

}  // namespace

void register_flex_track_commands(CommandTable& table) {
    add_command(table, "update_flexible_track_path", Runs::Direct, update_flexible_track_path, app_handle(),
                state<SharedProject>("state"), arg("id", read_u32), arg("path", read_flex_node_list),
                arg("commit", read_bool));
}

}  // namespace velmora
