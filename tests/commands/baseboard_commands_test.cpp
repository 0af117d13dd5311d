/*
 * Sends terrain and baseboard commands through a command harness and checks what each call leaves
 * behind: the reply or error key, the stored project, the number of undo steps and the paths
 * published to the listener. Small builders make the JSON arguments, with heights and flags sent
 * as base64 bytes. The two objects depend on each other: a terrain needs a baseboard to be
 * created, and the baseboard cannot be removed while a terrain stands on it.
 */
#include <gtest/gtest.h>

#include "commands/command_harness.hpp"
#include "platform/base64.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

const json square = {{"outline", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}}};

// cols and rows count samples, not cells: with the defaults, 11 samples at a spacing of 10 reach
// from 0 to 100 and just cover the square baseboard.
json grid(double cell_size = 10, std::uint32_t cols = 11, std::uint32_t rows = 11) {
    return {{"origin", {{"x", 0}, {"y", 0}}}, {"cellSize", cell_size}, {"cols", cols}, {"rows", rows}};
}

std::string bytes(std::vector<std::uint8_t> b) { return base64_encode(b); }

TEST(TerrainCommands, CreateChecksTheGridBeforeTheBaseboard) {
    struct Case {
        json args;
        std::string error;
    };
    // The first four cases lack a baseboard as well, so their errors show that the grid is judged
    // first. The refused values sit just outside the limits: cell sizes of 2 and 100 are accepted
    // further down, and 1000 x 1000 samples pass where 1000 x 1001 do not.
    const Case cases[] = {
        {grid(1.99), "terrain.error.invalid_cell_size"},
        {grid(100.01), "terrain.error.invalid_cell_size"},
        {grid(10, 1, 5), "terrain.error.invalid_size"},
        {grid(10, 1000, 1001), "terrain.error.too_large"},
        {grid(10), "terrain.error.no_baseboard"},
        {[] {
             json args = grid(10);
             args["baseboard"] = {{"outline", {{0, 0}, {10, 0}}}};
             return args;
         }(),
         "baseboard.error.corners"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        EXPECT_EQ(h.error("create_terrain", c.args), c.error) << c.args.dump();
        EXPECT_EQ(h.undo_steps(), 0u);
        EXPECT_FALSE(h.project().scenery.terrain);
        EXPECT_FALSE(h.project().dirty);
    }
}

TEST(TerrainCommands, CreateWithItsBaseboardInOneStep) {
    CommandHarness h;
    json args = grid(2, 1000, 1000);
    // The origin is stored rounded to tenths: 10.04 becomes 10.0 and -3.06 becomes -3.1.
    args["origin"] = {{"x", 10.04}, {"y", -3.06}};
    args["baseboard"] = square;
    ASSERT_TRUE(h.call("create_terrain", args).ok);
    EXPECT_EQ(h.undo_steps(), 1u);
    ASSERT_TRUE(h.project().baseboard);
    EXPECT_EQ(h.project().scenery.terrain->origin, (Point{10.0, -3.1}));
    const auto paths = h.published_paths();
    EXPECT_EQ(paths.front(), "baseboard");
    EXPECT_EQ(paths.back(), "scenery.terrain");
    // A new terrain has no flag set, and the key is then left out of the published value.
    EXPECT_FALSE(h.listener->values.back().second.contains("free"));

    // With a baseboard stored, a given one is ignored; an existing terrain is replaced by a flat one.
    h.project().scenery.terrain->heights[0] = 9;
    json again = grid(100, 2, 2);
    again["baseboard"] = {{"outline", {{0, 0}, {50, 0}, {0, 50}}}};
    ASSERT_TRUE(h.call("create_terrain", again).ok);
    EXPECT_EQ(h.project().baseboard->outline.size(), 4u);
    EXPECT_EQ(h.project().scenery.terrain->heights, std::vector<std::int16_t>(4, 0));
    EXPECT_EQ(h.published_paths().back(), "scenery.terrain");
    EXPECT_EQ(h.undo_steps(), 2u);
}

// Leaves one undo step and a terrain of 12 samples, and clears the recorded values so that a test
// sees just its own publications. EXPECT_TRUE is used because ASSERT_TRUE needs a function
// returning void.
CommandHarness with_terrain() {
    CommandHarness h;
    json args = grid(10, 4, 3);
    args["baseboard"] = square;
    EXPECT_TRUE(h.call("create_terrain", args).ok);
    h.listener->values.clear();
    return h;
}

// Each sample is two bytes of value 1, read back as 0x0101. The sample count is passed apart from
// cols and rows so that a patch can disagree with its own size.
json patch(std::uint32_t col, std::uint32_t row, std::uint32_t cols, std::uint32_t rows, std::size_t samples) {
    return {{"col", col}, {"row", row}, {"cols", cols}, {"rows", rows},
            {"heights", bytes(std::vector<std::uint8_t>(2 * samples, 1))}};
}

TEST(TerrainCommands, PatchRefusalsLeaveNoStep) {
    struct Case {
        json args;
        std::string error;
    };
    json odd = patch(0, 0, 1, 1, 1);
    odd["heights"] = bytes({1, 2, 3});
    json bad_free = patch(0, 0, 1, 1, 1);
    bad_free["free"] = "A";
    // The terrain is 4 x 3, so column 3 plus 2 columns ends at 5, past the edge. The two large
    // cases aim at 32-bit overflow: 0xFFFFFFFF + 2 would wrap to 1, and 65536 * 65536 would wrap
    // to 0 and match the zero samples sent.
    const Case cases[] = {
        {odd, "terrain.error.invalid_heights"},
        {bad_free, "terrain.error.invalid_heights"},
        {patch(3, 0, 2, 1, 2), "terrain.error.invalid_patch"},
        {patch(0xFFFFFFFFu, 0, 2, 1, 2), "terrain.error.invalid_patch"},
        {patch(0, 0, 65536, 65536, 0), "terrain.error.invalid_patch"},
        {patch(0, 0, 2, 2, 3), "terrain.error.invalid_patch"},
    };
    for (const Case& c : cases) {
        CommandHarness h = with_terrain();
        const std::size_t steps = h.undo_steps();
        const Terrain before = *h.project().scenery.terrain;
        EXPECT_EQ(h.error("apply_terrain_patch", c.args), c.error) << c.args.dump();
        EXPECT_EQ(h.undo_steps(), steps);
        EXPECT_EQ(*h.project().scenery.terrain, before);
        EXPECT_TRUE(h.listener->values.empty());
    }
    CommandHarness none;
    EXPECT_EQ(none.error("apply_terrain_patch", patch(0, 0, 1, 1, 1)), "terrain.error.no_terrain");
}

TEST(TerrainCommands, PatchesSamplesAndFlags) {
    CommandHarness h = with_terrain();
    json p = patch(2, 1, 2, 2, 4);  // ends on the last column and row
    p["free"] = bytes({0, 0, 0, 0});
    ASSERT_TRUE(h.call("apply_terrain_patch", p).ok);
    // Samples lie row by row, so row 1, column 2 has the index 1 * 4 + 2 = 6.
    EXPECT_EQ(h.project().scenery.terrain->heights[1 * 4 + 2], 0x0101);
    EXPECT_TRUE(h.project().scenery.terrain->free.empty());

    json flags = patch(0, 0, 3, 1, 3);
    flags["free"] = bytes({1, 0, 2});  // set, clear, set: the first packed byte is 5
    ASSERT_TRUE(h.call("apply_terrain_patch", flags).ok);
    // The published flags cover the whole terrain, not the patch: 12 samples at one bit each take
    // two bytes.
    EXPECT_EQ(h.listener->values.back().second["free"], bytes({5, 0}));

    json clear = patch(0, 0, 3, 1, 3);
    clear["free"] = bytes({0, 0, 0});
    ASSERT_TRUE(h.call("apply_terrain_patch", clear).ok);
    // Once no flag is set any more, the vector is empty again rather than full of zeros.
    EXPECT_TRUE(h.project().scenery.terrain->free.empty());
    // One step comes from creating the terrain and one from each of the three patches.
    EXPECT_EQ(h.undo_steps(), 4u);
}

TEST(TerrainCommands, DeleteTerrainAndTheBaseboard) {
    CommandHarness empty;
    // Removing something that is not there succeeds, but records no step and leaves the project
    // clean.
    ASSERT_TRUE(empty.call("delete_terrain").ok);
    ASSERT_TRUE(empty.call("set_baseboard", {{"baseboard", nullptr}}).ok);
    EXPECT_EQ(empty.undo_steps(), 0u);
    EXPECT_FALSE(empty.project().dirty);

    CommandHarness h = with_terrain();
    // A missing argument means the same as null, a removal.
    EXPECT_EQ(h.error("set_baseboard", json::object()), "baseboard.error.terrain_needs_it");
    ASSERT_TRUE(h.call("delete_terrain").ok);
    EXPECT_EQ(h.listener->values.back(), std::pair(std::string("scenery.terrain"), json(nullptr)));
    EXPECT_TRUE(h.project().baseboard);
    ASSERT_TRUE(h.call("set_baseboard").ok);
    EXPECT_FALSE(h.project().baseboard);
    EXPECT_EQ(h.listener->values.back(), std::pair(std::string("baseboard"), json(nullptr)));
    EXPECT_EQ(h.project().undo_stack.back().label, "history.delete_baseboard");
    EXPECT_EQ(h.call("get_baseboard").value, nullptr);
}

TEST(TerrainCommands, SetBaseboardRefitsTheTerrainAndPublishesItOnlyWhenItChanged) {
    CommandHarness h = with_terrain();  // 4 x 3 samples over 0..30 by 0..20
    ASSERT_TRUE(h.call("set_baseboard", {{"baseboard", square}}).ok);
    EXPECT_EQ(h.published_paths(), (std::vector<std::string>{"baseboard", "scenery.terrain"}));
    // The cell size of 10 is kept, so a side of 100 needs 100 / 10 + 1 = 11 columns. The same
    // outline sent again finds the terrain already fitting, and the baseboard is published alone.
    EXPECT_EQ(h.project().scenery.terrain->cols, 11u);
    h.listener->values.clear();
    ASSERT_TRUE(h.call("set_baseboard", {{"baseboard", square}}).ok);
    EXPECT_EQ(h.published_paths(), std::vector<std::string>{"baseboard"});
    EXPECT_EQ(h.project().undo_stack.back().label, "history.edit_baseboard");
    EXPECT_EQ(h.call("get_baseboard").value["outline"].size(), 4u);

    const std::size_t steps = h.undo_steps();
    // At a cell size of 10 this outline needs 10001 samples a side, about 100 million in all.
    EXPECT_EQ(h.error("set_baseboard", {{"baseboard", {{"outline", {{0, 0}, {1e5, 0}, {1e5, 1e5}, {0, 1e5}}}}}}),
              "terrain.error.too_large");
    EXPECT_EQ(h.undo_steps(), steps);
}

}  // namespace
}  // namespace velmora
