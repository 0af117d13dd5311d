/*
 * Runs the block commands on a small track network and checks replies, stored blocks and sensors,
 * published events and undo steps. The fixture builds the network directly in the open project,
 * attaches a recorder and then creates its block by command, so later calls work on state made the
 * way the program makes it. Most of the detail concerns moving a block's ends: sensors lying at
 * the old ends have to follow, those inside stay, and the lookup tables must match afterwards. The
 * recorder keeps everything since it was attached, so a test clears it before the call it watches.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/command_harness.hpp"
#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"

using namespace velmora;
using namespace velmora::fixture;
using nlohmann::json;

namespace {

// Commands take a port as the array [track, port], while get_block answers with an object naming
// both.
json port(PortReference p) { return json{p.track, p.port}; }

// Three straights in a row (s0 b–a s1 b–a s2), a 200 mm flexible track apart, and a block over
// the three straights.
struct Blocks : fixtures::CommandHarness {
    std::shared_ptr<RecordingListener> recorded;
    std::vector<TrackID> s;
    TrackID flex = 0;
    BlockID block = 0;
    inline static constexpr DefinitionID flex_def = 700;
    inline static constexpr PortID flex_a = 701, flex_b = 702;
    inline static constexpr PathID flex_path = 703;

    // The order matters: the network is put in place without a command, so its derived tables have
    // to be rebuilt before create_block is called, and the recorder must point at the network that
    // has already been moved into the project.
    Blocks() {
        NetworkBuilder builder;
        s = builder.chain(3);
        builder.define(flex_def, "FLEX", TrackType::Flexible, {flex_a, flex_b}, {{flex_path, flex_a, flex_b, 914.0, {}}});
        flex = builder.place(flex_def, flex_path);
        // This length belongs to the placed track and takes the place of the 914 mm in the
        // definition: the far end of flex is at abscissa 200, which the sensor cases below rely
        // on.
        builder.infra.tracks.find(flex)->flexible_data = FlexibleData{{}, 200.0};
        open().infra = std::move(builder.infra);
        rebuild_infrastructure(open().infra);
        recorded = record(open().infra);
        block = create("Main", at(s[0], straight_a), at(s[2], straight_b));
    }

    BlockID create(std::string name, PortReference from, PortReference to) {
        const auto answer = call("create_block", {{"name", name}, {"from", port(from)}, {"to", port(to)}});
        EXPECT_TRUE(answer.ok) << answer.text;
        return answer.value.get<BlockID>();
    }
    // Positions travel as [track, path, abscissa]. The sensor is tied to the fixture's own block,
    // so it is that block's ends it may follow later.
    SensorID sensor(NetworkPosition from, NetworkPosition to) {
        const auto answer = call("create_sensor", {{"address", {{"type", "S88"}, {"module", 1}, {"port", 1}}},
                                                   {"isInverted", false},
                                                   {"from", {from.track_id, from.path_id, from.abscissa}},
                                                   {"to", {to.track_id, to.path_id, to.abscissa}},
                                                   {"blockId", block}});
        EXPECT_TRUE(answer.ok) << answer.text;
        return answer.value.get<SensorID>();
    }
    // A failed ASSERT here returns from this helper alone; the calling test goes on with its own
    // checks.
    void move(PortReference from, PortReference to) {
        const auto answer =
            call("update_block_boundaries", {{"id", block}, {"from", port(from)}, {"to", port(to)}});
        ASSERT_TRUE(answer.ok) << answer.text;
        ASSERT_TRUE(answer.value.is_null());
    }
    // Looks the sensor up anew each time, so a test reads the state after the last command. The id
    // must exist, as the result is dereferenced unchecked.
    const Sensor& get(SensorID id) { return *open().infra.sensors.find(id); }
};

NetworkPosition on(TrackID track, PathID path, double abscissa) { return NetworkPosition{track, path, abscissa}; }

}  // namespace

TEST(UpdateBlockBoundaries, ExchangedEndsTurnTheSensorRound) {
    Blocks b;
    // Each straight is 100 mm long, so this sensor covers the block's full 300 mm, with both its
    // ends at the block's ends.
    const SensorID id = b.sensor(on(b.s[0], straight_path, 0.0), on(b.s[2], straight_path, 100.0));
    b.move(at(b.s[2], straight_b), at(b.s[0], straight_a));
    // From stays where the old from end was (now the new to end), and likewise for to.
    EXPECT_EQ(b.get(id).from, on(b.s[0], straight_path, 0.0));
    // Both stored positions are unchanged while the block now runs the other way, so seen from the
    // block the sensor is reversed: its from lies at the block's to end.
    EXPECT_EQ(b.get(id).to, on(b.s[2], straight_path, 100.0));
    EXPECT_EQ(b.open().infra.blocks.find(b.block)->from, at(b.s[2], straight_b));
    EXPECT_EQ(b.open().undo_stack.back().label, "history.update_block");
}

TEST(UpdateBlockBoundaries, FollowsTheEndsItLayAtByPosition) {
    struct Case {
        const char* name;
        NetworkPosition from, to;        // the sensor before
        PortReference new_from, new_to;  // the block's new ends
        NetworkPosition moved_from, moved_to;
    };
    // The cases need track ids before their own fixture exists. Every Blocks is built by the same
    // steps and so gets the same ids, which lets this one lend them to the others.
    Blocks probe;
    const auto& s = probe.s;
    // A sensor end follows a block end when it lies less than about half a millimetre from it: 0.4
    // follows, 0.5 stays. If both ends lie at block ends, both follow, whatever the new length, so
    // 300 mm become 200 on flex. If just one does, the other is placed inward by the covered
    // length: 30 mm from the start of s1 gives 30.
    const Case cases[] = {
        {"both ends at the old ends, block shortened", on(s[0], straight_path, 0.0), on(s[2], straight_path, 100.0),
         at(s[1], straight_a), at(s[2], straight_b), on(s[1], straight_path, 0.0), on(s[2], straight_path, 100.0)},
        {"within 0.4 mm counts as at the end", on(s[0], straight_path, 0.4), on(s[2], straight_path, 99.6),
         at(s[1], straight_a), at(s[2], straight_b), on(s[1], straight_path, 0.0), on(s[2], straight_path, 100.0)},
        {"0.5 mm away does not", on(s[0], straight_path, 0.5), on(s[2], straight_path, 99.5),
         at(s[1], straight_a), at(s[2], straight_b), on(s[0], straight_path, 0.5), on(s[2], straight_path, 99.5)},
        {"from at the start, to inside: moved inward by its length", on(s[0], straight_path, 0.0),
         on(s[0], straight_path, 30.0), at(s[1], straight_a), at(s[2], straight_b), on(s[1], straight_path, 0.0),
         on(s[1], straight_path, 30.0)},
        {"a 300 mm sensor onto a 200 mm flexible track: half the track inward", on(s[0], straight_path, 0.0),
         on(s[2], straight_path, 100.0), at(probe.flex, Blocks::flex_a), at(probe.flex, Blocks::flex_b),
         on(probe.flex, Blocks::flex_path, 0.0), on(probe.flex, Blocks::flex_path, 200.0)},
        {"ends no path joins: the sensor stays", on(s[0], straight_path, 0.0), on(s[2], straight_path, 100.0),
         at(s[0], straight_a), at(probe.flex, Blocks::flex_b), on(s[0], straight_path, 0.0),
         on(s[2], straight_path, 100.0)},
    };
    for (const Case& c : cases) {
        // A fresh network for each case, as the move changes both the block and the sensor.
        Blocks b;
        const SensorID id = b.sensor(c.from, c.to);
        b.move(c.new_from, c.new_to);
        EXPECT_EQ(b.get(id).from, c.moved_from) << c.name;
        EXPECT_EQ(b.get(id).to, c.moved_to) << c.name;
        const Block& block = *b.open().infra.blocks.find(b.block);
        EXPECT_EQ(block.from, c.new_from) << c.name << ": the new ends stay in every case";
        EXPECT_EQ(block.to, c.new_to) << c.name;
    }
}

TEST(UpdateBlockBoundaries, ASensorMovedInwardOntoABlockOfOneTrackGoesAtMostHalfWay) {
    Blocks b;
    // 250 mm covered, from at the block's start and to inside it.
    const SensorID id = b.sensor(on(b.s[0], straight_path, 0.0), on(b.s[2], straight_path, 50.0));
    b.move(at(b.flex, Blocks::flex_a), at(b.flex, Blocks::flex_b));
    EXPECT_EQ(b.get(id).from, on(b.flex, Blocks::flex_path, 0.0));
    // The 250 mm would run past the end of the track, so the smaller value wins: min(250, 200 / 2)
    // = 100.
    EXPECT_EQ(b.get(id).to, on(b.flex, Blocks::flex_path, 100.0)) << "half of the 200 mm flexible track";
}

TEST(UpdateBlockBoundaries, PublishesEverySensorOfTheBlockAndRebuildsTheTables) {
    Blocks b;
    // Neither end lies at an end of the block, yet the sensor is still published once when the
    // block's ends move.
    b.sensor(on(b.s[0], straight_path, 10.0), on(b.s[0], straight_path, 20.0));
    b.recorded->events.clear();
    b.move(at(b.s[1], straight_a), at(b.s[2], straight_b));
    const auto& events = b.recorded->events;
    EXPECT_EQ(std::count(events.begin(), events.end(), "block_changed"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "sensor_changed"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "routes_changed"), 1);
    // These queries answer from the rebuilt tables: s[0] no longer belongs to the block, so a
    // lookup there gives null, while s[1] still finds it.
    EXPECT_EQ(b.call("get_block_tracks", {{"id", b.block}}).value, json({b.s[1], b.s[2]}));
    EXPECT_EQ(b.call("get_block_at_position", {{"trackId", b.s[1]}}).value["id"], b.block);
    EXPECT_TRUE(b.call("get_block_at_position", {{"trackId", b.s[0]}}).value.is_null());
}

TEST(BlockCommands, CreateWithUnjoinedPortsAndTheQueries) {
    Blocks b;
    // Creating a block does not require a path between its ports; the missing path shows up when
    // its tracks are asked for.
    const BlockID apart = b.create("Apart", at(b.s[0], straight_a), at(b.flex, Blocks::flex_b));
    EXPECT_EQ(b.call("get_block_tracks", {{"id", apart}}).value, "No path found");
    EXPECT_EQ(b.call("get_block_tracks", {{"id", 99}}).value, "Block not found");
    EXPECT_EQ(b.call("get_blocks").value, json({b.block, apart}));
    const auto one = b.call("get_block", {{"id", apart}});
    // The raw text is compared because the order of the keys counts here, and a parsed
    // nlohmann::json object would sort them by name.
    EXPECT_EQ(one.text, R"({"id":)" + std::to_string(apart) + R"(,"name":"Apart","from":{"track":)" +
                            std::to_string(b.s[0]) + R"(,"port":)" + std::to_string(straight_a) +
                            R"(},"to":{"track":)" + std::to_string(b.flex) + R"(,"port":)" +
                            std::to_string(Blocks::flex_b) + R"(},"reserved_by":null,"occupied":false})");
    // An unknown id is answered with null here, whereas get_block_tracks reports it as an error.
    EXPECT_TRUE(b.call("get_block", {{"id", 99}}).value.is_null());

    ASSERT_TRUE(b.call("update_block_name", {{"id", apart}, {"name", "Siding"}}).ok);
    EXPECT_EQ(b.open().infra.blocks.find(apart)->name, "Siding");
    EXPECT_EQ(b.open().undo_stack.back().label, "history.update_block_name");

    // Ids are not reused.
    ASSERT_TRUE(b.call("delete_block", {{"id", apart}}).ok);
    EXPECT_EQ(b.create("Next", at(b.s[0], straight_a), at(b.s[0], straight_b)), apart + 1);
}

TEST(DeleteBlock, PublishesTheSpeedLimitsOnlyWhenTheBlockHadOne) {
    for (bool limited : {false, true}) {
        Blocks b;
        // Written straight into the model, so no command publishes the limit before the deletion
        // does.
        if (limited) b.open().infra.speed_limits.blocks[b.block] = 30.0;
        b.recorded->values.clear();
        ASSERT_TRUE(b.call("delete_block", {{"id", b.block}}).ok);
        // The projection compares just the path of each recorded pair; the published value is not
        // looked at.
        const auto limits = std::ranges::count(b.recorded->values, "infra.speedLimits",
                                               &std::pair<std::string, json>::first);
        EXPECT_EQ(limits, limited ? 1 : 0);
        EXPECT_TRUE(b.open().infra.speed_limits.blocks.empty());
        EXPECT_EQ(b.open().undo_stack.back().label, "history.delete_block");
    }
}

TEST(BlockCommands, AnUnknownIdLeavesTheRecordedStep) {
    // The ports in the second payload name track 0, but the reply is still about the block.
    const std::pair<const char*, json> cases[] = {
        {"update_block_name", {{"id", 99}, {"name", "x"}}},
        {"update_block_boundaries", {{"id", 99}, {"from", {0, 0}}, {"to", {0, 0}}}},
        {"delete_block", {{"id", 99}}},
    };
    for (const auto& [command, payload] : cases) {
        Blocks b;
        // Building the fixture ran a command, so the flag is cleared first; if it were set
        // afterwards, the refused call would have done it.
        b.open().dirty = false;
        const std::size_t steps = b.open().undo_stack.size();
        EXPECT_EQ(b.call(command, payload).value, "Block not found") << command;
        // Unlike force_clear_block, these commands leave one more undo step behind even when the
        // id is refused.
        EXPECT_EQ(b.open().undo_stack.size(), steps + 1) << command;
        EXPECT_FALSE(b.open().dirty) << command;
    }
}

TEST(ForceClearBlock, EndsTheClaimingTrainsTravelAndFreesTheBlock) {
    struct Case {
        const char* name;
        bool reserved, occupied, travelling;
        std::vector<std::string> events;
    };
    // The events are compared in order: the travel is removed before the block is reported, and
    // ending a travel gives two block_changed events, while clearing a mere claim or occupation
    // gives one. A block that is already clear publishes nothing.
    const Case cases[] = {
        {"free and unclaimed: nothing to publish", false, false, false, {}},
        {"claimed by a travelling train", true, true, true,
         {"active_travel_removed", "block_changed", "block_changed"}},
        {"claimed by a train without a travel", true, false, false, {"block_changed"}},
        {"occupied only", false, true, false, {"block_changed"}},
    };
    constexpr TrainID train_id = 5;
    for (const Case& c : cases) {
        Blocks b;
        Project& project = b.open();
        Train train;
        train.id = train_id;
        train.target_speed = 80.0;
        project.trains.entities.emplace(train_id, train);
        // The same reference is read again after the call, so the checks see the block as the
        // command changed it in place.
        Block& block = *project.infra.blocks.find(b.block);
        if (c.reserved) block.reserved_by = train_id;
        block.occupied = c.occupied;
        if (c.travelling) {
            Travel travel;
            // The travel is filed under the same id that reserved_by holds; that id is what links
            // the block to the journey to be ended.
            travel.from = BlockEnd{b.block, BlockSide::End};
            project.supervisor.active.emplace(train_id, travel);
        }
        project.dirty = false;
        const std::size_t steps = project.undo_stack.size();
        b.recorded->events.clear();

        const auto answer = b.call("force_clear_block", {{"id", b.block}});
        ASSERT_TRUE(answer.ok) << c.name << ": " << answer.text;
        EXPECT_TRUE(answer.value.is_null()) << c.name;
        EXPECT_FALSE(block.reserved_by) << c.name;
        EXPECT_FALSE(block.occupied) << c.name;
        EXPECT_TRUE(project.supervisor.active.empty()) << c.name;
        // Ending a travel stops its train, from 80 to 0. A train that merely holds the claim keeps
        // its speed.
        EXPECT_EQ(project.trains.find(train_id)->target_speed, c.travelling ? 0.0 : 80.0) << c.name;
        EXPECT_EQ(b.recorded->events, c.events) << c.name;
        EXPECT_EQ(project.undo_stack.size(), steps) << c.name << ": no undo step";
        EXPECT_FALSE(project.dirty) << c.name;
    }
}

TEST(ForceClearBlock, AnUnknownIdIsRefusedWithoutAStep) {
    Blocks b;
    const std::size_t steps = b.open().undo_stack.size();
    EXPECT_EQ(b.call("force_clear_block", {{"id", 99}}).value, "Block not found");
    // No step is recorded on this refusal, just as none is when the command succeeds.
    EXPECT_EQ(b.open().undo_stack.size(), steps);
}
