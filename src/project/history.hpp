#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"
#include "platform/shell.hpp"

namespace velmora {

// The translation keys that name undo steps; each changing command records one of them.
inline constexpr std::array<std::string_view, 43> history_labels{
    "history.add_track",
    "history.move_track",
    "history.delete_track",
    "history.connect_tracks",
    "history.disconnect_tracks",
    "history.disconnect_track",
    "history.trim_track",
    "history.set_real_length",
    "history.edit_flexible_track",
    "history.switch_turnout",
    "history.switch_actuator",
    "history.configure_actuator",
    "history.set_speed_limit",
    "history.add_block",
    "history.update_block_name",
    "history.update_block",
    "history.delete_block",
    "history.add_sensor",
    "history.update_sensor",
    "history.delete_sensor",
    "history.edit_levels",
    "history.set_altitude",
    "history.create_ramp",
    "history.add_scenery",
    "history.edit_scenery",
    "history.move_scenery",
    "history.delete_scenery",
    "history.edit_structures",
    "history.create_terrain",
    "history.sculpt_terrain",
    "history.delete_terrain",
    "history.edit_baseboard",
    "history.delete_baseboard",
    "history.update_project_settings",
    "history.update_hardware",
    "history.add_locomotive",
    "history.update_locomotive",
    "history.delete_locomotive",
    "history.edit_train_composition",
    "history.rename_train",
    "history.set_train_speed",
    "history.assign_locomotive",
    "history.remove_locomotive_from_network",
};

// Records one undo step before a change: the compact text of the whole project under `label`.
// The caller holds the project lock and marks the project dirty after its change; recording
// leaves the dirty flag alone. A step is added only when the project could be written; then
// the oldest step goes beyond the capacity and the redo list is emptied. The Edit menu is
// refreshed either way.
void record_history(const AppHandle& app, Project& project, std::string_view label);

// The label of the last step of a list, none when it is empty.
std::optional<std::string> last_history_label(const std::vector<HistoryEntry>& stack);

// Refreshes the Edit menu from the last labels of both lists.
void refresh_edit_menu_for(const AppHandle& app, const Project& project);

}  // namespace velmora
