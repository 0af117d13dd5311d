#pragma once

#include <optional>
#include <vector>

#include "model/view_state.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

void write_json(JsonWriter& w, ExecutionMode mode);          // "Normal" or "Simulation"
void write_json(JsonWriter& w, InteractionMode mode);        // "Edit", "Manual" or "Auto"
void write_json(JsonWriter& w, const CameraState& camera);  // its numbers as 32-bit floats
// The camera object, or null when no view is saved.
void write_json(JsonWriter& w, const std::optional<CameraState>& camera);
void write_json(JsonWriter& w, const FloatingLocomotiveState& floating);
// The array of floating locomotives, in list order.
void write_floating_locomotives(JsonWriter& w, const std::vector<FloatingLocomotiveState>& floating);

}  // namespace velmora
