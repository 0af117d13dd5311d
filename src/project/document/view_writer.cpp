/*
 * Writes the view state as JSON: modes as names, the camera and floating locomotives as objects.
 * The optional camera overload writes null or passes on to the plain one, and the list writer
 * calls the single-locomotive overload for each entry.
 */
#include "project/document/view_writer.hpp"

#include <array>

#include "project/document/infrastructure_writer.hpp"

namespace velmora {

namespace {

// The fixed array size gives exactly three numbers, the length that read_camera_vector accepts.
void write_vector3(JsonWriter& w, const std::array<float, 3>& v) {
    w.begin_array();
    for (float c : v) w.f32(c);
    w.end_array();
}

}  // namespace

void write_json(JsonWriter& w, ExecutionMode mode) {
    // The name is looked up by a bool, so a mode other than Simulation gets the name for false.
    w.string(execution_mode_name(mode == ExecutionMode::Simulation));
}

void write_json(JsonWriter& w, InteractionMode mode) { w.string(interaction_mode_name(mode)); }

void write_json(JsonWriter& w, const CameraState& camera) {
    w.begin_object();
    w.key("is_3d");
    w.boolean(camera.is_3d);
    w.key("position");
    write_vector3(w, camera.position);
    w.key("target");
    write_vector3(w, camera.target);
    w.key("zoom");
    w.f32(camera.zoom);
    w.end_object();
}

void write_json(JsonWriter& w, const std::optional<CameraState>& camera) {
    if (camera) {
        write_json(w, *camera);
    } else {
        w.null();
    }
}

void write_json(JsonWriter& w, const FloatingLocomotiveState& floating) {
    w.begin_object();
    w.key("id");
    w.u64(floating.id);
    w.key("position");
    write_json(w, floating.position);
    w.end_object();
}

// An empty list gives [], not null.
void write_floating_locomotives(JsonWriter& w, const std::vector<FloatingLocomotiveState>& floating) {
    w.begin_array();
    for (const FloatingLocomotiveState& entry : floating) write_json(w, entry);
    w.end_array();
}

}  // namespace velmora
