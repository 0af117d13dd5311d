/*
 * Reads the infrastructure, its tables and the two mode values from parsed JSON. Records are read
 * by applying a field list from record_fields to a start value, and tables and maps by pairing a
 * shared container reader with the reader of one entry. Faults are passed up as unexpected values,
 * so a caller has to test the result before using it.
 */
#include "project/document/infrastructure_reader.hpp"

#include <array>
#include <memory>

#include "project/document/record_fields.hpp"
#include "project/document/track_reader.hpp"

namespace velmora {

namespace {

using nlohmann::json;

// "Mixed" was the name of the Normal mode in older documents.
constexpr std::array<std::string_view, 3> execution_mode_names{"Mixed", "Normal", "Simulation"};

}  // namespace

ReadResult<EntityManager<TrackInstance>> read_track_table(const json& value) {
    return read_entity_table<TrackInstance>(value, track_instance_from_value);
}
ReadResult<EntityManager<Connectivity>> read_connectivity_table(const json& value) {
    return read_entity_table<Connectivity>(value, connectivity_from_value);
}
ReadResult<EntityManager<Block>> read_block_table(const json& value) {
    return read_entity_table<Block>(value, block_from_value);
}
ReadResult<EntityManager<Sensor>> read_sensor_table(const json& value) {
    return read_entity_table<Sensor>(value, sensor_from_value);
}
ReadResult<EntityManager<Actuator>> read_actuator_table(const json& value) {
    return read_entity_table<Actuator>(value, actuator_from_value);
}
ReadResult<EntityManager<Level>> read_level_table(const json& value) {
    return read_entity_table<Level>(value, level_from_value);
}

ReadResult<ActuatorKind> actuator_kind_from_value(const json& value) {
    return read_unit_enum<ActuatorKind>(value, actuator_kind_names);
}

ReadResult<std::unordered_map<std::string, std::uint32_t>> read_actuator_mapping(const json& value) {
    // Also keeps get_ref below from throwing, since it is reached only with an object.
    if (!value.is_object()) return wrong_type(value, "a map");
    std::unordered_map<std::string, std::uint32_t> mapping;
    mapping.reserve(value.size());
    for (const auto& [name, output] : value.get_ref<const json::object_t&>()) {
        auto number = read_u32(output);
        // One output that read_u32 refuses fails the whole mapping; the entries gathered so far
        // are dropped.
        if (!number) return std::unexpected(std::move(number.error()));
        mapping.insert_or_assign(name, *number);
    }
    return mapping;
}

ReadResult<Actuator> actuator_from_value(const json& value) {
    // The start record comes from actuator_start() and not from Actuator{}, because it supplies
    // the values of the members that may be absent.
    return read_record(value, RecordShape{"struct Actuator"}, record_fields::actuator_start(), record_fields::actuator());
}

ReadResult<std::unordered_map<ActuatorID, Actuator>> read_actuator_entities(const json& value) {
    return read_id_map<std::unordered_map<ActuatorID, Actuator>>(value, actuator_from_value);
}

ReadResult<Level> level_from_value(const json& value) {
    return read_record(value, RecordShape{"struct Level"}, Level{}, record_fields::level());
}

ReadResult<std::unordered_map<LevelID, Level>> read_level_entities(const json& value) {
    return read_id_map<std::unordered_map<LevelID, Level>>(value, level_from_value);
}

ReadResult<std::map<TrackID, double>> read_track_speed_limits(const json& value) {
    // std::map keeps the limits in ascending track id, unlike the unordered maps that hold the
    // actuators and levels.
    return read_id_map<std::map<TrackID, double>>(value, read_f64);
}

ReadResult<std::map<BlockID, double>> read_block_speed_limits(const json& value) {
    return read_id_map<std::map<BlockID, double>>(value, read_f64);
}

ReadResult<SpeedLimits> speed_limits_from_value(const json& value) {
    return read_record(value, RecordShape{"struct SpeedLimits"}, SpeedLimits{}, record_fields::speed_limits());
}

ReadResult<ExecutionMode> execution_mode_from_name(std::string_view name) {
    auto index = match_variant(name, execution_mode_names);
    if (!index) return std::unexpected(std::move(index.error()));
    // Only position 2, "Simulation", is told apart; 0 ("Mixed") and 1 ("Normal") both give Normal.
    // Reordering the name table would change the result without a compile error.
    return *index == 2 ? ExecutionMode::Simulation : ExecutionMode::Normal;
}

ReadResult<ExecutionMode> execution_mode_from_value(const json& value) {
    // Matching goes through the name reader, so a JSON value and a bare name follow the same rule
    // for "Mixed".
    return read_unit_variant(value, execution_mode_from_name);
}

ReadResult<InteractionMode> interaction_mode_from_value(const json& value) {
    return read_unit_enum<InteractionMode>(value, interaction_mode_names);
}

ReadResult<Infrastructure> infrastructure_from_value(const json& value) {
    auto infra = read_record(value, RecordShape{"struct Infrastructure"}, Infrastructure{},
                             record_fields::infrastructure());
    // On failure there is no Infrastructure to dereference, so this test has to stay ahead of the
    // listener assignment.
    if (!infra) return infra;
    infra->listener = std::make_shared<NoopProjectListener>();
    return infra;
}

}  // namespace velmora
