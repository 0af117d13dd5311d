#pragma once

#include <array>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/view_state.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// "camera_state": null gives none; otherwise {"is_3d", "position", "target", "zoom"} or the array
// of these four, all required. Numbers become the nearest 32-bit float; one beyond the 32-bit
// range is refused.
ReadResult<std::optional<CameraState>> camera_state_from_value(const nlohmann::json& value);

// "position" or "target": an array of exactly three numbers; expected "an array of length 3".
ReadResult<std::array<float, 3>> read_camera_vector(const nlohmann::json& value);

// "floating_locomotives": an array of {"id", "position"} or [id, position], in document order.
ReadResult<std::vector<FloatingLocomotiveState>> read_floating_locomotives(const nlohmann::json& value);
ReadResult<FloatingLocomotiveState> floating_locomotive_from_value(const nlohmann::json& value);

}  // namespace velmora
