#pragma once

// The terrain grid: ground heights in tenths of a millimetre on a regular grid of samples, with
// a "free" flag per sample that only the interface interprets.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/project.hpp"

namespace velmora {

inline constexpr std::string_view terrain_invalid_size_error = "terrain.error.invalid_size";
inline constexpr std::string_view terrain_invalid_cell_size_error = "terrain.error.invalid_cell_size";
inline constexpr std::string_view terrain_too_large_error = "terrain.error.too_large";
inline constexpr std::string_view terrain_invalid_patch_error = "terrain.error.invalid_patch";

inline constexpr double min_terrain_cell_size = 2.0;
inline constexpr double max_terrain_cell_size = 100.0;

// Finite and within 2..100 mm, both bounds included.
bool valid_terrain_cell_size(double cell_size);

// A flat grid of cols x rows samples at 0 with no free cell, its origin rounded to 0.1 mm.
// Checked in this order: a finite origin ("terrain.error.invalid_size"), the cell size
// ("terrain.error.invalid_cell_size"), at least 2 x 2 samples ("terrain.error.invalid_size"),
// at most 1,000,000 samples ("terrain.error.too_large").
std::expected<Terrain, std::string> terrain_new(std::uint32_t cols, std::uint32_t rows, Point origin, double cell_size);

// Writes a block of cols x rows samples (and flags, one byte per cell, non-zero for free) whose
// first sample lands on (col, row). Everything is checked before anything is written; a block
// that leaves the grid, is empty or whose counts do not match fails with
// "terrain.error.invalid_patch" and changes nothing. A mask left without any set flag is emptied.
std::expected<void, std::string> terrain_apply_patch(Terrain& terrain, std::uint32_t col, std::uint32_t row,
                                                     std::uint32_t cols, std::uint32_t rows,
                                                     const std::vector<std::int16_t>& heights,
                                                     const std::optional<std::vector<std::uint8_t>>& free);

// Whether the two grids have the same place, cell size, size, heights and flags (a flag missing
// from a mask counts as unset).
bool same_terrain(const Terrain& a, const Terrain& b);

// The members "heights" and "free" of the published value: base64 of the samples (little-endian
// 16 bits each) and of the flags packed eight to a byte.
void write_terrain_heights_field(nlohmann::json& object, const std::vector<std::int16_t>& heights);
void write_terrain_free_field(nlohmann::json& object, const std::vector<bool>& free);

// {"origin", "cell_size", "cols", "rows", "heights"} and "free" only when a flag is set.
nlohmann::json terrain_value(const Terrain& terrain);

// Publishes the project's terrain (null when it has none) as "scenery.terrain".
void terrain_to_json(const Project& project);

}  // namespace velmora
