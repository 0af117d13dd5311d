/*
 * Serves the project settings to the page and replaces them as one set. Reading writes the
 * metadata to text under the project lock and builds the reply after releasing it. Updating holds
 * the lock throughout and passes the values to a body that takes no lock itself, so a caller that
 * already holds it can run the same change.
 */
#include "commands/metadata_commands.hpp"

#include <mutex>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "project/document/metadata_reader.hpp"
#include "project/history.hpp"

namespace velmora {

void emit_project_metadata_updated(const AppHandle& app, const ProjectMetadata& metadata) {
    // An empty handle, or metadata that cannot be written, means no event, and the caller is not
    // told.
    if (!app) return;
    std::string text;
    if (!metadata.write_json(text)) return;
    (void)app.emit("project-metadata-updated", std::move(text));
}

std::optional<double> positive_or_none(std::optional<double> value) {
    // The comparison is also false for NaN, which is therefore cleared like 0 or -5, while 80
    // comes back unchanged.
    if (value && *value > 0) return value;
    return std::nullopt;
}

void update_project_metadata_body(const AppHandle& app, Project& project, MetadataUpdate update) {
    // The undo step has to come before the first assignment, while the project still holds the old
    // settings.
    record_history(app, project, "history.update_project_settings");
    ProjectMetadata& metadata = project.metadata;
    metadata.name = std::move(update.name);
    metadata.scale = update.scale;
    metadata.unit = update.unit;
    metadata.speed_unit = update.speed_unit;
    // A speed missing from the update clears the stored one instead of leaving it as it was.
    metadata.auto_speed = positive_or_none(update.auto_speed);
    metadata.diverging_speed = positive_or_none(update.diverging_speed);
    mark_project_changed(app, project);
    emit_project_metadata_updated(app, metadata);
}

namespace {

CommandResult get_project_metadata(SharedProject& shared) {
    std::string text;
    {
        std::lock_guard lock(shared.mutex);
        // The error is moved out to the caller, and whatever was written to the text so far is
        // dropped.
        if (auto written = shared.project.metadata.write_json(text); !written) {
            return std::unexpected(std::move(written.error()));
        }
    }
    return CommandValue::from_text(std::move(text));
}

CommandResult update_project_metadata(const AppHandle& app, SharedProject& shared, std::string name, Scale scale,
                                      LengthUnit unit, SpeedUnit speed_unit, std::optional<double> auto_speed,
                                      std::optional<double> diverging_speed) {
    std::lock_guard lock(shared.mutex);
    update_project_metadata_body(app, shared.project,
                                 {std::move(name), scale, unit, speed_unit, auto_speed, diverging_speed});
    return nullptr;
}

}  // namespace

void register_metadata_commands(CommandTable& table) {
    add_command(table, "get_project_metadata", Runs::Direct, get_project_metadata, state<SharedProject>("state"));
    add_command(table, "update_project_metadata", Runs::Direct, update_project_metadata, app_handle(),
                state<SharedProject>("state"), arg("name", read_string), arg("scale", scale_from_value),
                arg("unit", length_unit_from_value), arg("speedUnit", speed_unit_from_value),
                optional_arg("autoSpeed", read_f64), optional_arg("divergingSpeed", read_f64));
}

}  // namespace velmora
