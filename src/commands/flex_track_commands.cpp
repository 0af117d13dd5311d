#include "commands/flex_track_commands.hpp"

#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/editing_args.hpp"
#include "design/altitudes.hpp"
#include "design/flexible_path.hpp"
#include "design/track_placement.hpp"
#include "network/routes.hpp"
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

using PortPair = std::pair<PortReference, PortReference>;

// A drag of an end may unlink it when it starts and link it where it is dropped: both go with the
// drag's own updates, so that the whole gesture stays one undo step.
CommandResult update_flexible_track_path(const AppHandle& app, SharedProject& shared, TrackID id,
                                         std::vector<FlexNode> path, bool commit,
                                         std::optional<std::vector<PortReference>> unlink,
                                         std::optional<std::vector<PortPair>> link) {
    std::lock_guard lock(shared.mutex);
    Infrastructure& infra = shared.project.infra;
    const std::vector<PortReference> unlinks = unlink.value_or(std::vector<PortReference>{});
    const std::vector<PortPair> links = link.value_or(std::vector<PortPair>{});
    // Checked before anything changes: a half-applied drop would leave a link the drag never made.
    for (const PortReference& port : unlinks) {
        if (port.track != id) return std::unexpected(CommandError("Only the track's own ends can be unlinked"));
    }
    for (const auto& [a, b] : links) {
        if (infra.tracks.find(a.track) == nullptr || infra.tracks.find(b.track) == nullptr) {
            return std::unexpected(CommandError("Track not found"));
        }
    }
    auto edited = edit_flexible_track_body(app, shared.project, id, std::move(path), commit);
    if (!edited) return std::unexpected(CommandError(std::move(edited.error())));
    bool unlinked = false;
    for (const PortReference& port : unlinks) unlinked |= disconnect_port(infra, port);
    if (unlinked) compute_routes(infra);
    for (const auto& [a, b] : links) connect_port_pair(infra, a, b);
    return nullptr;
}

}  // namespace

void register_flex_track_commands(CommandTable& table) {
    add_command(table, "update_flexible_track_path", Runs::Direct, update_flexible_track_path, app_handle(),
                state<SharedProject>("state"), arg("id", read_u32), arg("path", read_flex_node_list),
                arg("commit", read_bool), optional_arg("unlink", list_of(port_reference_from_value)),
                optional_arg("link", list_of(port_pair_from_value)));
}

}  // namespace velmora
