#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/geometry_types.hpp"

namespace velmora {

enum class ExecutionMode : std::uint8_t { Normal, Simulation };
enum class InteractionMode : std::uint8_t { Edit, Manual, Auto };

constexpr std::string_view execution_mode_name(bool simulation) { return simulation ? "Simulation" : "Normal"; }

// In declaration order: written as they stand and matched by the readers.
inline constexpr std::array<std::string_view, 3> interaction_mode_names{"Edit", "Manual", "Auto"};

constexpr std::string_view interaction_mode_name(InteractionMode m) {
    const auto i = static_cast<std::size_t>(m);
    return i < interaction_mode_names.size() ? interaction_mode_names[i] : interaction_mode_names[0];
}

// The saved camera; its numbers are 32-bit floats.
struct CameraState {
    bool is_3d = true;
    std::array<float, 3> position{};
    std::array<float, 3> target{};
    float zoom = 1.0f;
    bool operator==(const CameraState&) const = default;
};

// A locomotive whose control panel floats in a window of its own, at that window's position.
struct FloatingLocomotiveState {
    std::uint32_t id = 0;
    Point position;
    bool operator==(const FloatingLocomotiveState&) const = default;
};

}  // namespace velmora
