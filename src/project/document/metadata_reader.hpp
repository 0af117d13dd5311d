#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/metadata.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// "HO", "N" or "Z" (a string, or {"N": null}).
ReadResult<Scale> scale_from_value(const nlohmann::json& value);
// "Mm", "Inch" or "M".
ReadResult<LengthUnit> length_unit_from_value(const nlohmann::json& value);
// "Percent", "KmH", "MpH" or "SpeedSteps", matched by `deserialize_speed_unit`.
ReadResult<SpeedUnit> speed_unit_from_value(const nlohmann::json& value);
// The speed unit of a name, as the speed-unit command checks it too.
ReadResult<SpeedUnit> deserialize_speed_unit(std::string_view name);

// The version a document without one is read with: "1.11".
std::string default_project_version();

// The member "metadata" (and the root "metadata" of older documents). Required: id, name,
// scale, unit; the array form has 12 elements, of which "last_saved" may be null but not left out.
ReadResult<ProjectMetadata> project_metadata_from_value(const nlohmann::json& value);

}  // namespace velmora
