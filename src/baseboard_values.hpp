#pragma once

// Readers of the plan point and of the baseboard template, shared by the project document and
// the command arguments.

#include <optional>

#include <nlohmann/json.hpp>

#include "geometry_types.hpp"
#include "project/document/read_rules.hpp"
#include "project/scenery_types.hpp"

namespace velmora {

// {"x", "y"} (both required numbers, other members ignored) or [x, y]; expected "struct Point".
ReadResult<Point> point_from_value(const nlohmann::json& value);

// Null gives no template; otherwise a record tagged by "type" ("Rectangle", "L", "U") in object
// or array form; expected "internally tagged enum BaseboardTemplate".
ReadResult<std::optional<BaseboardTemplate>> baseboard_template_from_value(const nlohmann::json& value);
// The same without the null case.
ReadResult<BaseboardTemplate> read_baseboard_template(const nlohmann::json& value);

// The variant readers, on the members kept by the tag reader. Every member is required.
ReadResult<BaseboardTemplate> read_rectangle_template(const Members& members);  // origin, width, depth
ReadResult<BaseboardTemplate> read_l_template(const Members& members);  // + x_arm, y_arm, orientation
ReadResult<BaseboardTemplate> read_u_template(const Members& members);  // + arm, base, orientation

}  // namespace velmora
