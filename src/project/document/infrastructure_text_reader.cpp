/*
 * Reads the infrastructure straight from JSON text through a tokenizer, without building a JSON
 * tree first. Each reader takes its value from the tokenizer's current position, so the calls must
 * follow the order of the text and a value cannot be read twice. Records use the same shapes and
 * record_fields lists as the readers of parsed JSON, which keeps both routes to one set of members
 * and start values. A fault ends the read and is returned as an unexpected value.
 */
#include <array>
#include <memory>

#include "project/document/project_text_reader.hpp"
#include "project/document/record_fields.hpp"
#include "project/document/text_rules.hpp"

namespace velmora {

TextResult<Infrastructure> infrastructure_from_text(JsonTokenizer& t) {
    auto infra = read_record_text(t, RecordShape{"struct Infrastructure"}, Infrastructure{},
                                  record_fields::infrastructure());
    // The listener may be set only on a result that holds a value; an error is returned untouched.
    if (!infra) return infra;
    // Each infrastructure read gets its own do-nothing listener, as in infrastructure_from_value.
    infra->listener = std::make_shared<NoopProjectListener>();
    return infra;
}

TextResult<EntityManager<TrackInstance>> read_track_table_text(JsonTokenizer& t) {
    // The shared table reader handles "next_id" and "entities" and calls the function given here
    // for one entity. The five tables below differ only in that function and the entity type.
    return read_entity_table_text<TrackInstance>(t, track_instance_from_text);
}
TextResult<EntityManager<Connectivity>> read_connectivity_table_text(JsonTokenizer& t) {
    return read_entity_table_text<Connectivity>(t, connectivity_from_text);
}
TextResult<EntityManager<Block>> read_block_table_text(JsonTokenizer& t) {
    return read_entity_table_text<Block>(t, block_from_text);
}
TextResult<EntityManager<Sensor>> read_sensor_table_text(JsonTokenizer& t) {
    return read_entity_table_text<Sensor>(t, sensor_from_text);
}
TextResult<EntityManager<Actuator>> read_actuator_table_text(JsonTokenizer& t) {
    return read_entity_table_text<Actuator>(t, actuator_from_text);
}
TextResult<EntityManager<Level>> read_level_table_text(JsonTokenizer& t) {
    return read_entity_table_text<Level>(t, level_from_text);
}

// ----- tracks and connections -----------------------------------------------------------------

TextResult<TrackInstance> track_instance_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct TrackInstance"}, TrackInstance{}, record_fields::track_instance());
}

TextResult<TrackVendor> track_vendor_from_text(JsonTokenizer& t) {
    // Only the name matching is passed in; taking the name from the text is left to the shared
    // reader.
    return read_unit_variant_text(t, track_vendor_from_name);
}

TextResult<FlexibleData> flexible_data_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct FlexibleData"}, FlexibleData{}, record_fields::flexible_data());
}

TextResult<FlexNode> flex_node_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct FlexNode"}, FlexNode{}, record_fields::flex_node());
}

TextResult<std::vector<FlexNode>> read_flex_nodes_text(JsonTokenizer& t) { return read_sequence_text(t, flex_node_from_text); }

TextResult<std::unordered_map<PortID, double>> read_port_value_table_text(JsonTokenizer& t) {
    // The container type is named explicitly because the same map reader also fills the ordered
    // maps of the speed limits.
    return read_id_map_text<std::unordered_map<PortID, double>>(t, read_f64_text);
}

TextResult<PortReference> port_reference_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct PortReference"}, PortReference{}, record_fields::port_reference());
}

TextResult<Connectivity> connectivity_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct Connectivity"}, Connectivity{}, record_fields::connectivity());
}

// ----- blocks, sensors, actuators -------------------------------------------------------------

TextResult<Block> block_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct Block"}, Block{}, record_fields::block());
}

TextResult<Sensor> sensor_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct Sensor"}, Sensor{}, record_fields::sensor());
}

TextResult<SensorAddress> sensor_address_from_text(JsonTokenizer& t) {
    // The order must follow sensor_address_tags, because the tag's position selects the body:
    // position 2 runs sensor_address_s88_from_content. These bodies work on collected members and
    // not on the tokenizer, so they can serve both kinds of input.
    static constexpr std::array<ReadResult<SensorAddress> (*)(const Members&), 4> bodies{
        sensor_address_wio_from_content, sensor_address_rbus_from_content, sensor_address_s88_from_content,
        sensor_address_rs_from_content};
    return read_tagged_text(t, TagRule{"internally tagged enum SensorAddress", sensor_address_tags}, bodies);
}

TextResult<Actuator> actuator_from_text(JsonTokenizer& t) {
    // Starts from the same record as actuator_from_value, so members left out of the text get the
    // same values on either route.
    return read_record_text(t, RecordShape{"struct Actuator"}, record_fields::actuator_start(), record_fields::actuator());
}

TextResult<ActuatorKind> actuator_kind_from_text(JsonTokenizer& t) {
    return read_unit_enum_text<ActuatorKind>(t, actuator_kind_names);
}

TextResult<std::unordered_map<std::string, std::uint32_t>> read_actuator_mapping_text(JsonTokenizer& t) {
    // Looks at the kind of the next value before opening it, so that a value of another kind is
    // reported as a type mismatch against "a map".
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::Object) return wrong_kind_text(t, "a map");
    if (auto open = t.begin_object(); !open) return std::unexpected(std::move(open.error()));
    std::unordered_map<std::string, std::uint32_t> mapping;
    for (;;) {
        auto name = t.next_name();
        if (!name) return std::unexpected(std::move(name.error()));
        // An empty optional means that the object has no further member; it is not an error, which
        // the test above has already handled.
        if (!*name) break;
        // The name is copied before the value is read, so the key does not depend on the tokenizer
        // keeping its text while it moves on.
        std::string setting(**name);
        auto output = read_u32_text(t);
        if (!output) return std::unexpected(std::move(output.error()));
        // A repeated name keeps its last output: {"a": 1, "a": 2} gives a single entry "a" with 2.
        mapping.insert_or_assign(std::move(setting), *output);
    }
    // The closing step is needed after the last name as well; without it the tokenizer would not
    // have left this object when the caller reads on.
    if (auto close = t.end_object(); !close) return std::unexpected(std::move(close.error()));
    return mapping;
}

// ----- levels and speed limits ----------------------------------------------------------------

TextResult<Level> level_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct Level"}, Level{}, record_fields::level());
}

TextResult<SpeedLimits> speed_limits_from_text(JsonTokenizer& t) {
    // The three maps start empty in SpeedLimits{}, so a map missing from the text stays empty.
    return read_record_text(t, RecordShape{"struct SpeedLimits"}, SpeedLimits{}, record_fields::speed_limits());
}

TextResult<std::map<TrackID, double>> read_track_speed_limits_text(JsonTokenizer& t) {
    // An ordered map, as in the parsed JSON reader, so that both routes produce the same type for
    // the same field.
    return read_id_map_text<std::map<TrackID, double>>(t, read_f64_text);
}

TextResult<std::map<BlockID, double>> read_block_speed_limits_text(JsonTokenizer& t) {
    return read_id_map_text<std::map<BlockID, double>>(t, read_f64_text);
}

}  // namespace velmora
