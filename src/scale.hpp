/*
 * Names the supported model scales and gives the ratio and the display name of each.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

enum class Scale : std::uint8_t { HO = 0, N = 1, Z = 2 };

// Model-to-prototype ratio of each scale.
constexpr double scale_ratio(Scale s) {
    switch (s) {
        case Scale::HO: return 87.0;
        case Scale::N: return 160.0;
        case Scale::Z: return 220.0;
    }
    // Reached only by a value outside the enumeration, which counts as HO.
    return 87.0;
}

constexpr std::string_view scale_name(Scale s) {
    switch (s) {
        case Scale::HO: return "HO";
        case Scale::N: return "N";
        case Scale::Z: return "Z";
    }
    return "HO";
}

}  // namespace velmora
