/*
 * Turns JSON values into trains, locomotives and the types inside them. Plain records pass a start
 * value and their member list to read_record, while vehicles and representations go through
 * read_tagged, which picks a body reader by the tag. Readers call each other downwards: table,
 * entities, train, composition, vehicle, then a wagon's representation. A failure at any depth
 * comes back as the error of a ReadResult, so callers get either a whole value or an error. No
 * state is kept between calls.
 */
#include "project/document/rolling_stock_reader.hpp"

#include <array>
#include <string_view>

#include "project/document/metadata_reader.hpp"
#include "project/document/record_fields.hpp"

namespace velmora {

namespace {

using nlohmann::json;
using namespace fields;

// A plain holder with a public member, needed because read_members fills a field through a member
// pointer, while a VehicleRepresentation is made by its with_color factory.
struct ColorBody {
    std::string color;
};
// The same kind of holder for the Glb variant's model.
struct ModelBody {
    std::string model;
};

// Both public representation readers end here and differ only in the flag: true for a wagon's
// buffered members, false for a locomotive. With true, {"type": 1, "model": ...} selects Glb; with
// false, the same value is an error.
ReadResult<VehicleRepresentation> read_representation(const json& value, bool accepts_index) {
    // A wagon's buffered members may name the variant by its index; a locomotive's tag is a
    // name, and anything else is an unknown one.
    const TagRule rule{"internally tagged enum VehicleRepresentation", vehicle_representation_tags, "type", accepts_index,
                       !accepts_index};
    // The order must follow vehicle_representation_tags, Default at 0 and Glb at 1, because the
    // tag's position selects the body reader. Swapping the entries would look for a model in a
    // Default and a color in a Glb.
    static constexpr std::array<ReadResult<VehicleRepresentation> (*)(const Members&), 2> bodies{
        vehicle_representation_default_from_content, vehicle_representation_glb_from_content};
    return read_tagged(value, rule, bodies);
}

}  // namespace

// Reads the members left beside the tag. "color" is required, so a Default without one fails and
// gets no stock color.
ReadResult<VehicleRepresentation> vehicle_representation_default_from_content(const Members& members) {
    ColorBody body;
    auto status = read_members(body, members, RecordShape{"struct variant VehicleRepresentation::Default", true},
                               required("color", &ColorBody::color));
    // The error is moved on unchanged, so the caller sees the message made where the member
    // failed.
    if (!status) return std::unexpected(std::move(status.error()));
    return VehicleRepresentation::with_color(std::move(body.color));
}

ReadResult<VehicleRepresentation> vehicle_representation_glb_from_content(const Members& members) {
    ModelBody body;
    auto status = read_members(body, members, RecordShape{"struct variant VehicleRepresentation::Glb", true},
                               required("model", &ModelBody::model));
    if (!status) return std::unexpected(std::move(status.error()));
    return VehicleRepresentation::with_model(std::move(body.model));
}

// ----- trains ---------------------------------------------------------------------------------

ReadResult<NetworkPosition> network_position_from_value(const json& value) {
    return read_record(value, RecordShape{"struct NetworkPosition"}, NetworkPosition{}, record_fields::network_position());
}

// Accepts a bare variant name or a map with one key, then applies one set of checks to both.
// content stays null for the bare name and points at the key's value for the map, which is how the
// later steps tell the two apart.
ReadResult<TrainStatus> train_status_from_value(const json& value) {
    // Both point into value, so they are valid only while this call runs; the result owns its own
    // copy of the reason.
    std::string_view name;
    const json* content = nullptr;
    if (value.is_string()) {
        name = value.get_ref<const std::string&>();
    } else if (value.is_object()) {
        const auto& object = value.get_ref<const json::object_t&>();
        // Must come before begin() is dereferenced: {} has no first entry, and two keys would
        // leave the variant ambiguous.
        if (object.size() != 1) return read_error(invalid_value_error("map", "map with a single key"));
        name = object.begin()->first;
        content = &object.begin()->second;
    } else {
        return wrong_type(value, "string or map");
    }
    auto index = match_variant(name, train_status_names);
    if (!index) return std::unexpected(std::move(index.error()));
    // The cast relies on train_status_names being in the same order as TrainStatus::Kind; a new
    // status has to take the same position in both.
    const auto kind = static_cast<TrainStatus::Kind>(*index);
    if (kind == TrainStatus::Kind::Derailed) {
        // Derailed carries a reason, so the bare text "Derailed" is refused while {"Derailed":
        // "switch"} gives a status with the reason "switch".
        if (content == nullptr) return read_error(invalid_type_error("unit variant", "newtype variant"));
        auto reason = read_string(*content);
        if (!reason) return std::unexpected(std::move(reason.error()));
        return TrainStatus::derailed(std::move(*reason));
    }
    // The other statuses carry nothing: "Running" and {"Running": null} are equal, but {"Running":
    // 3} is a type error.
    if (content != nullptr && !content->is_null()) return wrong_type(*content, "unit");
    return TrainStatus{kind, {}};
}

ReadResult<VehicleRepresentation> vehicle_representation_from_content(const json& value) {
    return read_representation(value, true);
}

ReadResult<VehicleRepresentation> vehicle_representation_from_value(const json& value) {
    return read_representation(value, false);
}

// The vehicle holds just the id of a locomotive, not its data, which lives in the locomotive
// table. Without "reversed" it keeps the start value of LocomotiveVehicle.
ReadResult<Vehicle> locomotive_vehicle_from_content(const Members& members) {
    using L = LocomotiveVehicle;
    return read_variant_body<Vehicle>(members, "struct variant Vehicle::Locomotive", L{},  //
                                      required("id", &L::id),                              //
                                      defaulted("reversed", &L::reversed));
}

ReadResult<Vehicle> wagon_from_content(const Members& members) {
    // The representation must go through the from_content reader here, because a wagon's members
    // arrive buffered; the from_value one would refuse an index as the tag.
    return read_variant_body<Vehicle>(members, "struct Wagon", Wagon{},
                                      required("representation", &Wagon::representation,
                                               vehicle_representation_from_content),
                                      required("length_mm", &Wagon::length_mm),
                                      required("triggers_sensors", &Wagon::triggers_sensors));
}

ReadResult<Vehicle> vehicle_from_value(const json& value) {
    // Same rule as for representations: the order has to match vehicle_tags, locomotive first and
    // wagon second.
    static constexpr std::array<ReadResult<Vehicle> (*)(const Members&), 2> bodies{locomotive_vehicle_from_content,
                                                                                  wagon_from_content};
    return read_tagged<Vehicle>(value, TagRule{"internally tagged enum Vehicle", vehicle_tags}, bodies);
}

ReadResult<std::vector<Vehicle>> read_composition(const json& value) { return read_sequence(value, vehicle_from_value); }

ReadResult<Train> train_from_value(const json& value) {
    // Train{} is the source of every default, so changing the initial values in Train also changes
    // how sparse documents load.
    return read_record(value, RecordShape{"struct Train"}, Train{}, record_fields::train());
}

ReadResult<std::unordered_map<TrainID, Train>> read_train_entities(const json& value) {
    return read_id_map<std::unordered_map<TrainID, Train>>(value, train_from_value);
}

ReadResult<EntityManager<Train>> read_train_table(const json& value) {
    using E = EntityManager<Train>;
    // The two members are listed in place, in the order of the array form. "next_id" is taken from
    // the document and is not computed from the entities.
    return read_record(value, RecordShape{"struct EntityManager"}, E{},  //
                       required("next_id", &E::next_id),                 //
                       required("entities", &E::entities, read_train_entities));
}

// ----- locomotives ----------------------------------------------------------------------------

ReadResult<FunctionType> function_type_from_value(const json& value) {
    return read_unit_enum<FunctionType>(value, function_type_names);
}

ReadResult<LocoFunction> loco_function_from_value(const json& value) {
    return read_record(value, RecordShape{"struct LocoFunction"}, LocoFunction{}, record_fields::loco_function());
}

ReadResult<std::vector<LocoFunction>> read_loco_functions(const json& value) {
    return read_sequence(value, loco_function_from_value);
}

ReadResult<std::unordered_set<std::uint8_t>> read_active_functions(const json& value) {
    // The numbers are first read as a list, so one element that is not a valid u8 fails the whole
    // member; [3, 0, 3] then becomes a set of two.
    auto numbers = read_sequence(value, read_u8);
    if (!numbers) return std::unexpected(std::move(numbers.error()));
    return std::unordered_set<std::uint8_t>(numbers->begin(), numbers->end());
}

ReadResult<CalibrationEntry> calibration_entry_from_value(const json& value) {
    return read_record(value, RecordShape{"struct CalibrationEntry"}, CalibrationEntry{},
                       record_fields::calibration_entry());
}

ReadResult<std::vector<CalibrationEntry>> read_calibration_table(const json& value) {
    return read_sequence(value, calibration_entry_from_value);
}

ReadResult<Locomotive> locomotive_from_value(const json& value) {
    // Locomotive{} supplies the values of the nine members that are not required, such as speed
    // steps and length.
    return read_record(value, RecordShape{"struct Locomotive"}, Locomotive{}, record_fields::locomotive());
}

ReadResult<std::unordered_map<LocomotiveID, Locomotive>> read_locomotive_entities(const json& value) {
    return read_id_map<std::unordered_map<LocomotiveID, Locomotive>>(value, locomotive_from_value);
}

ReadResult<EntityManager<Locomotive>> read_locomotive_table(const json& value) {
    using E = EntityManager<Locomotive>;
    // Mirrors the train table, differing only in the entity type and in the reader for "entities".
    return read_record(value, RecordShape{"struct EntityManager"}, E{},  //
                       required("next_id", &E::next_id),                 //
                       required("entities", &E::entities, read_locomotive_entities));
}

}  // namespace velmora
