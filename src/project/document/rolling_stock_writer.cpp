/*
 * Writes locomotives, trains and their parts as JSON through a streaming JsonWriter, with the
 * members in a fixed order. The write_json overloads that take just a value emit that value, while
 * the functions ending in _field emit a key and its value and so need an object that is already
 * open. The writer is the shared state: a key must be followed by its value before the next key,
 * and an opened object or array must be closed by the function that opened it. Larger records are
 * built by calling the writers of their parts in sequence.
 */
#include "project/document/rolling_stock_writer.hpp"

#include <algorithm>
#include <array>
#include <variant>

#include "project/document/infrastructure_writer.hpp"
#include "project/document/metadata_writer.hpp"

namespace velmora {

void write_json(JsonWriter& w, FunctionType type) { w.string(function_type_name(type)); }

void write_json(JsonWriter& w, const LocoFunction& function) {
    w.begin_object();
    w.key("f_num");
    w.u64(function.f_num);
    w.key("label");
    w.string(function.label);
    w.key("func_type");
    write_json(w, function.func_type);
    // The key is written with or without an icon, unlike a train's cruise speed, so
    // optional_string has to supply a value in both cases.
    w.key("icon");
    w.optional_string(function.icon);
    w.key("show_number");
    w.boolean(function.show_number);
    w.end_object();
}

void write_functions_field(JsonWriter& w, const std::vector<LocoFunction>& functions) {
    w.key("functions");
    w.begin_array();
    for (const LocoFunction& function : functions) write_json(w, function);
    w.end_array();
}

void write_active_functions_field(JsonWriter& w, const std::unordered_set<std::uint8_t>& active) {
    // At most 256 numbers: a flag per number orders them without allocating.
    std::array<bool, 256> on{};
    // The index is a std::uint8_t, so it cannot pass 255 and stays inside the array.
    for (std::uint8_t f : active) on[f] = true;
    w.key("active_functions");
    w.begin_array();
    // Walking the flags from 0 upwards gives ascending output whatever the order of the set: {28,
    // 0, 5} is written as [0, 5, 28].
    for (std::size_t f = 0; f < on.size(); ++f) {
        if (on[f]) w.u64(f);
    }
    w.end_array();
}

void write_json(JsonWriter& w, const CalibrationEntry& entry) {
    w.begin_object();
    w.key("dcc_step");
    w.u64(entry.dcc_step);
    w.key("mm_s");
    w.f64(entry.mm_s);
    w.end_object();
}

void write_calibration_table_field(JsonWriter& w, const std::vector<CalibrationEntry>& table) {
    w.key("calibration_table");
    w.begin_array();
    for (const CalibrationEntry& entry : table) write_json(w, entry);
    w.end_array();
}

void write_json(JsonWriter& w, const VehicleRepresentation& representation) {
    w.begin_object();
    w.key("type");
    w.string(vehicle_representation_tag(representation.kind));
    // One text field serves both kinds, and the kind decides its meaning through the key. A
    // further kind would fall into the else branch and be written as a color.
    if (representation.kind == VehicleRepresentation::Kind::Glb) {
        w.key("model");
    } else {
        w.key("color");
    }
    w.string(representation.text);
    w.end_object();
}

void write_representation_field(JsonWriter& w, const VehicleRepresentation& representation) {
    w.key("representation");
    write_json(w, representation);
}

void write_json(JsonWriter& w, const Locomotive& loco) {
    w.begin_object();
    write_locomotive_members(w, loco);
    w.end_object();
}

// Opens and closes no object itself, so a caller can place further members beside these; the
// write_json above adds just the braces. The order of the calls is the order of the members in the
// output.
void write_locomotive_members(JsonWriter& w, const Locomotive& loco) {
    w.key("id");
    w.u64(loco.id);
    w.key("name");
    w.string(loco.name);
    w.key("address");
    w.u64(loco.address);
    write_functions_field(w, loco.functions);
    write_active_functions_field(w, loco.active_functions);
    w.key("max_speed");
    w.f64(loco.max_speed);
    w.key("scale");
    write_json(w, loco.scale);
    w.key("speed_steps");
    w.u64(loco.speed_steps);
    write_calibration_table_field(w, loco.calibration_table);
    write_representation_field(w, loco.representation);
    w.key("length_mm");
    w.f64(loco.length_mm);
    w.key("decoder_reversed");
    w.boolean(loco.decoder_reversed);
    w.key("grade_sensitivity");
    w.f64(loco.grade_sensitivity);
}

void write_json(JsonWriter& w, const Vehicle& vehicle) {
    w.begin_object();
    w.key("type");
    // The type key is already written at this point, so both branches have to begin with its
    // value. A locomotive in a train is written as its id and direction flag, without the settings
    // that write_locomotive_members emits.
    if (const auto* loco = std::get_if<LocomotiveVehicle>(&vehicle)) {
        w.string(vehicle_tags[0]);
        w.key("id");
        w.u64(loco->id);
        w.key("reversed");
        w.boolean(loco->reversed);
    } else {
        // Assumes that whatever is not a LocomotiveVehicle is a Wagon. With a third alternative in
        // the variant, std::get would throw std::bad_variant_access here, after part of the object
        // has been written.
        const Wagon& wagon = std::get<Wagon>(vehicle);
        w.string(vehicle_tags[1]);
        write_representation_field(w, wagon.representation);
        w.key("length_mm");
        w.f64(wagon.length_mm);
        w.key("triggers_sensors");
        w.boolean(wagon.triggers_sensors);
    }
    w.end_object();
}

void write_composition_field(JsonWriter& w, const std::vector<Vehicle>& composition) {
    w.key("composition");
    w.begin_array();
    for (const Vehicle& vehicle : composition) write_json(w, vehicle);
    w.end_array();
}

constexpr MemberName derailed_member = "Derailed";
// Ties the key constant to the name table at compile time: renaming the status in one place stops
// the build instead of letting the two spellings drift apart.
static_assert(derailed_member.text() == train_status_name(TrainStatus::Kind::Derailed));

void write_json(JsonWriter& w, const TrainStatus& status) {
    // The kinds without a reason become a bare string. Text left in the reason field beside such a
    // kind is not written.
    if (status.kind != TrainStatus::Kind::Derailed) {
        w.string(train_status_name(status.kind));
        return;
    }
    w.begin_object();
    w.key(derailed_member);
    w.string(status.reason);
    w.end_object();
}

void write_train_status_field(JsonWriter& w, const TrainStatus& status) {
    w.key("status");
    write_json(w, status);
}

void write_json(JsonWriter& w, const Train& train) {
    w.begin_object();
    w.key("id");
    w.u64(train.id);
    w.key("name");
    w.string(train.name);
    write_composition_field(w, train.composition);
    w.key("speed");
    w.f64(train.speed);
    w.key("target_speed");
    w.f64(train.target_speed);
    w.key("acceleration");
    w.f64(train.acceleration);
    // This overload takes the key as an argument, so no separate key call comes before it.
    write_json(w, "position", train.position);
    w.key("forward_direction");
    w.boolean(train.forward_direction);
    write_train_status_field(w, train.status);
    w.key("position_lost");
    w.boolean(train.position_lost);
    // Tested before anything is written: a train without its own cruise speed has no member.
    if (train.cruise_speed) {
        // The key belongs inside the test, since a key without a value would leave the object
        // malformed.
        w.key("cruise_speed");
        w.f64(*train.cruise_speed);
    }
    w.end_object();
}

}  // namespace velmora
