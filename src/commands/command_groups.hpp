#pragma once

// Every command group adds its rows to the table through one function of its own file, named
// register_<group>_commands. The list below calls them all; keep one line per group, in
// alphabetical order.

namespace velmora {

class CommandTable;

void register_command_groups(CommandTable& table);

void register_baseboard_commands(CommandTable& table);
void register_bill_of_materials_commands(CommandTable& table);
void register_block_commands(CommandTable& table);
void register_close_commands(CommandTable& table);
void register_feedback_commands(CommandTable& table);
void register_flex_track_commands(CommandTable& table);
void register_hardware_commands(CommandTable& table);
void register_history_commands(CommandTable& table);
void register_level_commands(CommandTable& table);
void register_locomotive_commands(CommandTable& table);
void register_log_commands(CommandTable& table);
void register_metadata_commands(CommandTable& table);
void register_mode_commands(CommandTable& table);
void register_path_commands(CommandTable& table);
void register_placement_commands(CommandTable& table);
void register_program_settings_commands(CommandTable& table);
void register_project_commands(CommandTable& table);
void register_recovery_commands(CommandTable& table);
void register_scenery_commands(CommandTable& table);
void register_sensor_commands(CommandTable& table);
void register_speed_limit_commands(CommandTable& table);
void register_track_commands(CommandTable& table);
void register_track_placement_commands(CommandTable& table);
void register_train_commands(CommandTable& table);
void register_travel_commands(CommandTable& table);
void register_turnout_commands(CommandTable& table);
void register_voice_commands(CommandTable& table);
void register_window_commands(CommandTable& table);

}  // namespace velmora
