/*
 * Reads tracks back through commands after a load or an edit and compares the parsed value or the
 * exact reply text. One test loads a document with unknown pieces, the other adds two equal pieces
 * and gives one of them the optional members.
 */
#include <gtest/gtest.h>

#include "fixtures/command_harness.hpp"
#include "project/project_catalogue.hpp"

using namespace velmora;
using nlohmann::json;

TEST(GetSkippedTracks, HandsOverTheTracksTheLastLoadDroppedOnce) {
    fixtures::CommandHarness h;
    ASSERT_TRUE(h.call("load_project", {{"path", fixtures::fixture_path("documents/unknown_piece.vlm")}}).ok);
    const auto first = h.call("get_skipped_tracks");
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.text, R"([{"id":1,"vendor":"Generic","reference":"999"},{"id":3,"vendor":"Peco","reference":"NOPE"}])");
    // Reading the list empties it, so a second call answers an empty array.
    EXPECT_EQ(h.call("get_skipped_tracks").text, "[]");
    // The tracks that stayed keep their ids, 0 and 2, with gaps where 1 and 3 were dropped.
    EXPECT_EQ(h.call("get_tracks").value, json({0, 2}));
}

TEST(GetTrack, WritesTheOptionalMembersOnlyWhenSet) {
    fixtures::CommandHarness h;
    build_track_catalogue(h.open());
    const json at_origin = {{"vendor", "Generic"}, {"reference", "002"}, {"position", {0, 0}}, {"rotation", 0}};
    const TrackID plain = h.call("add_track_instance", at_origin).value.get<TrackID>();
    json raised = at_origin;
    raised["altitude"] = 10;
    const TrackID measured = h.call("add_track_instance", raised).value.get<TrackID>();
    ASSERT_TRUE(h.call("set_tracks_real_length", {{"ids", {measured}}, {"total", 98.5}}).ok);

    const auto bare = h.call("get_track", {{"id", plain}});
    ASSERT_TRUE(bare.ok);
    EXPECT_EQ(bare.value["port_offsets"], json::object()) << "always written";
    EXPECT_FALSE(bare.value.contains("port_altitudes"));
    EXPECT_FALSE(bare.value.contains("real_length"));
    // The text is compared because nlohmann::json sorts its keys, so the parsed value cannot show
    // the order in which members were written.
    EXPECT_TRUE(bare.text.starts_with(R"({"id":0,"vendor":"Generic","reference":"002","definition":)")) << bare.text;

    const auto full = h.call("get_track", {{"id", measured}});
    EXPECT_EQ(full.value["real_length"], 98.5);
    EXPECT_EQ(full.value["port_altitudes"].size(), 2u);
    EXPECT_TRUE(full.text.ends_with(R"(,"real_length":98.5})")) << full.text;

    ASSERT_TRUE(h.call("delete_track_instance", {{"id", plain}}).ok);
    EXPECT_TRUE(h.call("get_track", {{"id", plain}}).value.is_null());
    EXPECT_EQ(h.call("get_tracks").value, json({measured}));
}
