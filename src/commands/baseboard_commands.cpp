/*
 * Serves the commands that read and edit the project's baseboard and its terrain. Arguments are
 * turned into typed values first, and then a handler works on the shared project while holding its
 * mutex. The editing handlers share one order: check the input, record history, change the
 * project, mark it changed. Because the checks come before the history entry, a refused edit
 * leaves neither an undo step nor a half-made change. A successful edit replies with null.
 */
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "design/baseboard.hpp"
#include "design/terrain.hpp"
#include "platform/base64.hpp"
#include "project/document/baseboard_reader.hpp"
#include "project/document/baseboard_values.hpp"
#include "project/document/scenery_writer.hpp"
#include "project/document/terrain_values.hpp"
#include "project/history.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// The "baseboard" argument once it is known not to be null.
ReadResult<Baseboard> read_baseboard_argument(const json& value) {
    // The parser yields an optional inside an expected. Just the outer layer is tested here, so
    // the second dereference relies on the value not being null.
    auto baseboard = baseboard_from_value(value);
    if (!baseboard) return std::unexpected(std::move(baseboard.error()));
    return std::move(**baseboard);
}

// One flag per patch cell, any byte other than 0 meaning free.
std::expected<std::vector<std::uint8_t>, std::string> decode_patch_flags(const std::string& text) {
    // Text that is not valid base64 gets the same error as bad heights. The bytes are then reduced
    // to 0 or 1, so 0, 1, 255 becomes 0, 1, 1. The count is not compared with the patch size here.
    auto bytes = base64_decode(text);
    if (!bytes) return std::unexpected(std::string(invalid_heights_error));
    for (auto& byte : *bytes) byte = byte != 0 ? 1 : 0;
    return std::move(*bytes);
}

CommandResult get_baseboard(SharedProject& shared) {
    // The baseboard is copied under the lock and written as JSON after its release, so other
    // commands don't wait for the formatting. A project without one gives null.
    std::optional<Baseboard> baseboard;
    {
        std::lock_guard lock(shared.mutex);
        baseboard = shared.project.baseboard;
    }
    if (!baseboard) return nullptr;
    std::string text;
    JsonWriter w(text);
    write_json(w, *baseboard);
    return CommandValue::from_text(std::move(text));
}

// An absent baseboard means removal. Removing one that isn't there succeeds at once, with no undo
// step and no change mark.
CommandResult set_baseboard(const AppHandle& app, SharedProject& shared, std::optional<Baseboard> baseboard) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    if (!baseboard && !project.baseboard) return nullptr;
    // Noted before the argument is moved into the validation, because the history label still
    // depends on it afterwards.
    const bool removal = !baseboard;
    auto change = validate_baseboard(project, std::move(baseboard));
    if (!change) return std::unexpected(change.error());
    // Called while the project still holds the old baseboard; recording after the next line would
    // capture the new state instead.
    record_history(app, project, removal ? "history.delete_baseboard" : "history.edit_baseboard");
    baseboard_to_json(project, std::move(*change));
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult create_terrain(const AppHandle& app, SharedProject& shared, Point origin, double cell_size,
                             std::uint32_t cols, std::uint32_t rows, std::optional<Baseboard> baseboard) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Built before anything is touched, so bad dimensions are refused with the project as it was.
    auto terrain = terrain_new(cols, rows, origin, cell_size);
    if (!terrain) return std::unexpected(terrain.error());
    // The baseboard argument counts just when the project has none; otherwise it is ignored and
    // the existing one stays. Each branch records history once, so a new baseboard and its terrain
    // share a single undo step.
    if (!project.baseboard) {
        if (!baseboard) return std::unexpected(std::string("terrain.error.no_baseboard"));
        auto change = validate_baseboard(project, std::move(baseboard));
        if (!change) return std::unexpected(change.error());
        record_history(app, project, "history.create_terrain");
        baseboard_to_json(project, std::move(*change));
    } else {
        record_history(app, project, "history.create_terrain");
    }
    // Replaces a terrain that may already be there. terrain_to_json receives just the project, so
    // it has to run after this assignment to see the new terrain.
    project.scenery.terrain = std::move(*terrain);
    terrain_to_json(project);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult apply_terrain_patch(const AppHandle& app, SharedProject& shared, std::uint32_t col, std::uint32_t row,
                                  std::uint32_t cols, std::uint32_t rows, std::string heights_text,
                                  std::optional<std::string> free_text) {
    // Decoding needs nothing from the project, so it is done before the lock is taken, and
    // malformed text is refused early.
    auto heights = decode_terrain_heights(heights_text);
    if (!heights) return std::unexpected(heights.error());
    // Stays empty when the caller sends no flags, which terrain_apply_patch can tell apart from a
    // list of zeros.
    std::optional<std::vector<std::uint8_t>> flags;
    if (free_text) {
        auto decoded = decode_patch_flags(*free_text);
        if (!decoded) return std::unexpected(decoded.error());
        flags = std::move(*decoded);
    }
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    if (!project.scenery.terrain) return std::unexpected(std::string("terrain.error.no_terrain"));
    // Tried on a copy first, so that a refused patch leaves no undo step.
    Terrain patched = *project.scenery.terrain;
    if (auto applied = terrain_apply_patch(patched, col, row, cols, rows, *heights, flags); !applied) {
        return std::unexpected(applied.error());
    }
    record_history(app, project, "history.sculpt_terrain");
    project.scenery.terrain = std::move(patched);
    terrain_to_json(project);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult delete_terrain(const AppHandle& app, SharedProject& shared) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Deleting a terrain that isn't there succeeds without an undo step. The baseboard is kept in
    // either case.
    if (!project.scenery.terrain) return nullptr;
    record_history(app, project, "history.delete_terrain");
    project.scenery.terrain.reset();
    terrain_to_json(project);
    mark_project_changed(app, project);
    return nullptr;
}

}  // namespace

// The argument readers are listed in the order of the handler's parameters, after the app handle
// and the project. The quoted names are what callers send, so "cellSize" must stay even if the
// parameter is renamed.
void register_baseboard_commands(CommandTable& table) {
    const auto project = state<SharedProject>("state");
    add_command(table, "get_baseboard", Runs::Direct, get_baseboard, project);
    add_command(table, "set_baseboard", Runs::Direct, set_baseboard, app_handle(), project,
                optional_arg("baseboard", read_baseboard_argument));
    add_command(table, "create_terrain", Runs::Direct, create_terrain, app_handle(), project,
                arg("origin", point_from_value), arg("cellSize", read_f64), arg("cols", read_u32),
                arg("rows", read_u32), optional_arg("baseboard", read_baseboard_argument));
    add_command(table, "apply_terrain_patch", Runs::Direct, apply_terrain_patch, app_handle(), project,
                arg("col", read_u32), arg("row", read_u32), arg("cols", read_u32), arg("rows", read_u32),
                arg("heights", read_string), optional_arg("free", read_string));
    add_command(table, "delete_terrain", Runs::Direct, delete_terrain, app_handle(), project);
}

}  // namespace velmora
