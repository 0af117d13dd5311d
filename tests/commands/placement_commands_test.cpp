/*
 * Places locomotives on the small layout, moves them and takes them off, and checks the trains,
 * block reservations, orders, undo steps and refusals that follow. Outside Auto a place is
 * accepted even on top of another train; in Auto the command refuses blocks that are reserved or
 * occupied by others and ranges that meet another train. Most tests therefore put their first
 * train down before they set the mode to Auto, then place again. Positions follow from two
 * lengths: a train is 60 mm long, 30 mm to each side of the given middle, and a straight track is
 * 100 mm.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/operation_layout.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "platform/json_writer.hpp"
#include "project/recent_projects.hpp"

namespace velmora {
namespace {

using namespace fixture;
using nlohmann::json;

// "#" and the id, as refusals name what has no name.
std::string unnamed(std::uint32_t id) {
    std::string text = "#";
    text += std::to_string(id);
    return text;
}

// The shape of a translatable refusal. It is compared as a whole with the answer, so an extra or
// missing parameter fails too.
json message(std::string key, json params) { return {{"key", std::move(key)}, {"params", std::move(params)}}; }

// Parsed back from the writer's text, so the comparison is by value and the order of members does
// not matter.
json block_json(const Block& block) {
    std::string text;
    JsonWriter w(text);
    write_json(w, block);
    return json::parse(text);
}

TEST(PlacementCommands, PlacingStopsTheTrainReservesItsBlocksAndRepliesTheFrontBlock) {
    OperationLayout layout;
    Project& project = layout.project();
    const TrainID train = layout.add_train("runner");
    // The lost position and the old sensor passage give the placement something to clear.
    layout.train(train).position_lost = true;
    layout.train(train).recent_sensors.push_back(SensorPassage{});

    auto placed = layout.place(train, layout.s[1], 50.0);
    ASSERT_TRUE(placed.ok) << placed.value.dump();
    EXPECT_EQ(placed.value, block_json(layout.block_record('A')));
    EXPECT_EQ(layout.block_record('A').reserved_by, train);
    EXPECT_TRUE(layout.block_record('A').occupied);
    const Train& t = layout.train(train);
    EXPECT_EQ(t.status, TrainStatus::stopped());
    EXPECT_FALSE(t.position_lost);
    EXPECT_TRUE(t.recent_sensors.empty());
    EXPECT_EQ(t.position.track_id, layout.s[1]);
    EXPECT_DOUBLE_EQ(t.position.abscissa, 80.0) << "the locomotive's middle at 50, its front 30 mm ahead";
    EXPECT_EQ(project.supervisor.current_blocks.at(train), layout.block('A'));
    EXPECT_EQ(project.undo_stack.size(), 1u);
    EXPECT_EQ(project.undo_stack.back().label, "history.assign_locomotive");
    EXPECT_TRUE(project.dirty);
    EXPECT_EQ(layout.h.published_paths().front(), "trains.entities." + std::to_string(train));

    // Moved on into B, as the position's array form: B holds the train. Its rear still stands in
    // A, which it reserves again and which stays occupied under it.
    auto moved = layout.h.call("assign_locomotive",
                               {{"locoId", layout.locomotive_of(train)},
                                {"pos", json::array({layout.s[2], straight_path, 10.0})},
                                {"forward", true}});
    // The middle at 10 on s2 puts the front at 40 and the rear 20 mm back on s1, so the train
    // stands in both blocks while the reply names only the one under its front.
    ASSERT_TRUE(moved.ok) << moved.value.dump();
    EXPECT_EQ(moved.value["id"], layout.block('B'));
    EXPECT_EQ(layout.block_record('B').reserved_by, train);
    EXPECT_TRUE(layout.block_record('B').occupied);
    EXPECT_EQ(layout.block_record('A').reserved_by, train) << "the rear is in A";
    EXPECT_TRUE(layout.block_record('A').occupied);

    // The front beyond every block: the reply is null, the blocks under the rest are reserved.
    auto outside = layout.place(train, layout.turnout, 10.0, true, turnout_straight_path);
    // The front is now at 40 on the turnout, which belongs to no block, and the rear is 20 mm back
    // on s4. That is block C; B is no longer under the train and is let go.
    ASSERT_TRUE(outside.ok) << outside.value.dump();
    EXPECT_EQ(outside.value, json(nullptr));
    EXPECT_EQ(layout.block_record('C').reserved_by, train);
    EXPECT_EQ(layout.block_record('B').reserved_by, std::nullopt);
    // at() would throw without an entry, so the train keeps its entry and the entry holds no
    // block.
    EXPECT_EQ(project.supervisor.current_blocks.at(train), std::nullopt);

    EXPECT_EQ(layout.h.call("assign_locomotive", {{"locoId", 999},
                                                   {"pos", {{"track_id", layout.s[0]}, {"path_id", straight_path}, {"abscissa", 1}}},
                                                   {"forward", true}})
                  .value,
              message("locomotive.error.loco_not_found", json::object()));
    EXPECT_EQ(project.undo_stack.size(), 3u) << "a refusal of the check records no undo step";
}

TEST(PlacementCommands, OutsideAutoAnyPlaceIsAccepted) {
    for (InteractionMode mode : {InteractionMode::Edit, InteractionMode::Manual}) {
        OperationLayout layout;
        layout.project().interaction_mode = mode;
        const TrainID first = layout.add_train("first");
        const TrainID second = layout.add_train("second");
        ASSERT_TRUE(layout.place(first, layout.s[1], 50.0).ok);
        // The same spot as the first train, so the two overlap completely. The reservation passes
        // to the train placed last.
        auto over = layout.place(second, layout.s[1], 50.0);
        ASSERT_TRUE(over.ok) << over.value.dump();
        EXPECT_EQ(layout.block_record('A').reserved_by, second) << "the new train's blocks are its own";
    }
}

TEST(PlacementCommands, AutoRefusesReservedOccupiedAndOverlappingPlaces) {
    struct Case {
        std::string label;
        TrackID track;
        double middle;
        PathID path;
        // Called after the other train has been placed and before the tested placement. It may
        // change a block's state first, then builds the message with the ids of that case's own
        // layout.
        std::function<json(OperationLayout&, TrainID other)> refusal;  // null json: accepted
    };
    // The other train stands with its front at 80 in B (block C's neighbour) or on the turnout.
    const auto reserved = [](OperationLayout& l, TrainID other) {
        return message("locomotive.error.block_already_reserved",
                       {{"block_id", std::to_string(l.block('B'))}, {"block_name", "B"},
                        {"locomotive_id", std::to_string(other)}, {"locomotive_name", unnamed(other)}});
    };
    // Serves only to fill in the table's track ids. They also fit the layouts built in the loop
    // because each one creates the same network in the same order.
    OperationLayout probe;
    const std::vector<Case> cases = {
        {"into a block another train reserves", probe.s[3], 50.0, straight_path, reserved},
        {"into a block a train covers, its claim gone", probe.s[3], 50.0, straight_path,
         [](OperationLayout& l, TrainID other) {
             // With the claim removed, the train is still found by where it stands. The key
             // changes from reserved to occupied_by, which shows that the two checks are separate.
             l.project().infra.blocks.find(l.block('B'))->reserved_by.reset();
             return message("locomotive.error.block_already_occupied_by",
                            {{"block_id", std::to_string(l.block('B'))}, {"block_name", "B"},
                             {"locomotive_id", std::to_string(other)}, {"locomotive_name", unnamed(other)}});
         }},
        {"into a block only a sensor occupies", probe.s[4], 50.0, straight_path,
         [](OperationLayout& l, TrainID) {
             // No train stands in C, so the refusal has no locomotive to name and carries only the
             // block, which is unnamed and appears as "#" with its id.
             l.project().infra.blocks.find(l.block('C'))->occupied = true;
             return message("locomotive.error.block_already_occupied",
                            {{"block_id", std::to_string(l.block('C'))}, {"block_name", unnamed(l.block('C'))}});
         }},
        {"onto a free block", probe.s[5], 50.0, straight_path, [](OperationLayout&, TrainID) { return json(); }},
    };
    for (const auto& c : cases) {
        OperationLayout layout;
        const TrainID placed = layout.add_train("placed");
        // Left without a name so that the refusals have to fall back on "#" and the id.
        const TrainID other = layout.add_train("");
        ASSERT_TRUE(layout.place(other, layout.s[3], 50.0).ok) << c.label;
        layout.project().interaction_mode = InteractionMode::Auto;
        // Has to run before the placement, since for two of the cases this call also changes the
        // block being tested.
        const json expected = c.refusal(layout, other);
        // Counted here because placing the other train has already added a step of its own.
        const std::size_t undo = layout.project().undo_stack.size();
        auto answer = layout.place(placed, c.track, c.middle, true, c.path);
        if (expected.is_null()) {
            EXPECT_TRUE(answer.ok) << c.label << " " << answer.value.dump();
            continue;
        }
        EXPECT_FALSE(answer.ok) << c.label;
        EXPECT_EQ(answer.value, expected) << c.label;
        EXPECT_EQ(layout.project().undo_stack.size(), undo) << c.label;
        // A refused train stays off the network, with no half-made placement left behind.
        EXPECT_EQ(layout.train(placed).status, TrainStatus::off_network()) << c.label;
    }
}

TEST(PlacementCommands, AutoAcceptsAMoveWithinTheTrainsOwnOccupiedBlocks) {
    OperationLayout layout;
    const TrainID train = layout.add_train("t");
    ASSERT_TRUE(layout.place(train, layout.s[1], 50.0).ok);
    layout.project().interaction_mode = InteractionMode::Auto;
    ASSERT_TRUE(layout.block_record('A').occupied);
    // The train goes from 20 to 80 back to 10 to 70, overlapping its old place in a block it has
    // itself reserved and occupied. Its own claim must not count against it.
    auto answer = layout.place(train, layout.s[1], 40.0);
    EXPECT_TRUE(answer.ok) << answer.value.dump();
}

TEST(PlacementCommands, AutoRefusesAnyOverlapOnTheTurnoutAndRangesThatTouch) {
    struct Case {
        std::string label;
        PathID path;
        double middle;  // the 60 mm train runs from 30 mm behind it to 30 mm ahead
        bool refused;
    };
    // Two paths of one turnout conflict whatever the path. On the same path the rear decides: a
    // middle at 90 puts it at 60, exactly where the other train ends, and that touch is refused,
    // while 90.5 puts it at 60.5 and is accepted.
    const std::vector<Case> cases = {
        {"the other path of the turnout", turnout_straight_path, 65.0, true},
        {"the same path, touching at one abscissa", turnout_diverging_path, 90.0, true},
        {"the same path, clear by half a millimetre", turnout_diverging_path, 90.5, false},
    };
    for (const auto& c : cases) {
        OperationLayout layout;
        const TrainID other = layout.add_train("other");
        const TrainID placed = layout.add_train("placed");
        // The other train covers 0 to 60 of the diverging path.
        ASSERT_TRUE(layout.place(other, layout.turnout, 30.0, true, turnout_diverging_path).ok) << c.label;
        // Set only now, so that the first train's placement is not subject to the Auto checks.
        layout.project().interaction_mode = InteractionMode::Auto;
        auto answer = layout.place(placed, layout.turnout, c.middle, true, c.path);
        if (!c.refused) {
            EXPECT_TRUE(answer.ok) << c.label << " " << answer.value.dump();
            continue;
        }
        EXPECT_EQ(answer.value, message("locomotive.error.overlaps_train",
                                        {{"locomotive_id", std::to_string(other)}, {"locomotive_name", "other"}}))
            << c.label;
    }
}

TEST(PlacementCommands, ADerailedTrainIsPutBackInsideItsPath) {
    OperationLayout layout;
    const TrainID train = layout.add_train("t");
    ASSERT_TRUE(layout.place(train, layout.s[0], 50.0).ok);
    // Written by hand on a train already placed, so the next placement has a derailment to clear.
    layout.train(train).status = TrainStatus::derailed("Track ended");
    // On the real layout nothing traces the extent again before the next tick.
    layout.project().simulation = false;
    // The middle at 75 on s0 puts the front at 5 on s1.
    ASSERT_TRUE(layout.place(train, layout.s[0], 75.0).ok);
    const Train& t = layout.train(train);
    EXPECT_EQ(t.status, TrainStatus::stopped());
    EXPECT_EQ(t.position.track_id, layout.s[1]);
    // The front lands at 75 + 30 - 100 = 5 on s1, but the position is then moved on to 20. The
    // extent still ends at 5, so the two values differ until the extent is traced again.
    EXPECT_DOUBLE_EQ(t.position.abscissa, 20.0);
    ASSERT_FALSE(t.extent.empty());
    EXPECT_DOUBLE_EQ(t.extent.front().to, 5.0) << "the extent was traced from where the front was put";
}

TEST(PlacementCommands, RemovalEndsTheTravelFreesTheBlocksAndQueuesSpeedZeroOnlyInNormal) {
    for (bool normal : {true, false}) {
        const std::string label = normal ? "Normal" : "Simulation";
        OperationLayout layout;
        Project& project = layout.project();
        const TrainID train = layout.add_train("t");
        // The middle at 50 on s3 covers 20 to 80, so the whole train stands in B.
        ASSERT_TRUE(layout.place(train, layout.s[3], 50.0).ok) << label;
        project.simulation = !normal;
        project.interaction_mode = InteractionMode::Auto;
        // Speeds and a derailed status are set directly, so that the zeros and the off-network
        // status below can only come from the removal.
        layout.train(train).target_speed = 30.0;
        layout.train(train).speed = 30.0;
        layout.train(train).status = TrainStatus::derailed("Track ended");
        layout.start_travel(train, layout.block('B'), layout.block('D'));
        // Besides the active travel the train gets a request sent with goto, so the removal has to
        // clear the supervisor's queue as well as its active travels.
        const auto id = layout.h.call("create_travel_request", {{"trainId", train}, {"targetBlockId", 4}})
                            .value.get<TravelRequestID>();
        ASSERT_TRUE(layout.h.call("goto", {{"id", id}}).ok) << label;
        // A sensor of B still reports a vehicle there: the block stays occupied once freed.
        project.infra.network.sensor_occupancy[layout.block('B')] = true;
        // A copy, taken to show that removal leaves the last position in place although the train
        // is off the network.
        const NetworkPosition position = layout.train(train).position;
        // The commands above have marked the project already; cleared here, the flag shows what
        // the removal does.
        project.dirty = false;

        ASSERT_TRUE(layout.h.call("remove_locomotive_from_network", {{"id", layout.locomotive_of(train)}}).ok) << label;
        const Train& t = layout.train(train);
        EXPECT_EQ(t.status, TrainStatus::off_network()) << label;
        EXPECT_EQ(t.speed, 0.0) << label;
        EXPECT_EQ(t.target_speed, 0.0) << label;
        EXPECT_EQ(t.position, position) << label;
        EXPECT_FALSE(project.supervisor.active.contains(train)) << label;
        EXPECT_TRUE(project.supervisor.queue.empty()) << label;
        // Reservation and occupation are separate: the train's claim goes, while the sensor alone
        // keeps B occupied. A has neither and is free on both counts.
        EXPECT_EQ(layout.block_record('B').reserved_by, std::nullopt) << label;
        EXPECT_TRUE(layout.block_record('B').occupied) << label;
        EXPECT_EQ(layout.block_record('A').reserved_by, std::nullopt) << label;
        EXPECT_FALSE(layout.block_record('A').occupied) << label;
        // Exactly one order in Normal, although the removal both ends a travel and stops the
        // train. Simulation queues none.
        EXPECT_EQ(layout.orders(), normal ? std::vector<PendingOrder>{speed_order(train, 0.0)} : std::vector<PendingOrder>{})
            << label;
        EXPECT_EQ(project.undo_stack.back().label, "history.remove_locomotive_from_network") << label;
        EXPECT_TRUE(project.dirty) << label;
    }
}

TEST(PlacementCommands, RemovingALocomotiveNoTrainHoldsKeepsAnUndoStepThatRestoresTheSame) {
    OperationLayout layout;
    Project& project = layout.project();
    const TrainID train = layout.add_train("t");
    ASSERT_TRUE(layout.place(train, layout.s[1], 50.0).ok);
    project.dirty = false;
    // Counted after the placement, which recorded a step itself.
    const std::size_t undo = project.undo_stack.size();
    std::string before;
    ASSERT_TRUE(project.write_json(before));

    // This refusal is plain text, not a key with parameters. Unlike a refused assign_locomotive,
    // it leaves an undo step behind, yet the project is not marked dirty.
    EXPECT_EQ(layout.h.error("remove_locomotive_from_network", {{"id", 4242}}), "Locomotive not found");
    EXPECT_EQ(project.undo_stack.size(), undo + 1);
    EXPECT_FALSE(project.dirty);
    layout.h.app.state().manage(std::make_shared<RecentProjects>());
    auto undone = layout.h.call("undo");
    ASSERT_TRUE(undone.ok) << undone.value.dump();
    std::string after;
    ASSERT_TRUE(project.write_json(after));
    // The whole written project is compared, so undoing that step must bring back exactly the
    // state from before the refused call, the placed train included.
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace velmora
