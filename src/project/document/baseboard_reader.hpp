#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/scenery_types.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// "baseboard": null gives none; otherwise {"outline", "template", "margin", "edge_margins"} or the
// array of these four; "outline" required, "template" and "margin" none when absent or null,
// "edge_margins" empty when absent.
ReadResult<std::optional<Baseboard>> baseboard_from_value(const nlohmann::json& value);

// "outline": an array of points.
ReadResult<std::vector<Point>> read_point_list(const nlohmann::json& value);
// "edge_margins": an array whose elements are each null (none) or a number.
ReadResult<std::vector<std::optional<double>>> read_edge_margins(const nlohmann::json& value);

}  // namespace velmora
