/*
 * Reads the saved camera and the floating locomotives from JSON. Records go through read_record
 * with their field lists, while a camera vector is checked element by element here, so that a
 * wrong length and a bad number give separate errors.
 */
#include "project/document/view_reader.hpp"

#include "project/document/baseboard_values.hpp"
#include "project/document/record_fields.hpp"

namespace velmora {

ReadResult<std::array<float, 3>> read_camera_vector(const nlohmann::json& value) {
    constexpr std::string_view expected = "an array of length 3";
    if (!value.is_array()) return wrong_type(value, expected);
    std::array<float, 3> vector{};
    for (std::size_t i = 0; i < vector.size(); ++i) {
        // Tested before value[i], which must not be indexed past its end. For [1, 2] the loop
        // stops at i = 2 and reports length 2.
        if (i == value.size()) return read_error(invalid_length_error(i, expected));
        auto number = read_f32(value[i]);
        if (!number) return std::unexpected(std::move(number.error()));
        vector[i] = *number;
    }
    // Surplus elements are noticed only after three good numbers: five elements report length 5,
    // but a bad one among the first three is reported instead.
    if (value.size() > vector.size()) return read_error(invalid_length_error(value.size(), "fewer elements in array"));
    return vector;
}

ReadResult<std::optional<CameraState>> camera_state_from_value(const nlohmann::json& value) {
    // Null is a successful read without a camera, not an error.
    if (value.is_null()) return std::nullopt;
    auto camera = read_record(value, RecordShape{"struct CameraState"}, CameraState{}, record_fields::camera_state());
    if (!camera) return std::unexpected(std::move(camera.error()));
    return std::optional(*camera);
}

ReadResult<FloatingLocomotiveState> floating_locomotive_from_value(const nlohmann::json& value) {
    return read_record(value, RecordShape{"struct FloatingLocomotiveState"}, FloatingLocomotiveState{},
                       record_fields::floating_locomotive());
}

ReadResult<std::vector<FloatingLocomotiveState>> read_floating_locomotives(const nlohmann::json& value) {
    return read_sequence(value, floating_locomotive_from_value);
}

}  // namespace velmora
