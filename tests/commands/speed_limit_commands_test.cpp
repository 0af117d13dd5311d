/*
 * Sends the speed limit commands through a harness and checks the stored maps, the undo steps, the
 * dirty flag and what the listener receives. Limits live in three maps, for tracks, blocks and
 * diverging legs, which get_speed_limits answers as one object. The tests start from the same
 * small layout, so id 0 is a straight and id 1 a turnout throughout.
 */
#include <gtest/gtest.h>

#include "commands/command_harness.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

CommandHarness layout_with_limits() {
    NetworkBuilder b;
    b.straight();  // 0
    b.turnout();   // 1
    b.block("B", at(0, straight_a), at(0, straight_b));
    return CommandHarness(std::move(b.infra));
}

TEST(SpeedLimitCommands, OnlyASpeedAboveZeroIsStored) {
    for (const json& removal : {json(0), json(-5), json(nullptr)}) {
        CommandHarness h = layout_with_limits();
        ASSERT_TRUE(h.call("set_track_speed_limit", {{"id", 0}, {"speed", 80}}).ok);
        ASSERT_TRUE(h.call("set_track_speed_limit", {{"id", 0}, {"speed", 120}}).ok);
        EXPECT_EQ(h.project().infra.speed_limits.tracks.at(0), 120.0);
        // 80 and then 120 leave one entry of 120, and the removal must erase that entry, not store
        // 0 or -5 as a limit.
        ASSERT_TRUE(h.call("set_track_speed_limit", {{"id", 0}, {"speed", removal}}).ok);
        EXPECT_TRUE(h.project().infra.speed_limits.tracks.empty()) << removal.dump();
    }
    CommandHarness h = layout_with_limits();
    ASSERT_TRUE(h.call("set_track_speed_limit", {{"id", 1}}).ok);  // nothing to remove: still a change
    EXPECT_EQ(h.undo_steps(), 1u);
    EXPECT_TRUE(h.project().dirty);
    EXPECT_EQ(h.published_paths(), std::vector<std::string>{"infra.speedLimits"});
}

TEST(SpeedLimitCommands, TargetsAreLookedUpAfterTheUndoStep) {
    CommandHarness h = layout_with_limits();
    EXPECT_EQ(h.error("set_track_speed_limit", {{"id", 9}, {"speed", 1}}), "Track not found");
    EXPECT_EQ(h.error("set_block_speed_limit", {{"id", 9}, {"speed", 1}}), "Block not found");
    EXPECT_EQ(h.error("set_diverging_speed_limit", {{"id", 9}, {"speed", 1}}), "Track not found");
    EXPECT_EQ(h.error("set_diverging_speed_limit", {{"id", 0}, {"speed", 1}}), "Not a turnout");
    // Four refusals leave four steps, because the step is recorded before the id is checked; the
    // dirty flag and the listener see nothing.
    EXPECT_EQ(h.undo_steps(), 4u);
    EXPECT_FALSE(h.project().dirty);
    EXPECT_TRUE(h.listener->values.empty());
}

TEST(SpeedLimitCommands, EachMapAndTheReply) {
    CommandHarness h = layout_with_limits();
    EXPECT_EQ(h.call("get_speed_limits").value, json::parse(R"({"tracks": {}, "blocks": {}, "diverging": {}})"));
    ASSERT_TRUE(h.call("set_track_speed_limit", {{"id", 1}, {"speed", 100}}).ok);
    ASSERT_TRUE(h.call("set_block_speed_limit", {{"id", 0}, {"speed", 60}}).ok);
    ASSERT_TRUE(h.call("set_diverging_speed_limit", {{"id", 1}, {"speed", 40.5}}).ok);
    EXPECT_EQ(h.call("get_speed_limits").value,
              json::parse(R"({"tracks": {"1": 100.0}, "blocks": {"0": 60.0}, "diverging": {"1": 40.5}})"));
    // The listener gets all three maps with a change, even when the command touched just one.
    EXPECT_EQ(h.listener->values.back().second, h.call("get_speed_limits").value);
}

}  // namespace
}  // namespace velmora
