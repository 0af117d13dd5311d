#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "model/scenery_types.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// The largest grid a document may hold, in samples.
inline constexpr std::uint64_t max_terrain_samples = 1'000'000;

// "terrain": null gives no terrain; otherwise {"origin", "cell_size", "cols", "rows", "heights",
// "free"} or the array of these six, "free" alone optional (no flags). A grid that every later
// operation could not rely on is refused: cols or rows below 2 ("terrain.error.invalid_size"),
// more than 1,000,000 samples ("terrain.error.too_large"), a cell size that is not finite and
// positive ("terrain.error.invalid_cell_size"), or a sample count other than cols x rows
// ("terrain.error.invalid_heights"). The free flags may be fewer or up to seven more than the
// samples, as their packing gives.
ReadResult<std::optional<Terrain>> terrain_from_value(const nlohmann::json& value);

// "heights": a string of base64 samples ("terrain.error.invalid_heights" when it does not decode).
ReadResult<std::vector<std::int16_t>> read_terrain_heights(const nlohmann::json& value);

// The checks above on a terrain just read. A grid whose sizes disagree with its samples would
// make the next save, patch or fitting read or write past them, so it never enters the project.
ReadStatus check_terrain_grid(const Terrain& terrain);

}  // namespace velmora
