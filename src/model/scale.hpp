#pragma once

#include <array>
#include <cstddef>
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
    return 87.0;
}

// In declaration order: written as they stand and matched by the readers.
inline constexpr std::array<std::string_view, 3> scale_names{"HO", "N", "Z"};

constexpr std::string_view scale_name(Scale s) {
    const auto i = static_cast<std::size_t>(s);
    return i < scale_names.size() ? scale_names[i] : scale_names[0];
}

}  // namespace velmora
