#pragma once

// Readers of the project document straight from JSON text, as undo and redo read their
// snapshots: one pass, no value tree. Each reads one value at the tokenizer's position and leaves
// the position behind it (text_rules.hpp). Member lists, name tables and the bodies of tagged
// variants are those of the value readers (record_fields.hpp), so both accept the same names
// and refuse with the same words.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/project.hpp"
#include "platform/json_reader.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// ----- the project and its settings ----------------------------------------------------------

// A whole project from a whole text (whitespace around it allowed). Its infrastructure holds
// the stored members only (empty catalogue and derived tables, a do-nothing listener); its
// run-time part is that of a project just read, with the do-nothing station.
TextResult<Project> project_from_whole_text(std::string_view text);
TextResult<Project> project_from_text(JsonTokenizer& t);
// A whole project document of the current form from its text: the root an array, or an object
// without "world" that gives "trains" whenever it gives "locomotives". The older forms, which
// the loader migrates on a value tree, give none; a text the readers refuse gives its refusal.
TextResult<std::optional<Project>> current_project_from_whole_text(std::string_view text);
TextResult<ProjectMetadata> project_metadata_from_text(JsonTokenizer& t);
TextResult<Infrastructure> infrastructure_from_text(JsonTokenizer& t);
TextResult<std::optional<CameraState>> camera_state_from_text(JsonTokenizer& t);
TextResult<std::array<float, 3>> read_camera_vector_text(JsonTokenizer& t);
TextResult<FloatingLocomotiveState> floating_locomotive_from_text(JsonTokenizer& t);
TextResult<std::vector<FloatingLocomotiveState>> read_floating_locomotives_text(JsonTokenizer& t);
TextResult<HardwareConfig> hardware_config_from_text(JsonTokenizer& t);
TextResult<std::vector<CommandStationConfig>> read_command_stations_text(JsonTokenizer& t);
TextResult<CommandStationConfig> command_station_config_from_text(JsonTokenizer& t);
TextResult<bool> simulation_from_text(JsonTokenizer& t);  // the execution mode as the simulation flag
TextResult<ExecutionMode> execution_mode_from_text(JsonTokenizer& t);
TextResult<InteractionMode> interaction_mode_from_text(JsonTokenizer& t);
TextResult<LengthUnit> length_unit_from_text(JsonTokenizer& t);
TextResult<SpeedUnit> speed_unit_from_text(JsonTokenizer& t);
TextResult<Scale> scale_from_text(JsonTokenizer& t);

// ----- entity tables of the infrastructure ----------------------------------------------------

TextResult<EntityManager<TrackInstance>> read_track_table_text(JsonTokenizer& t);
TextResult<EntityManager<Connectivity>> read_connectivity_table_text(JsonTokenizer& t);
TextResult<EntityManager<Block>> read_block_table_text(JsonTokenizer& t);
TextResult<EntityManager<Sensor>> read_sensor_table_text(JsonTokenizer& t);
TextResult<EntityManager<Actuator>> read_actuator_table_text(JsonTokenizer& t);
TextResult<EntityManager<Level>> read_level_table_text(JsonTokenizer& t);

// ----- tracks and connections -----------------------------------------------------------------

TextResult<TrackInstance> track_instance_from_text(JsonTokenizer& t);
TextResult<TrackVendor> track_vendor_from_text(JsonTokenizer& t);
TextResult<FlexibleData> flexible_data_from_text(JsonTokenizer& t);
TextResult<FlexNode> flex_node_from_text(JsonTokenizer& t);
TextResult<std::vector<FlexNode>> read_flex_nodes_text(JsonTokenizer& t);
TextResult<std::unordered_map<PortID, double>> read_port_value_table_text(JsonTokenizer& t);
TextResult<PortReference> port_reference_from_text(JsonTokenizer& t);
TextResult<Connectivity> connectivity_from_text(JsonTokenizer& t);

