/*
 * Parses locomotives, trains and the values inside them from a JSON token stream. Most functions
 * bind a shared reading rule to an element reader, a name table or a field list, and hold no
 * parsing steps of their own. The tokenizer is the state they share: a call consumes its value
 * from it, so calls have to follow the order of the text. A failure comes back as the error of the
 * TextResult, and a caller has to pass it on instead of reading further. Train status is the
 * exception that is parsed step by step, because one of its kinds carries text.
 */
#include <array>

#include "project/document/project_text_reader.hpp"
#include "project/document/record_fields.hpp"
#include "project/document/text_rules.hpp"

namespace velmora {

// ----- locomotives ----------------------------------------------------------------------------

TextResult<EntityManager<Locomotive>> read_locomotive_table_text(JsonTokenizer& t) {
    return read_entity_table_text<Locomotive>(t, locomotive_from_text);
}

TextResult<Locomotive> locomotive_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct Locomotive"}, Locomotive{}, record_fields::locomotive());
}

TextResult<LocoFunction> loco_function_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct LocoFunction"}, LocoFunction{}, record_fields::loco_function());
}

TextResult<std::vector<LocoFunction>> read_functions_text(JsonTokenizer& t) {
    return read_sequence_text(t, loco_function_from_text);
}

TextResult<FunctionType> function_type_from_text(JsonTokenizer& t) {
    return read_unit_enum_text<FunctionType>(t, function_type_names);
}

TextResult<std::unordered_set<std::uint8_t>> read_active_functions_text(JsonTokenizer& t) {
    std::unordered_set<std::uint8_t> active;
    // Numbers are inserted as they are read, so repeats collapse: [3, 1, 3] gives the set {1, 3}.
    // If a later element fails, the partly filled set is dropped and the error is returned.
    auto status = read_elements_text(t, read_u8_text, [&](std::uint8_t number) { active.insert(number); });
    if (!status) return std::unexpected(std::move(status.error()));
    return active;
}

TextResult<CalibrationEntry> calibration_entry_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct CalibrationEntry"}, CalibrationEntry{},
                            record_fields::calibration_entry());
}

TextResult<std::vector<CalibrationEntry>> read_calibration_table_text(JsonTokenizer& t) {
    return read_sequence_text(t, calibration_entry_from_text);
}

TextResult<VehicleRepresentation> vehicle_representation_from_text(JsonTokenizer& t) {
    // The order has to follow vehicle_representation_tags, since a tag and its body are paired by
    // position. The bodies take collected members and not the tokenizer.
    static constexpr std::array<ReadResult<VehicleRepresentation> (*)(const Members&), 2> bodies{
        vehicle_representation_default_from_content, vehicle_representation_glb_from_content};
    return read_tagged_text(t, TagRule{"internally tagged enum VehicleRepresentation", vehicle_representation_tags},
                            bodies);
}

TextResult<Scale> scale_from_text(JsonTokenizer& t) { return read_unit_enum_text<Scale>(t, scale_names); }

// ----- trains ---------------------------------------------------------------------------------

TextResult<EntityManager<Train>> read_train_table_text(JsonTokenizer& t) {
    return read_entity_table_text<Train>(t, train_from_text);
}

TextResult<Train> train_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct Train"}, Train{}, record_fields::train());
}

TextResult<Vehicle> vehicle_from_text(JsonTokenizer& t) {
    // Locomotive first, wagon second, the same order in which the writer uses vehicle_tags[0] and
    // vehicle_tags[1]. Swapping the entries would read wagons as locomotives.
    static constexpr std::array<ReadResult<Vehicle> (*)(const Members&), 2> bodies{locomotive_vehicle_from_content,
                                                                                  wagon_from_content};
    return read_tagged_text(t, TagRule{"internally tagged enum Vehicle", vehicle_tags}, bodies);
}

TextResult<std::vector<Vehicle>> read_composition_text(JsonTokenizer& t) { return read_sequence_text(t, vehicle_from_text); }

TextResult<TrainStatus> train_status_from_text(JsonTokenizer& t) {
    auto name = read_variant_name_text(t);
    if (!name) return std::unexpected(std::move(name.error()));
    auto index = match_variant(name->name, train_status_names);
    if (!index) return text_refusal(t, std::move(index.error()));
    // The cast is right as long as train_status_names lists the names in the order of the Kind
    // enumerators.
    const auto kind = static_cast<TrainStatus::Kind>(*index);
    if (kind != TrainStatus::Kind::Derailed) {
        // A kind without a reason may also arrive as an object member. Its content is then still
        // unread and has to be consumed, or the next read would start in the middle of this value.
        if (name->in_object) {
            if (auto unit = read_unit_content_text(t); !unit) return std::unexpected(std::move(unit.error()));
        }
        return TrainStatus{kind, {}};
    }
    // A bare "Derailed" has no place for the reason, so it is refused; {"Derailed": "overspeed"}
    // is the accepted form.
    if (!name->in_object) return text_refusal(t, invalid_type_error("unit variant", "newtype variant"));
    auto reason = read_string_text(t);
    if (!reason) return std::unexpected(std::move(reason.error()));
    // The object has to end after the reason. Without this step the caller would meet the rest of
    // it as its own next token.
    if (auto close = close_variant_object_text(t); !close) return std::unexpected(std::move(close.error()));
    return TrainStatus::derailed(std::move(*reason));
}

TextResult<NetworkPosition> network_position_from_text(JsonTokenizer& t) {
    return read_record_text(t, RecordShape{"struct NetworkPosition"}, NetworkPosition{},
                            record_fields::network_position());
}

}  // namespace velmora
