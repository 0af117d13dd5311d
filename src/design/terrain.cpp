/*
 * Builds a terrain grid, writes rectangular patches into it, compares grids and turns them into
 * JSON. Heights and free flags lie row by row in flat lists, with the sample at (col, row) stored
 * at row * cols + col. An empty flag list stands for a grid with no flag set, and the patch,
 * comparison and output code keep to that reading. terrain_apply_patch checks the whole patch
 * first, so a refused one writes nothing.
 */
#include "design/terrain.hpp"

#include <algorithm>
#include <cmath>

#include "design/rounding.hpp"
#include "events/event_values.hpp"
#include "project/document/baseboard_values.hpp"
#include "project/document/scenery_writer.hpp"
#include "project/document/terrain_reader.hpp"

namespace velmora {
namespace {

std::unexpected<std::string> fail(std::string_view key) { return std::unexpected(std::string(key)); }

bool any_flag(const std::vector<bool>& free) { return std::ranges::find(free, true) != free.end(); }

// An index past the end reads as not set, which lets an empty or short list stand for a full one.
bool flag_at(const std::vector<bool>& free, std::size_t i) { return i < free.size() && free[i]; }

// The parameters are 64 bits wide so that the sums cannot wrap: in 32 bits, col 4294967295 plus
// cols 2 would come to 1 and pass as inside the grid.
bool patch_fits(const Terrain& terrain, std::uint64_t col, std::uint64_t row, std::uint64_t cols, std::uint64_t rows,
                std::size_t samples, const std::optional<std::vector<std::uint8_t>>& free) {
    const std::uint64_t grid = std::uint64_t{terrain.cols} * terrain.rows;
    if (cols == 0 || rows == 0 || col + cols > terrain.cols || row + rows > terrain.rows) return false;
    if (samples != cols * rows || terrain.heights.size() != grid) return false;
    return !free || free->size() == samples;
}

void patch_flags(Terrain& terrain, std::uint32_t col, std::uint32_t row, std::uint32_t cols, std::uint32_t rows,
                 const std::vector<std::uint8_t>& flags) {
    const bool sets_any = std::ranges::any_of(flags, [](std::uint8_t f) { return f != 0; });
    // A patch that sets nothing must not turn the empty list into a full one of false flags.
    if (terrain.free.empty() && !sets_any) return;
    const std::size_t grid = std::size_t{terrain.cols} * terrain.rows;
    if (terrain.free.size() < grid) terrain.free.resize(grid, false);
    for (std::size_t r = 0; r < rows; ++r) {
        // On a grid 10 wide, a patch at col 3, row 2 writes its second row (r = 1) from index (2 +
        // 1) * 10 + 3 = 33.
        const std::size_t target = (row + r) * terrain.cols + col;
        for (std::size_t c = 0; c < cols; ++c) terrain.free[target + c] = flags[r * cols + c] != 0;
    }
    // Once the last flag has been cleared, the list goes back to its empty form.
    if (!any_flag(terrain.free)) terrain.free.clear();
}

}  // namespace

bool valid_terrain_cell_size(double cell_size) {
    return std::isfinite(cell_size) && cell_size >= min_terrain_cell_size && cell_size <= max_terrain_cell_size;
}

std::expected<Terrain, std::string> terrain_new(std::uint32_t cols, std::uint32_t rows, Point origin,
                                                double cell_size) {
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return fail(terrain_invalid_size_error);
    if (!valid_terrain_cell_size(cell_size)) return fail(terrain_invalid_cell_size_error);
    if (cols < 2 || rows < 2) return fail(terrain_invalid_size_error);
    // Multiplied in 64 bits: in 32 bits, 65536 by 65536 would wrap to 0 and slip under the limit.
    const std::uint64_t samples = std::uint64_t{cols} * rows;
    if (samples > max_terrain_samples) return fail(terrain_too_large_error);
    Terrain terrain;
    terrain.heights.assign(samples, 0);
    terrain.origin = Point{round_to_tenth(origin.x), round_to_tenth(origin.y)};
    terrain.cell_size = cell_size;
    terrain.cols = cols;
    terrain.rows = rows;
    return terrain;
}

std::expected<void, std::string> terrain_apply_patch(Terrain& terrain, std::uint32_t col, std::uint32_t row,
                                                     std::uint32_t cols, std::uint32_t rows,
                                                     const std::vector<std::int16_t>& heights,
                                                     const std::optional<std::vector<std::uint8_t>>& free) {
    if (!patch_fits(terrain, col, row, cols, rows, heights.size(), free)) return fail(terrain_invalid_patch_error);
    for (std::size_t r = 0; r < rows; ++r) {
        const auto source = heights.begin() + static_cast<std::ptrdiff_t>(r * cols);
        std::copy(source, source + cols, terrain.heights.begin() + static_cast<std::ptrdiff_t>((row + r) * terrain.cols + col));
    }
    // Without flags in the patch, those already in the grid stay as they are.
    if (free) patch_flags(terrain, col, row, cols, rows, *free);
    return {};
}

bool same_terrain(const Terrain& a, const Terrain& b) {
    if (a.cell_size != b.cell_size || a.cols != b.cols || a.rows != b.rows || a.origin.x != b.origin.x ||
        a.origin.y != b.origin.y || a.heights != b.heights) {
        return false;
    }
    // Flag lists of different lengths can mean the same, so they are compared by position up to
    // the longer one: an empty list equals one that is all false.
    const std::size_t flags = std::max(a.free.size(), b.free.size());
    for (std::size_t i = 0; i < flags; ++i) {
        if (flag_at(a.free, i) != flag_at(b.free, i)) return false;
    }
    return true;
}

void write_terrain_heights_field(nlohmann::json& object, const std::vector<std::int16_t>& heights) {
    object["heights"] = encode_terrain_heights(heights);
}

void write_terrain_free_field(nlohmann::json& object, const std::vector<bool>& free) {
    object["free"] = encode_terrain_free_mask(free);
}

nlohmann::json terrain_value(const Terrain& terrain) {
    nlohmann::json value{{"cell_size", number_value(terrain.cell_size)}, {"cols", terrain.cols}, {"rows", terrain.rows}};
    write_point_field(value, "origin", terrain.origin);
    write_terrain_heights_field(value, terrain.heights);
    // The field is left out when no flag is set, even if the list has its full length.
    if (any_flag(terrain.free)) write_terrain_free_field(value, terrain.free);
    return value;
}

void terrain_to_json(const Project& project) {
    const auto& terrain = project.scenery.terrain;
    project.infra.notify().value_changed("scenery.terrain", terrain ? terrain_value(*terrain) : nlohmann::json(nullptr));
}

}  // namespace velmora
