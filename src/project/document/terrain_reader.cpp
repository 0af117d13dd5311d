/*
 * Reads a terrain in two stages: the record reader fills a Terrain member by member, then
 * check_terrain_grid tests the members against each other. The second stage is needed because a
 * member's own reader cannot see cols and rows.
 */
#include "project/document/terrain_reader.hpp"

#include <cmath>
#include <string>

#include "project/document/baseboard_values.hpp"
#include "project/document/record_fields.hpp"
#include "project/document/terrain_values.hpp"

namespace velmora {

ReadResult<std::vector<std::int16_t>> read_terrain_heights(const nlohmann::json& value) {
    if (!value.is_string()) return wrong_type(value, "a string");
    return decode_terrain_heights(value.get_ref<const std::string&>());
}

ReadStatus check_terrain_grid(const Terrain& terrain) {
    // The finite test is not redundant: NaN <= 0.0 is false, so NaN would pass the second test
    // alone, as would infinity.
    if (!std::isfinite(terrain.cell_size) || terrain.cell_size <= 0.0) {
        return read_error("terrain.error.invalid_cell_size");
    }
    if (terrain.cols < 2 || terrain.rows < 2) return read_error("terrain.error.invalid_size");
    // Widened before multiplying: 65,536 x 65,536 would wrap to 0 in 32 bits and slip under the
    // limit.
    const std::uint64_t samples = std::uint64_t{terrain.cols} * std::uint64_t{terrain.rows};
    if (samples > max_terrain_samples) return read_error("terrain.error.too_large");
    if (terrain.heights.size() != samples) return read_error(std::string(invalid_heights_error));
    return {};
}

ReadResult<std::optional<Terrain>> terrain_from_value(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    auto terrain = read_record(value, RecordShape{"struct Terrain"}, Terrain{}, record_fields::terrain());
    if (!terrain) return std::unexpected(std::move(terrain.error()));
    if (auto grid = check_terrain_grid(*terrain); !grid) return std::unexpected(std::move(grid.error()));
    return std::optional(std::move(*terrain));
}

}  // namespace velmora
