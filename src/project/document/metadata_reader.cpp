#include "project/document/metadata_reader.hpp"

namespace velmora {

ReadResult<Scale> scale_from_value(const nlohmann::json& value) { return read_unit_enum<Scale>(value, scale_names); }

ReadResult<LengthUnit> length_unit_from_value(const nlohmann::json& value) {
    return read_unit_enum<LengthUnit>(value, length_unit_names);
}

ReadResult<SpeedUnit> deserialize_speed_unit(std::string_view name) {
    auto index = match_variant(name, speed_unit_names);
    if (!index) return std::unexpected(std::move(index.error()));
    return static_cast<SpeedUnit>(*index);
}

ReadResult<SpeedUnit> speed_unit_from_value(const nlohmann::json& value) {
    return read_unit_variant(value, deserialize_speed_unit);
}

std::string default_project_version() { return std::string(current_document_version); }

ReadResult<ProjectMetadata> project_metadata_from_value(const nlohmann::json& value) {
    using namespace fields;
    using M = ProjectMetadata;
    M init;
    init.speed_unit = SpeedUnit::Percent;
    init.version = default_project_version();
    return read_record(value, RecordShape{"struct ProjectMetadata"}, std::move(init),  //
                       required("id", &M::id),                                       //
                       required("name", &M::name),                                   //
                       required("scale", &M::scale, scale_from_value),               //
                       required("unit", &M::unit, length_unit_from_value),           //
                       defaulted("speed_unit", &M::speed_unit, speed_unit_from_value),
                       optional_defaulted("auto_speed", &M::auto_speed),
                       optional_defaulted("diverging_speed", &M::diverging_speed),
                       optional_defaulted("max_grade", &M::max_grade),
                       optional_defaulted("max_grade_change", &M::max_grade_change),
                       optional_defaulted("min_flex_radius", &M::min_flex_radius),
                       optional("last_saved", &M::last_saved),  //
                       defaulted("version", &M::version));
}

}  // namespace velmora
