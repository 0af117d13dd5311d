#pragma once

// Readers of the plan point and of the baseboard template, shared by the project document and
// the command arguments.

#include <optional>

#include <nlohmann/json.hpp>

#include "model/geometry_types.hpp"
#include "project/document/read_rules.hpp"
#include "model/scenery_types.hpp"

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

namespace velmora {

// The optional baseboard argument of a command: absent or null is no proposal. Shape only; the
// geometry is checked by the baseboard validation.
ReadResult<std::optional<Baseboard>> baseboard_from_arguments(const nlohmann::json& arguments, std::string_view name);

// Adds the member `name` with the point object {"x", "y"} (null for a coordinate that is not finite).
void write_point_field(nlohmann::json& object, std::string_view name, const Point& point);

// The published value of the baseboard ("baseboard"): null when there is none.
nlohmann::json baseboard_value(const std::optional<Baseboard>& baseboard);

}  // namespace velmora
