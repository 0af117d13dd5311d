/*
 * Turns JSON values into the metadata types of the model, giving an error message when a value
 * does not fit. Scale and length unit are matched against their name tables directly, while the
 * speed unit passes through a function that takes a bare name, so both entry points refuse the
 * same names.
 */
#include "project/document/metadata_reader.hpp"

#include "project/document/record_fields.hpp"

namespace velmora {

ReadResult<Scale> scale_from_value(const nlohmann::json& value) { return read_unit_enum<Scale>(value, scale_names); }

ReadResult<LengthUnit> length_unit_from_value(const nlohmann::json& value) {
    return read_unit_enum<LengthUnit>(value, length_unit_names);
}

ReadResult<SpeedUnit> deserialize_speed_unit(std::string_view name) {
    auto index = match_variant(name, speed_unit_names);
    if (!index) return std::unexpected(std::move(index.error()));
    // The cast holds only while `speed_unit_names` lists its names in the order of the
    // enumerators.
    return static_cast<SpeedUnit>(*index);
}

ReadResult<SpeedUnit> speed_unit_from_value(const nlohmann::json& value) {
    return read_unit_variant(value, deserialize_speed_unit);
}

std::string default_project_version() { return std::string(current_document_version); }

ReadResult<ProjectMetadata> project_metadata_from_value(const nlohmann::json& value) {
    return read_record(value, RecordShape{"struct ProjectMetadata"}, record_fields::metadata_start(),
                       record_fields::metadata());
}

}  // namespace velmora
