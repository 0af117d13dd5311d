#include "project/document/track_reader.hpp"

#include <array>

#include "events/baseboard_values.hpp"
#include "project/document/rolling_stock_reader.hpp"

namespace velmora {

namespace {

using nlohmann::json;
using namespace fields;

// The vendor names accepted, in the order the unknown-variant error lists them.
constexpr std::array<std::string_view, 7> vendor_names{"Fleischmann", "Maerklin", "Marklin", "Jouef",
                                                       "Peco",        "Rokuhan",  "Generic"};
constexpr std::array<TrackVendor, 7> vendor_values{TrackVendor::Fleischmann, TrackVendor::Maerklin, TrackVendor::Maerklin,
                                                   TrackVendor::Jouef,       TrackVendor::Peco,     TrackVendor::Rokuhan,
                                                   TrackVendor::Generic};

struct AddressPair {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
};

ReadResult<SensorAddress> address_body(const Members& members, SensorAddress::Kind kind, std::string_view expected) {
    AddressPair pair;
    auto status = read_members(pair, members, RecordShape{expected, true},
                               required(sensor_address_first_name(kind), &AddressPair::first),
                               required(sensor_address_second_name(kind), &AddressPair::second));
    if (!status) return std::unexpected(std::move(status.error()));
    return SensorAddress{kind, pair.first, pair.second};
}

ReadResult<FlexNode> flex_node_from_value(const json& value) {
    return read_record(value, RecordShape{"struct FlexNode"}, FlexNode{},  //
                       required("position", &FlexNode::position, point_from_value),
                       optional("left_handle", &FlexNode::left_handle, point_from_value),
                       optional("right_handle", &FlexNode::right_handle, point_from_value));
}

ReadResult<FlexibleData> flexible_record(const json& value) {
    return read_record(value, RecordShape{"struct FlexibleData"}, FlexibleData{},
                       required("path", &FlexibleData::path, read_flex_node_list),
                       required("length", &FlexibleData::length));
}

}  // namespace

ReadResult<TrackVendor> track_vendor_from_name(std::string_view name) {
    auto index = match_variant(name, vendor_names);
    if (!index) return std::unexpected(std::move(index.error()));
    return vendor_values[*index];
}

ReadResult<TrackVendor> track_vendor_from_value(const json& value) {
    return read_unit_variant(value, track_vendor_from_name);
}

ReadResult<std::vector<FlexNode>> read_flex_node_list(const json& value) {
    return read_sequence(value, flex_node_from_value);
}

ReadResult<std::unordered_map<PortID, double>> read_port_value_map(const json& value) {
    return read_id_map<std::unordered_map<PortID, double>>(value, read_f64);
}

ReadResult<PortReference> port_reference_from_value(const json& value) {
    return read_record(value, RecordShape{"struct PortReference"}, PortReference{},  //
                       required("track", &PortReference::track),                     //
                       required("port", &PortReference::port));
}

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
    static constexpr std::array<ReadResult<SensorAddress> (*)(const Members&), 4> bodies{
        sensor_address_wio_from_content, sensor_address_rbus_from_content, sensor_address_s88_from_content,
        sensor_address_rs_from_content};
    return read_tagged<SensorAddress>(value, TagRule{"internally tagged enum SensorAddress", sensor_address_tags},
                                      bodies);
}

ReadResult<TrackInstance> track_instance_from_value(const json& value) {
    using T = TrackInstance;
    return read_record(value, RecordShape{"struct TrackInstance"}, T{},                 //
                       required("id", &T::id),                                          //
                       required("vendor", &T::vendor, track_vendor_from_value),         //
                       required("reference", &T::reference),                            //
                       defaulted("definition", &T::definition),                         //
                       required("position", &T::position, point_from_value),                  //
                       required("rotation", &T::rotation),                              //
                       required("active_path_id", &T::active_path_id),                  //
                       optional("flexible_data", &T::flexible_data, flexible_record),   //
                       required("port_offsets", &T::port_offsets, read_port_value_map),  //
                       defaulted("port_altitudes", &T::port_altitudes, read_port_value_map),
                       optional_defaulted("real_length", &T::real_length));
}

ReadResult<Connectivity> connectivity_from_value(const json& value) {
    using C = Connectivity;
    return read_record(value, RecordShape{"struct Connectivity"}, C{},      //
                       required("id", &C::id),                              //
                       required("a", &C::a, port_reference_from_value),     //
                       required("b", &C::b, port_reference_from_value));
}

ReadResult<Block> block_from_value(const json& value) {
    using B = Block;
    return read_record(value, RecordShape{"struct Block"}, B{},              //
                       required("id", &B::id),                               //
                       defaulted("name", &B::name),                          //
                       required("from", &B::from, port_reference_from_value),  //
                       required("to", &B::to, port_reference_from_value),    //
                       optional("reserved_by", &B::reserved_by),             //
                       required("occupied", &B::occupied));
}

ReadResult<Sensor> sensor_from_value(const json& value) {
    using S = Sensor;
    return read_record(value, RecordShape{"struct Sensor"}, S{},  //
                       required("id", &S::id),
                       required("address", &S::address, sensor_address_from_value).with_alias("hardware_address"),
                       defaulted("is_inverted", &S::is_inverted),
                       required("from", &S::from, network_position_from_value),
                       required("to", &S::to, network_position_from_value),  //
                       optional("block_id", &S::block_id),                   //
                       required("state", &S::state));
}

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
