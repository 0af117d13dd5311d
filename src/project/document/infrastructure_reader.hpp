#pragma once

// Readers of the member "infra" of a project document (its six entity tables and the speed
// limits, with the actuator and level entities) and of the two mode members of the project.

#include <map>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "model/infrastructure.hpp"
#include "model/view_state.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// "infra": every member optional (an empty table, no speed limits); an array of at most seven.
// The derived tables start empty and a new do-nothing listener is installed, so nothing is
// published while the loader works on the result.
ReadResult<Infrastructure> infrastructure_from_value(const nlohmann::json& value);

// Its entity tables: {"next_id", "entities"} or [next_id, entities], both required.
ReadResult<EntityManager<TrackInstance>> read_track_table(const nlohmann::json& value);
ReadResult<EntityManager<Connectivity>> read_connectivity_table(const nlohmann::json& value);
ReadResult<EntityManager<Block>> read_block_table(const nlohmann::json& value);
ReadResult<EntityManager<Sensor>> read_sensor_table(const nlohmann::json& value);
ReadResult<EntityManager<Actuator>> read_actuator_table(const nlohmann::json& value);
ReadResult<EntityManager<Level>> read_level_table(const nlohmann::json& value);

ReadResult<std::unordered_map<ActuatorID, Actuator>> read_actuator_entities(const nlohmann::json& value);
// Required, in this order: id, track_id, role, kind, label, address, state; address_chosen is
// true, is_inverted false and the mapping empty when absent.
ReadResult<Actuator> actuator_from_value(const nlohmann::json& value);
ReadResult<ActuatorKind> actuator_kind_from_value(const nlohmann::json& value);
// Setting names (any text) to output values.
ReadResult<std::unordered_map<std::string, std::uint32_t>> read_actuator_mapping(const nlohmann::json& value);

ReadResult<std::unordered_map<LevelID, Level>> read_level_entities(const nlohmann::json& value);
ReadResult<Level> level_from_value(const nlohmann::json& value);

// {"tracks", "blocks", "diverging"} or the array of the three; each map empty when absent.
ReadResult<SpeedLimits> speed_limits_from_value(const nlohmann::json& value);
ReadResult<std::map<TrackID, double>> read_track_speed_limits(const nlohmann::json& value);
ReadResult<std::map<BlockID, double>> read_block_speed_limits(const nlohmann::json& value);

// "Normal" or "Simulation"; older documents say "Mixed", read as Normal.
ReadResult<ExecutionMode> execution_mode_from_value(const nlohmann::json& value);
ReadResult<ExecutionMode> execution_mode_from_name(std::string_view name);
ReadResult<InteractionMode> interaction_mode_from_value(const nlohmann::json& value);

}  // namespace velmora