// ----- blocks, sensors, actuators, levels, speed limits --------------------------------------

TextResult<Block> block_from_text(JsonTokenizer& t);
TextResult<Sensor> sensor_from_text(JsonTokenizer& t);
TextResult<SensorAddress> sensor_address_from_text(JsonTokenizer& t);
TextResult<Actuator> actuator_from_text(JsonTokenizer& t);
TextResult<ActuatorKind> actuator_kind_from_text(JsonTokenizer& t);
TextResult<std::unordered_map<std::string, std::uint32_t>> read_actuator_mapping_text(JsonTokenizer& t);
TextResult<Level> level_from_text(JsonTokenizer& t);
TextResult<SpeedLimits> speed_limits_from_text(JsonTokenizer& t);
TextResult<std::map<TrackID, double>> read_track_speed_limits_text(JsonTokenizer& t);
TextResult<std::map<BlockID, double>> read_block_speed_limits_text(JsonTokenizer& t);

// ----- locomotives and trains -----------------------------------------------------------------

TextResult<EntityManager<Locomotive>> read_locomotive_table_text(JsonTokenizer& t);
TextResult<Locomotive> locomotive_from_text(JsonTokenizer& t);
TextResult<LocoFunction> loco_function_from_text(JsonTokenizer& t);
TextResult<std::vector<LocoFunction>> read_functions_text(JsonTokenizer& t);
TextResult<FunctionType> function_type_from_text(JsonTokenizer& t);
TextResult<std::unordered_set<std::uint8_t>> read_active_functions_text(JsonTokenizer& t);
TextResult<CalibrationEntry> calibration_entry_from_text(JsonTokenizer& t);
TextResult<std::vector<CalibrationEntry>> read_calibration_table_text(JsonTokenizer& t);
TextResult<VehicleRepresentation> vehicle_representation_from_text(JsonTokenizer& t);

TextResult<EntityManager<Train>> read_train_table_text(JsonTokenizer& t);
TextResult<Train> train_from_text(JsonTokenizer& t);
TextResult<Vehicle> vehicle_from_text(JsonTokenizer& t);
TextResult<std::vector<Vehicle>> read_composition_text(JsonTokenizer& t);
// "Running", "Stopped", "OffNetwork" (or {"Running": null}...), {"Derailed": reason}.
TextResult<TrainStatus> train_status_from_text(JsonTokenizer& t);
TextResult<NetworkPosition> network_position_from_text(JsonTokenizer& t);

// ----- scenery, terrain, baseboard -------------------------------------------------------------

TextResult<Point> point_from_text(JsonTokenizer& t);
TextResult<Scenery> scenery_from_text(JsonTokenizer& t);
TextResult<EntityManager<SceneryObject>> read_scenery_objects_text(JsonTokenizer& t);
TextResult<SceneryObject> scenery_object_from_text(JsonTokenizer& t);
TextResult<SceneryKind> scenery_kind_from_text(JsonTokenizer& t);
TextResult<TrackStructure> track_structure_from_text(JsonTokenizer& t);
TextResult<std::map<TrackID, TrackStructure>> read_track_structures_text(JsonTokenizer& t);
// Null gives no terrain; a grid the later operations could not rely on is refused as the value
// reader refuses it.
TextResult<std::optional<Terrain>> terrain_from_text(JsonTokenizer& t);
TextResult<std::vector<std::int16_t>> read_terrain_heights_text(JsonTokenizer& t);
TextResult<std::vector<bool>> read_terrain_free_mask_text(JsonTokenizer& t);
// Null gives no baseboard.
TextResult<std::optional<Baseboard>> baseboard_from_text(JsonTokenizer& t);
TextResult<BaseboardTemplate> baseboard_template_from_text(JsonTokenizer& t);
TextResult<std::vector<Point>> read_point_list_text(JsonTokenizer& t);
TextResult<std::vector<std::optional<double>>> read_edge_margins_text(JsonTokenizer& t);

}  // namespace velmora
