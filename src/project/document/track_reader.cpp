/*
 * Turns parsed JSON values into the records of the placed track network. Readers of whole records
 * pair a value-initialised struct with a field list from record_fields and leave the member
 * handling to read_record; the table, list and map readers pass an element reader to a shared
 * helper. Vendors and sensor addresses take their own route, since one is chosen by name and the
 * other by a tag that decides which two members to read. Failures travel back as the error side of
 * ReadResult, and no state is kept between calls.
 */
#include "project/document/track_reader.hpp"

#include <array>

#include "project/document/baseboard_values.hpp"
#include "project/document/record_fields.hpp"
#include "project/document/rolling_stock_reader.hpp"

namespace velmora {

namespace {

using nlohmann::json;
using namespace fields;

// The vendor names accepted, in the order the unknown-variant error lists them.
constexpr std::array<std::string_view, 7> vendor_names{"Fleischmann", "Maerklin", "Marklin", "Jouef",
                                                       "Peco",        "Rokuhan",  "Generic"};
// Parallel to vendor_names: the index of a matched name selects the value here, so both arrays
// must change together. Two spellings share a value: "Marklin" matches at index 2, and
// vendor_values[2] is Maerklin, the same as index 1.
constexpr std::array<TrackVendor, 7> vendor_values{TrackVendor::Fleischmann, TrackVendor::Maerklin, TrackVendor::Maerklin,
                                                   TrackVendor::Jouef,       TrackVendor::Peco,     TrackVendor::Rokuhan,
                                                   TrackVendor::Generic};

// Landing place for the two numbers of an address, so that read_members can fill them through
// member pointers before the kind is attached. Each number is held in 8 bits.
struct AddressPair {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
};

// Common body of the four sensor address variants. The kind selects the names of the two required
// members, and `expected` is the text that describes the shape. A SensorAddress is built only
// after both members were read, so a half-filled pair never leaves this function.
ReadResult<SensorAddress> address_body(const Members& members, SensorAddress::Kind kind, std::string_view expected) {
    AddressPair pair;
    auto status = read_members(pair, members, RecordShape{expected, true},
                               required(sensor_address_first_name(kind), &AddressPair::first),
                               required(sensor_address_second_name(kind), &AddressPair::second));
    // The status and the return value are different result types, so the error is moved into a new
    // std::unexpected.
    if (!status) return std::unexpected(std::move(status.error()));
    return SensorAddress{kind, pair.first, pair.second};
}

}  // namespace

// Also serves as the callback of track_vendor_from_value, so a bare name and a JSON value go
// through the same matching and give the same errors.
ReadResult<TrackVendor> track_vendor_from_name(std::string_view name) {
    auto index = match_variant(name, vendor_names);
    if (!index) return std::unexpected(std::move(index.error()));
    // match_variant succeeded on vendor_names, so the index is below 7 and fits vendor_values too.
    return vendor_values[*index];
}

ReadResult<TrackVendor> track_vendor_from_value(const json& value) {
    return read_unit_variant(value, track_vendor_from_name);
}

ReadResult<FlexNode> flex_node_from_value(const json& value) {
    return read_record(value, RecordShape{"struct FlexNode"}, FlexNode{}, record_fields::flex_node());
}

ReadResult<FlexibleData> flexible_data_from_value(const json& value) {
    return read_record(value, RecordShape{"struct FlexibleData"}, FlexibleData{}, record_fields::flexible_data());
}

// Each element goes through flex_node_from_value, so a node in a list obeys the same rules as a
// single one.
ReadResult<std::vector<FlexNode>> read_flex_node_list(const json& value) {
    return read_sequence(value, flex_node_from_value);
}

ReadResult<std::unordered_map<PortID, double>> read_port_value_map(const json& value) {
    return read_id_map<std::unordered_map<PortID, double>>(value, read_f64);
}

ReadResult<PortReference> port_reference_from_value(const json& value) {
    return read_record(value, RecordShape{"struct PortReference"}, PortReference{}, record_fields::port_reference());
}

// This and the next three functions fix the kind and the shape text for address_body. They share
// one signature so that their addresses fit the table in sensor_address_from_value.
ReadResult<SensorAddress> sensor_address_wio_from_content(const Members& members) {
    return address_body(members, SensorAddress::Kind::Wio, "struct variant SensorAddress::Wio");
}
ReadResult<SensorAddress> sensor_address_rbus_from_content(const Members& members) {
    return address_body(members, SensorAddress::Kind::RBus, "struct variant SensorAddress::RBus");
}
ReadResult<SensorAddress> sensor_address_s88_from_content(const Members& members) {
    return address_body(members, SensorAddress::Kind::S88, "struct variant SensorAddress::S88");
}
ReadResult<SensorAddress> sensor_address_rs_from_content(const Members& members) {
    return address_body(members, SensorAddress::Kind::Rs, "struct variant SensorAddress::Rs");
}

ReadResult<SensorAddress> sensor_address_from_value(const json& value) {
    // Tags and body readers reach read_tagged as two separate lists, so the order here has to
    // follow that of sensor_address_tags. A new kind needs an entry in both, and a swapped pair
    // would still compile because the signatures are equal.
    static constexpr std::array<ReadResult<SensorAddress> (*)(const Members&), 4> bodies{
        sensor_address_wio_from_content, sensor_address_rbus_from_content, sensor_address_s88_from_content,
        sensor_address_rs_from_content};
    return read_tagged<SensorAddress>(value, TagRule{"internally tagged enum SensorAddress", sensor_address_tags},
                                      bodies);
}

ReadResult<TrackInstance> track_instance_from_value(const json& value) {
    return read_record(value, RecordShape{"struct TrackInstance"}, TrackInstance{}, record_fields::track_instance());
}

ReadResult<Connectivity> connectivity_from_value(const json& value) {
    return read_record(value, RecordShape{"struct Connectivity"}, Connectivity{}, record_fields::connectivity());
}

ReadResult<Block> block_from_value(const json& value) {
    return read_record(value, RecordShape{"struct Block"}, Block{}, record_fields::block());
}

ReadResult<Sensor> sensor_from_value(const json& value) {
    return read_record(value, RecordShape{"struct Sensor"}, Sensor{}, record_fields::sensor());
}

// The element reader receives only the record's value, not its key, so it cannot compare the two
// ids. The three table readers below work the same way.
ReadResult<std::unordered_map<TrackID, TrackInstance>> read_track_entities(const json& value) {
    return read_id_map<std::unordered_map<TrackID, TrackInstance>>(value, track_instance_from_value);
}
ReadResult<std::unordered_map<ConnectionID, Connectivity>> read_connectivity_entities(const json& value) {
    return read_id_map<std::unordered_map<ConnectionID, Connectivity>>(value, connectivity_from_value);
}
ReadResult<std::unordered_map<BlockID, Block>> read_block_entities(const json& value) {
    return read_id_map<std::unordered_map<BlockID, Block>>(value, block_from_value);
}
ReadResult<std::unordered_map<SensorID, Sensor>> read_sensor_entities(const json& value) {
    return read_id_map<std::unordered_map<SensorID, Sensor>>(value, sensor_from_value);
}

}  // namespace velmora
