/*
 * Checks how a height grid is created, patched, compared and written as JSON. terrain_new yields a
 * grid of zero heights without a free mask, terrain_apply_patch copies a block of samples and
 * optional flags into it, and terrain_value gives the form that is published. Samples and flags
 * are stored row by row, so column c of row r sits at r * cols + c. The mask is empty while no
 * flag is set, and several tests depend on that rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "design/terrain.hpp"
#include "fixtures/network_fixtures.hpp"
#include "platform/base64.hpp"
#include "project/document/terrain_values.hpp"

namespace velmora {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Unwraps the result without a check, so both sizes must be at least 2 and their product within
// the limit.
Terrain grid(std::uint32_t cols, std::uint32_t rows) { return *terrain_new(cols, rows, Point{0, 0}, 10.0); }

TEST(TerrainNew, ChecksInOrderOriginCellSizeSizeAndLimit) {
    struct Case {
        std::uint32_t cols, rows;
        Point origin;
        double cell_size;
        const char* error;  // null: accepted
    };
    // 1000 x 1000 samples are the most allowed. The largest 32-bit sizes would multiply to 1 in 32
    // bits and look tiny, so the product must be formed in 64 bits, where it still fits. Rows with
    // several faults show which check comes first.
    const Case cases[] = {
        {2, 2, {0, 0}, 2.0, nullptr},
        {1000, 1000, {0, 0}, 100.0, nullptr},
        {1001, 1000, {0, 0}, 10.0, "terrain.error.too_large"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, {0, 0}, 10.0, "terrain.error.too_large"},
        {10, 10, {0, 0}, 1.999, "terrain.error.invalid_cell_size"},
        {10, 10, {0, 0}, 100.001, "terrain.error.invalid_cell_size"},
        {10, 10, {0, 0}, nan, "terrain.error.invalid_cell_size"},
        {1, 10, {0, 0}, 10.0, "terrain.error.invalid_size"},
        {10, 1, {0, 0}, 10.0, "terrain.error.invalid_size"},
        {1, 1, {nan, 0}, 0.0, "terrain.error.invalid_size"},  // the origin first
        {0, 0, {0, 0}, 0.0, "terrain.error.invalid_cell_size"},  // then the cell size
        {10, 10, {0, std::numeric_limits<double>::infinity()}, 10.0, "terrain.error.invalid_size"},
    };
    for (const Case& c : cases) {
        auto terrain = terrain_new(c.cols, c.rows, c.origin, c.cell_size);
        if (c.error == nullptr) {
            ASSERT_TRUE(terrain) << c.cols << "x" << c.rows;
            // One factor is widened before multiplying, so the expected count is not formed in 32
            // bits.
            EXPECT_EQ(terrain->heights, std::vector<std::int16_t>(std::size_t{c.cols} * c.rows, 0));
            EXPECT_TRUE(terrain->free.empty());
        } else {
            EXPECT_EQ(terrain, std::unexpected(c.error)) << c.cols << "x" << c.rows << " cell " << c.cell_size;
        }
    }
}

TEST(TerrainNew, RoundsTheOriginToATenthHalvesAwayFromZero) {
    // 12.34 scales to 123.4 and rounds to 123, giving 12.3. -7.06 scales to -70.6 and rounds to
    // -71, giving -7.1.
    auto terrain = terrain_new(2, 2, Point{12.34, -7.06}, 5.0);
    ASSERT_TRUE(terrain);
    EXPECT_EQ(terrain->origin, (Point{12.3, -7.1}));
    EXPECT_EQ(terrain_new(2, 2, Point{-0.25, 0.25}, 5.0)->origin, (Point{-0.3, 0.3}));
    // Too large to be scaled by ten: kept as it is rather than turned into an infinity.
    EXPECT_EQ(terrain_new(2, 2, Point{1e308, -1e308}, 5.0)->origin, (Point{1e308, -1e308}));
}

TEST(TerrainValue, ANewGridHasZeroHeightsAndNoFreeMember) {
    const Terrain terrain = *terrain_new(3, 2, Point{1.5, -2}, 4.0);
    const auto value = terrain_value(terrain);
    // 3 x 2 samples of two bytes each make 12 zero bytes. The whole object is compared, so an
    // added "free" member would fail the test.
    EXPECT_EQ(value, nlohmann::json({{"origin", {{"x", 1.5}, {"y", -2.0}}},
                                     {"cell_size", 4.0},
                                     {"cols", 3},
                                     {"rows", 2},
                                     {"heights", base64_encode(std::vector<std::uint8_t>(12, 0))}}));
}

TEST(TerrainValue, FreeFlagsArePackedLowBitFirst) {
    std::vector<bool> flags(10, false);
    // Flag 9 belongs to byte 9 / 8 = 1 and bit 9 % 8 = 1, hence 0x02 in the second byte. Ten flags
    // need two bytes, and the six spare bits stay 0.
    flags[9] = true;
    nlohmann::json object = nlohmann::json::object();
    write_terrain_free_field(object, flags);
    EXPECT_EQ(object["free"], base64_encode(std::vector<std::uint8_t>{0x00, 0x02}));
    // Heights are written low byte first in two's complement: -2 is 0xFFFE and becomes FE FF.
    write_terrain_heights_field(object, {1, -2, 0x1234});
    EXPECT_EQ(object["heights"], base64_encode(std::vector<std::uint8_t>{0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12}));
}

TEST(TerrainToJson, PublishesTheGridOrNull) {
    Project project = Project::make_new();
    auto rec = fixture::record(project.infra);
    // The new project has no terrain yet, so this first call has to publish null.
    terrain_to_json(project);
    project.scenery.terrain = grid(2, 2);
    terrain_to_json(project);
    ASSERT_EQ(rec->values.size(), 2u);
    EXPECT_EQ(rec->values[0], std::pair(std::string("scenery.terrain"), nlohmann::json(nullptr)));
    EXPECT_EQ(rec->values[1].second, terrain_value(*project.scenery.terrain));
}

TEST(TerrainPatch, BlocksThatFitAndBlocksThatDoNot) {
    struct Case {
        const char* name;
        std::uint32_t col, row, cols, rows;
        std::size_t samples;
        // The number of flags sent along with the patch. Without a value the patch carries no
        // flags at all, which differs from sending too few.
        std::optional<std::size_t> flags;
        bool fits;
    };
    // The grid is 4 x 3, so a block at column 2 with 2 columns ends exactly on the edge. Column
    // 0xFFFFFFFF plus 2 gives 1 in 32 bits and would seem to fit, so the check must not add in 32
    // bits. Empty blocks are refused too, even when their sample count of 0 is consistent.
    const Case cases[] = {
        {"ends on the last column and row", 2, 1, 2, 2, 4, std::nullopt, true},
        {"one column beyond", 3, 1, 2, 2, 4, std::nullopt, false},
        {"one row beyond", 2, 2, 2, 2, 4, std::nullopt, false},
        {"a column that wraps a 32-bit sum", 0xFFFFFFFFu, 0, 2, 1, 2, std::nullopt, false},
        {"a row that wraps a 32-bit sum", 0, 0xFFFFFFFFu, 1, 2, 2, std::nullopt, false},
        {"no column", 0, 0, 0, 1, 0, std::nullopt, false},
        {"no row", 0, 0, 1, 0, 0, std::nullopt, false},
        {"too few samples", 0, 0, 2, 2, 3, std::nullopt, false},
        {"too many samples", 0, 0, 2, 2, 5, std::nullopt, false},
        {"flags for every sample", 0, 0, 2, 2, 4, 4, true},
        {"a flag short", 0, 0, 2, 2, 4, 3, false},
    };
    for (const Case& c : cases) {
        Terrain terrain = grid(4, 3);  // samples 0..3 by 0..2
        // A refused patch must leave the grid as it was, so every check has to come before the
        // first write.
        const Terrain before = terrain;
        std::optional<std::vector<std::uint8_t>> flags;
        if (c.flags) flags.emplace(*c.flags, 1);
        auto result = terrain_apply_patch(terrain, c.col, c.row, c.cols, c.rows,
                                          std::vector<std::int16_t>(c.samples, 7), flags);
        if (c.fits) {
            EXPECT_TRUE(result) << c.name;
        } else {
            EXPECT_EQ(result, std::unexpected("terrain.error.invalid_patch")) << c.name;
            EXPECT_EQ(terrain, before) << c.name;
        }
    }
}

TEST(TerrainPatch, CopiesRowByRowIntoPlace) {
    Terrain terrain = grid(4, 3);
    // The block covers columns 1 to 3 of rows 1 and 2. Its fourth sample starts the second row and
    // lands at 2 * 4 + 1 = 9.
    ASSERT_TRUE(terrain_apply_patch(terrain, 1, 1, 3, 2, {1, 2, 3, 4, 5, 6}, std::nullopt));
    EXPECT_EQ(terrain.heights, (std::vector<std::int16_t>{0, 0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6}));
}

TEST(TerrainPatch, TheMaskExistsOnlyWhileAFlagIsSet) {
    Terrain terrain = grid(4, 3);
    // Flags are given but all are 0, so no mask may be created.
    ASSERT_TRUE(terrain_apply_patch(terrain, 0, 0, 2, 1, {0, 0}, std::vector<std::uint8_t>{0, 0}));
    EXPECT_TRUE(terrain.free.empty());

    // Any value other than 0 sets a flag, 0xFF as well as 1. The second flag falls on column 2 of
    // row 2, and the new mask covers all 12 samples, not just the block.
    ASSERT_TRUE(terrain_apply_patch(terrain, 1, 2, 2, 1, {0, 0}, std::vector<std::uint8_t>{0, 0xFF}));
    ASSERT_EQ(terrain.free.size(), 12u);
    EXPECT_EQ(std::count(terrain.free.begin(), terrain.free.end(), true), 1);
    EXPECT_TRUE(terrain.free[2 * 4 + 2]);
    EXPECT_TRUE(terrain_value(terrain).contains("free"));

    ASSERT_TRUE(terrain_apply_patch(terrain, 0, 0, 1, 1, {5}, std::nullopt));  // no flags: mask kept
    EXPECT_EQ(terrain.free.size(), 12u);

    // Clears the last flag that was set. The mask must go back to empty, or the published value
    // would keep a "free" member without a set flag.
    ASSERT_TRUE(terrain_apply_patch(terrain, 2, 2, 1, 1, {0}, std::vector<std::uint8_t>{0}));
    EXPECT_TRUE(terrain.free.empty());
    EXPECT_FALSE(terrain_value(terrain).contains("free"));
}

TEST(TerrainPatch, AMaskShorterThanTheGridIsExtendedFirst) {
    Terrain terrain = grid(4, 3);
    terrain.free = {true};  // as a document may leave it
    // Column 3 of row 2 is index 11, far beyond the single stored flag. The mask grows to 12 unset
    // flags before the write, and the flag already there is kept.
    ASSERT_TRUE(terrain_apply_patch(terrain, 3, 2, 1, 1, {0}, std::vector<std::uint8_t>{1}));
    ASSERT_EQ(terrain.free.size(), 12u);
    EXPECT_TRUE(terrain.free[0]);
    EXPECT_TRUE(terrain.free[11]);
}

// Random patches on a grid, checked against a plain model, and read back through the published
// text forms.
TEST(TerrainPatch, PatchedGridsReadBackTheSamplesWritten) {
    // With a fixed seed the generator yields the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(33);
    for (int round = 0; round < 50; ++round) {
        // Sizes run from 2 to 21, as a grid with fewer than 2 columns or rows is refused.
        const std::uint32_t cols = 2 + random() % 20;
        const std::uint32_t rows = 2 + random() % 20;
        Terrain terrain = grid(cols, rows);
        std::vector<std::int16_t> model(std::size_t{cols} * rows, 0);
        std::vector<bool> model_free(model.size(), false);
        for (int p = 0; p < 10; ++p) {
            const std::uint32_t pc = 1 + random() % cols, pr = 1 + random() % rows;
            // The offset goes up to cols - pc, so each patch fits and may touch the edge. The + 1
            // also keeps the divisor above 0 when the patch is as wide as the grid.
            const std::uint32_t c0 = random() % (cols - pc + 1), r0 = random() % (rows - pr + 1);
            std::vector<std::int16_t> samples(std::size_t{pc} * pr);
            std::vector<std::uint8_t> flags(samples.size());
            for (std::size_t i = 0; i < samples.size(); ++i) {
                // The cast keeps 16 bits, so samples span the full range including negative
                // heights.
                samples[i] = static_cast<std::int16_t>(random());
                // About one flag in five is set, with a value from 1 to 255, because any value but
                // 0 has to count.
                flags[i] = random() % 5 == 0 ? static_cast<std::uint8_t>(1 + random() % 255) : 0;
            }
            ASSERT_TRUE(terrain_apply_patch(terrain, c0, r0, pc, pr, samples, flags));
            for (std::uint32_t r = 0; r < pr; ++r) {
                for (std::uint32_t c = 0; c < pc; ++c) {
                    // Patches may overlap. The model is simply overwritten, so the latest patch
                    // decides each sample and each flag.
                    model[(r0 + r) * cols + c0 + c] = samples[r * pc + c];
                    model_free[(r0 + r) * cols + c0 + c] = flags[r * pc + c] != 0;
                }
            }
        }
        const auto value = terrain_value(terrain);
        EXPECT_EQ(decode_terrain_heights(value["heights"].get<std::string>()), model);
        // Starts with all flags unset, which is what a missing "free" member stands for.
        std::vector<bool> read_free(model.size(), false);
        if (value.contains("free")) {
            auto flags = read_terrain_free_mask(value["free"]);
            ASSERT_TRUE(flags);
            ASSERT_GE(flags->size(), model.size());
            // Flags are packed in bytes, so reading gives a multiple of 8. A grid of 9 samples
            // returns 16 flags, and up to 7 extra ones are cut off before the comparison.
            ASSERT_LT(flags->size(), model.size() + 8);
            std::copy_n(flags->begin(), model.size(), read_free.begin());
        }
        EXPECT_EQ(read_free, model_free);
    }
}

TEST(SameTerrain, AFlagMissingFromAMaskCountsAsUnset) {
    Terrain a = grid(2, 2);
    Terrain b = a;
    // The mask is longer than the grid's four samples but has no flag set, so it means the same as
    // no mask.
    b.free = std::vector<bool>(8, false);
    EXPECT_TRUE(same_terrain(a, b));
    b.free[3] = true;
    EXPECT_FALSE(same_terrain(a, b));
    // Starts again from an equal grid, so that each difference is tested alone.
    b = a;
    b.heights[0] = 1;
    EXPECT_FALSE(same_terrain(a, b));
    b = a;
    b.origin.y = 0.1;
    EXPECT_FALSE(same_terrain(a, b));
}

}  // namespace
}  // namespace velmora
