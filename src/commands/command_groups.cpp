#include "commands/command_groups.hpp"

#include "commands/dispatcher.hpp"

namespace velmora {

void register_command_groups(CommandTable& table) {
    register_baseboard_commands(table);
    register_bill_of_materials_commands(table);
    register_block_commands(table);
    register_close_commands(table);
    register_feedback_commands(table);
    register_flex_track_commands(table);
    register_hardware_commands(table);
    register_history_commands(table);
    register_level_commands(table);
    register_locomotive_commands(table);
    register_log_commands(table);
    register_metadata_commands(table);
    register_mode_commands(table);
    register_path_commands(table);
    register_placement_commands(table);
    register_program_settings_commands(table);
    register_project_commands(table);
    register_recovery_commands(table);
    register_scenery_commands(table);
    register_sensor_commands(table);
    register_speed_limit_commands(table);
    register_track_commands(table);
    register_track_placement_commands(table);
    register_train_commands(table);
    register_travel_commands(table);
    register_turnout_commands(table);
    register_voice_commands(table);
    register_window_commands(table);
}

}  // namespace velmora
