/*
 * Checks the reading of a Terrain from json: the base64 height samples, the base64 free mask, and
 * the record that holds both. The two decoders are tested alone first, then through
 * terrain_from_value, which adds checks on grid size, cell size and sample count. Height faults
 * come back as one fixed key, whereas mask faults carry the decoder's own message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/document/terrain_reader.hpp"
#include "project/document/terrain_values.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;

TEST(TerrainHeights, DecodesLittleEndianSamples) {
    EXPECT_EQ(*decode_terrain_heights(""), std::vector<std::int16_t>{});
    EXPECT_EQ(*decode_terrain_heights("AAA="), std::vector<std::int16_t>{0});
    // Each sample is two bytes, low byte first, in two's complement: 10 is 0A 00 and -10 is F6 FF.
    // An odd number of bytes cannot be split into samples and is refused below.
    EXPECT_EQ(*decode_terrain_heights("CgD2/wAA/38="), (std::vector<std::int16_t>{10, -10, 0, 32767}));
    EXPECT_EQ(*decode_terrain_heights("AQACAAMABAAFAACA"), (std::vector<std::int16_t>{1, 2, 3, 4, 5, -32768}));
    // One byte, two bytes without their padding, and text that is no base64 at all.
    for (const char* bad : {"AA==", "AAA", "A", "AA=A", "@@@@", "AAE"}) {
        SCOPED_TRACE(bad);
        auto r = decode_terrain_heights(bad);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "terrain.error.invalid_heights");
    }
}

TEST(TerrainFreeMask, EightFlagsPerByteLowBitFirst) {
    const std::vector<bool> all(8, true);
    EXPECT_EQ(*read_terrain_free_mask(json("/w==")), all);
    EXPECT_EQ(*read_terrain_free_mask(json("AQ==")),
              (std::vector<bool>{true, false, false, false, false, false, false, false}));
    // The second byte has just its bit 1 set, and the flags of a byte start at eight times its
    // index, so the one true flag is 8 + 1 = 9.
    auto two = read_terrain_free_mask(json("AAI="));
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ((*two)[i], i == 9) << i;
    EXPECT_TRUE(read_terrain_free_mask(json(""))->empty());
}

TEST(TerrainFreeMask, RefusalsCarryTheDecoderMessage) {
    struct Case {
        json value;
        std::string error;
    };
    // The symbol in a message is the character code and the offset counts from 0: 36 is `$`, 61 is
    // `=` and 82 is `R`. AQ== is accepted above while AR== is not, because two symbols carry 12
    // bits for one byte and the 4 left over must be zero.
    const std::vector<Case> cases = {
        {json(5), "invalid type: integer `5`, expected a string"},
        {json(nullptr), "invalid type: null, expected a string"},
        {json("AQ$="), "Invalid symbol 36, offset 2."},
        {json("AQ==AQ=="), "Invalid symbol 61, offset 2."},
        {json("AQIDA"), "Invalid input length: 5"},
        {json("AR=="), "Invalid last symbol 82, offset 1."},
        {json("AQ"), "Invalid padding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = read_terrain_free_mask(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

// A 2 x 2 grid: four samples in eight bytes.
json grid(json overrides = json::object()) {
    json t = R"({"origin": {"x": 1.5, "y": -2}, "cell_size": 10, "cols": 2, "rows": 2,
                 "heights": "CgD2/wAA/38="})"_json;
    for (auto& [k, v] : overrides.items()) {
        // A null override takes the member out, except for free, where null is stored so that its
        // refusal as a value can be tested.
        if (v.is_null() && k != "free") {
            t.erase(k);
        } else {
            t[k] = v;
        }
    }
    return t;
}

TEST(TerrainReader, ReadsAGrid) {
    auto r = terrain_from_value(grid({{"free", "/w=="}, {"comment", 1}}));
    ASSERT_TRUE(r) << r.error();
    // There are two layers: the result says whether reading succeeded, and the optional inside it
    // whether there is a terrain. A json null, at the end of this test, succeeds with no terrain.
    ASSERT_TRUE(*r);
    const Terrain& t = **r;
    EXPECT_EQ(t.origin, (Point{1.5, -2.0}));
    EXPECT_EQ(t.cell_size, 10.0);
    EXPECT_EQ(t.cols, 2u);
    EXPECT_EQ(t.rows, 2u);
    EXPECT_EQ(t.heights, (std::vector<std::int16_t>{10, -10, 0, 32767}));
    EXPECT_EQ(t.free, std::vector<bool>(8, true));  // eight flags whatever the grid

    auto plain = terrain_from_value(grid());
    ASSERT_TRUE(plain && *plain);
    EXPECT_TRUE((*plain)->free.empty());

    // The free mask comes last and has a default, so five of the six elements are enough.
    auto array = terrain_from_value(R"([[0, 0], 2.5, 2, 2, "CgD2/wAA/38="])"_json);
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ((*array)->cell_size, 2.5);

    auto none = terrain_from_value(json(nullptr));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST(TerrainReader, Refusals) {
    struct Case {
        json value;
        std::string error;
    };
    // The grid size is judged before the samples are counted against it: 1001 x 1000 is called too
    // large although just four samples are there, and cols 0 is refused although empty heights
    // would match it. Two sides of 4294967295 would multiply to 1 in 32 bits, so a wrapped product
    // would slip under the limit.
    const std::vector<Case> cases = {
        {grid({{"heights", "AA=="}}), "terrain.error.invalid_heights"},
        {grid({{"heights", 3}}), "invalid type: integer `3`, expected a string"},
        {grid({{"free", 3}}), "invalid type: integer `3`, expected a string"},
        {grid({{"free", nullptr}}), "invalid type: null, expected a string"},
        {grid({{"free", "AR=="}}), "Invalid last symbol 82, offset 1."},
        {grid({{"cols", -2}}), "invalid value: integer `-2`, expected u32"},
        {grid({{"rows", 2.0}}), "invalid type: floating point `2.0`, expected u32"},
        {grid({{"origin", "here"}}), "invalid type: string \"here\", expected struct Point"},
        {grid({{"origin", nullptr}}), "missing field `origin`"},
        {grid({{"heights", nullptr}}), "missing field `heights`"},
        {grid({{"cell_size", nullptr}, {"rows", nullptr}}), "missing field `cell_size`"},
        // "cell_size" < "cols" < "free" < "heights" in byte order: the first faulty one decides.
        {grid({{"heights", 1}, {"cols", "x"}, {"cell_size", "y"}}), "invalid type: string \"y\", expected f64"},
        {grid({{"heights", 1}, {"free", 2}}), "invalid type: integer `2`, expected a string"},
        {R"([[0, 0], 2.5, 2, 2])"_json, "invalid length 4, expected struct Terrain with 6 elements"},
        {R"([[0, 0], 2.5, 2, 2, "CgD2/wAA/38=", "", 0])"_json, "invalid length 7, expected fewer elements in array"},
        {json(true), "invalid type: boolean `true`, expected struct Terrain"},
        // Grids no later operation could rely on.
        {grid({{"heights", ""}}), "terrain.error.invalid_heights"},
        {grid({{"heights", "AAAAAAAA"}}), "terrain.error.invalid_heights"},  // three samples for four
        {grid({{"cols", 1}, {"heights", "AAAAAA=="}}), "terrain.error.invalid_size"},
        {grid({{"cols", 0}, {"heights", ""}}), "terrain.error.invalid_size"},
        {grid({{"rows", 1}, {"heights", "AAAAAA=="}}), "terrain.error.invalid_size"},
        {grid({{"cols", 1001}, {"rows", 1000}}), "terrain.error.too_large"},
        {grid({{"cols", 4294967295u}, {"rows", 4294967295u}}), "terrain.error.too_large"},
        {grid({{"cell_size", 0}}), "terrain.error.invalid_cell_size"},
        {grid({{"cell_size", -10}}), "terrain.error.invalid_cell_size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = terrain_from_value(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(TerrainReader, TheLargestGridIsAccepted) {
    // 2,000,000 zero bytes: 666,666 full groups and a last one of two bytes, "AAA=".
    std::string text(2'666'668, 'A');
    text.back() = '=';
    json t = grid({{"cols", 1000}, {"rows", 1000}});
    // Replaces the four samples of the base record, since 1000 x 1000 needs 1,000,000 samples of
    // two bytes. This is the limit itself: one more column is refused above as too large.
    t["heights"] = text;
    auto r = terrain_from_value(t);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)->heights.size(), 1'000'000u);
}

}  // namespace
}  // namespace velmora
