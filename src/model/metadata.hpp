#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "model/scale.hpp"

namespace velmora {

enum class LengthUnit : std::uint8_t { Mm, Inch, M };
enum class SpeedUnit : std::uint8_t { Percent, KmH, MpH, SpeedSteps };

// In declaration order: written as they stand and matched by the readers.
inline constexpr std::array<std::string_view, 3> length_unit_names{"Mm", "Inch", "M"};
inline constexpr std::array<std::string_view, 4> speed_unit_names{"Percent", "KmH", "MpH", "SpeedSteps"};

constexpr std::string_view length_unit_name(LengthUnit u) {
    const auto i = static_cast<std::size_t>(u);
    return i < length_unit_names.size() ? length_unit_names[i] : length_unit_names[0];
}

constexpr std::string_view speed_unit_name(SpeedUnit u) {
    const auto i = static_cast<std::size_t>(u);
    return i < speed_unit_names.size() ? speed_unit_names[i] : speed_unit_names[0];
}

inline constexpr std::string_view current_document_version = "1.11";
inline constexpr std::string_view default_project_id = "default-id";

struct ProjectMetadata {
    std::string id{default_project_id};
    std::string name = "New Project";
    Scale scale = Scale::HO;
    LengthUnit unit = LengthUnit::Mm;
    SpeedUnit speed_unit = SpeedUnit::Percent;
    std::optional<double> auto_speed;
    std::optional<double> diverging_speed;
    std::optional<double> max_grade;
    std::optional<double> max_grade_change;
    std::optional<double> min_flex_radius;
    std::optional<std::uint64_t> last_saved;
    std::string version{current_document_version};

    // Appends the compact text of the metadata object alone (a reply and event payload as well
    // as a part of the document). On failure nothing is appended.
    std::expected<void, std::string> write_json(std::string& out) const;

    bool operator==(const ProjectMetadata&) const = default;
};

}  // namespace velmora
