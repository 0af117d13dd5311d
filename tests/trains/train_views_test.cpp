/*
 * Checks what is shown of trains and locomotives: the views, their JSON text and value forms, and
 * the events that announce them. A view is worked out from the train, the network and the
 * locomotive table when it is asked for, so the tests place a train and read its view without
 * refreshing the extent. Publication sends such views to the recording listener held by `Layout`.
 * The last tests find the train that holds a locomotive and sort a list of views.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "model/project.hpp"
#include "network/connectivity.hpp"
#include "trains/train_publication.hpp"
#include "trains/train_views.hpp"

namespace velmora {
namespace {

using namespace fixture;

Wagon wagon(double length) { return Wagon{VehicleRepresentation::with_color("#ff0000"), length, false}; }

// Four straights of 100 mm in a row; the block "B" covers t1 and t2, t0 and t3 lie outside.
struct Layout {
    Project project = Project::make_new();
    std::vector<TrackID> t;
    std::shared_ptr<RecordingListener> listener;
    Layout() {
        NetworkBuilder net;
        t = net.chain(4);
        net.block("B", at(t[1], straight_a), at(t[2], straight_b));
        rebuild_infrastructure(net.infra);
        // The listener is attached to the infrastructure inside the project, so the finished
        // network has to be moved there first.
        project.infra = std::move(net.infra);
        listener = record(project.infra);
    }
    LocomotiveID locomotive(std::string name, double length) {
        Locomotive l;
        l.name = std::move(name);
        l.length_mm = length;
        return project.locomotives.add(l);
    }
    TrainID train(TrackID track, double abscissa, bool forward, std::vector<Vehicle> composition) {
        Train train;
        train.name = "T";
        train.position = {track, straight_path, abscissa};
        train.forward_direction = forward;
        train.composition = std::move(composition);
        return project.trains.add(std::move(train));
    }
    Train& get(TrainID id) { return *project.trains.find(id); }
};

TEST(TrainView, OverhangsBlockOnlyWhenTheFrontIsInABlockAndTheRestIsNot) {
    struct Case {
        const char* name;
        int track;
        double abscissa;
        bool forward;
        bool off_network;
        bool expected;
    };
    // With 60 mm of train, the second row has 20 mm on t1 and 40 outside on t0, while the third
    // has its last 40 on t1, still in the block. Facing down from 90 on t2, 10 mm fit there and 50
    // hang out onto t3. The last row repeats the position of the second, so its status alone makes
    // the answer false.
    const std::vector<Case> cases{
        {"wholly inside the block", 2, 80.0, true, false, false},
        {"front in the block, rear outside", 1, 20.0, true, false, true},
        {"front in the block, rear in the block after a track boundary", 2, 20.0, true, false, false},
        {"front outside every block, rest inside", 0, 80.0, false, false, false},
        {"front at the block's far end, rear hanging out the other way", 2, 90.0, false, false, true},
        {"off the network", 1, 20.0, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        const TrainID id = layout.train(layout.t[c.track], c.abscissa, c.forward, {wagon(60.0)});
        if (c.off_network) layout.get(id).status = TrainStatus::off_network();
        const TrainView view = train_view(layout.get(id), layout.project.infra, layout.project.locomotives);
        EXPECT_EQ(view.overhangs_block, c.expected);
    }
}

TEST(TrainView, WrittenInMemberOrderWithTheStatusAndAMissingCruiseSpeed) {
    Layout layout;
    const LocomotiveID loco = layout.locomotive("BB", 40.0);
    const TrainID id = layout.train(layout.t[2], 50.0, true, {LocomotiveVehicle{loco, true}, wagon(60.0)});
    Train& train = layout.get(id);
    train.name = "Express";
    train.status = TrainStatus::derailed("Turnout misaligned");
    train.position_lost = true;

    const TrainView view = train_view(train, layout.project.infra, layout.project.locomotives);
    EXPECT_EQ(view.length_mm, 100.0);
    // The text is compared whole, so the order of the members and the number format, as in `60.0`,
    // are fixed too. The locomotive's middle is 20 mm behind the front at 50, hence 30. The cruise
    // speed was not set and is written as null, not left out.
    std::string text;
    JsonWriter w(text);
    write_json(w, view);
    EXPECT_EQ(text,
              "{\"id\":0,\"name\":\"Express\",\"composition\":[{\"type\":\"Locomotive\",\"id\":0,\"reversed\":true},"
              "{\"type\":\"Wagon\",\"representation\":{\"type\":\"Default\",\"color\":\"#ff0000\"},\"length_mm\":60.0,"
              "\"triggers_sensors\":false}],\"length_mm\":100.0,\"vehicles\":["
              "{\"position\":{\"track_id\":2,\"path_id\":103,\"abscissa\":30.0},\"forward_direction\":true,\"length_mm\":40.0},"
              "{\"position\":{\"track_id\":1,\"path_id\":103,\"abscissa\":80.0},\"forward_direction\":true,\"length_mm\":60.0}"
              "],\"front\":{\"track_id\":2,\"path_id\":103,\"abscissa\":50.0},\"status\":{\"Derailed\":\"Turnout misaligned\"},"
              "\"overhangs_block\":false,\"position_lost\":true,\"cruise_speed\":null}")
        << "the rear vehicle's middle lies 20 mm onto t1, at abscissa 80 of t1";
}

TEST(TrainView, EventValueCarriesTheSameMembers) {
    Layout layout;
    const TrainID id = layout.train(layout.t[1], 20.0, true, {wagon(60.0)});
    layout.get(id).cruise_speed = 45.5;
    const auto value = train_view_value(train_view(layout.get(id), layout.project.infra, layout.project.locomotives));
    // JSON objects compare without regard to member order, so this checks the count and single
    // members, not the sequence. A status without a reason is a plain string, whereas the
    // derailment above is an object holding its reason.
    EXPECT_EQ(value.size(), 10u);
    EXPECT_EQ(value["status"], "Stopped");
    EXPECT_EQ(value["cruise_speed"], 45.5);
    EXPECT_EQ(value["overhangs_block"], true);
    EXPECT_EQ(value["front"], (nlohmann::json{{"track_id", 1}, {"path_id", straight_path}, {"abscissa", 20.0}}));
    EXPECT_EQ(value["composition"][0]["representation"], (nlohmann::json{{"type", "Default"}, {"color", "#ff0000"}}));
}

TEST(LocomotiveView, WrittenAsTheSettingsThenTheStateOfItsTrain) {
    LocomotiveView view;
    view.locomotive.id = 3;
    view.locomotive.name = "BB";
    view.locomotive.address = 12;
    // Given out of order; the text lists them ascending.
    view.locomotive.active_functions = {4, 0};
    view.locomotive.representation = VehicleRepresentation::with_model("bb.glb");
    // JSON has no infinity, so this speed comes out as null.
    view.speed = std::numeric_limits<double>::infinity();
    view.target_speed = -20.0;
    view.position = {1, 2, 3.5};
    view.forward_direction = false;
    view.status = TrainStatus::off_network();
    view.reversed_in_train = true;
    view.grade_factor = 0.75;
    std::string text;
    JsonWriter w(text);
    write_json(w, view);
    // Members not assigned above, such as `scale` and `speed_steps`, appear with their defaults,
    // so a changed default shows up here as well.
    EXPECT_EQ(text,
              "{\"id\":3,\"name\":\"BB\",\"address\":12,\"functions\":[],\"active_functions\":[0,4],\"max_speed\":0.0,"
              "\"scale\":\"HO\",\"speed_steps\":128,\"calibration_table\":[],\"representation\":{\"type\":\"Glb\","
              "\"model\":\"bb.glb\"},\"length_mm\":229.88505747126436,\"decoder_reversed\":false,\"grade_sensitivity\":5.0,"
              "\"speed\":null,\"target_speed\":-20.0,\"acceleration\":0.0,\"position\":{\"track_id\":1,\"path_id\":2,"
              "\"abscissa\":3.5},\"forward_direction\":false,\"status\":\"OffNetwork\",\"reversed_in_train\":true,"
              "\"position_lost\":false,\"grade_factor\":0.75}");
}

TEST(LocomotiveView, AtTheFirstEntryOfTheFirstTrainHoldingIt) {
    Layout layout;
    const LocomotiveID twice = layout.locomotive("twice", 40.0);
    const LocomotiveID alone = layout.locomotive("alone", 40.0);
    // Stands in the train but not in the table, while `alone` is in the table but in no train: two
    // separate ways to have no view.
    const LocomotiveID gone = 99;
    // The locomotive listed twice: at its first entry, reversed because its second entry is.
    const TrainID id = layout.train(layout.t[2], 90.0, true,
                                    {wagon(20.0), LocomotiveVehicle{twice, false}, LocomotiveVehicle{gone, false},
                                     LocomotiveVehicle{twice, true}});
    Train& train = layout.get(id);
    train.speed = 12.0;
    train.target_speed = 30.0;
    train.grade_factor = 0.9;

    const auto view = locomotive_state_view(layout.project, twice);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->locomotive.name, "twice");
    // The wagon's 20 mm and half the locomotive's 40 put the first entry's middle 40 mm behind the
    // front: 90 - 40 = 50.
    EXPECT_EQ(view->position, (NetworkPosition{layout.t[2], straight_path, 50.0}));
    EXPECT_TRUE(view->reversed_in_train);
    EXPECT_EQ(view->speed, 12.0);
    EXPECT_EQ(view->target_speed, 30.0);
    EXPECT_EQ(view->grade_factor, 0.9);

    EXPECT_FALSE(locomotive_state_view(layout.project, alone)) << "no train holds it";
    EXPECT_FALSE(locomotive_state_view(layout.project, gone)) << "not in the locomotive table";
}

TEST(TrainPublication, TheTrainThenEachLocomotiveThatExists) {
    Layout layout;
    const LocomotiveID first = layout.locomotive("first", 40.0);
    const LocomotiveID second = layout.locomotive("second", 40.0);
    // An empty train takes the first id, so the search has to pass over it to reach the one
    // holding the locomotive.
    layout.train(layout.t[3], 10.0, true, {});
    const TrainID id = layout.train(layout.t[2], 90.0, true,
                                    {LocomotiveVehicle{second, false}, LocomotiveVehicle{77, false},
                                     LocomotiveVehicle{first, true}});

    publish_train_of_locomotive(layout.project, first);
    // The train's value goes out first, then its locomotives in the order of the composition, not
    // of their ids; 77 is skipped without an event. As it counts 0 mm, the two middles lie 20 and
    // 40 + 0 + 20 = 60 mm behind the front at 90.
    EXPECT_EQ(layout.listener->events, (std::vector<std::string>{"value_changed", "locomotive_changed", "locomotive_changed"}));
    ASSERT_EQ(layout.listener->values.size(), 1u);
    EXPECT_EQ(layout.listener->values[0].first, "trains.entities." + std::to_string(id));
    EXPECT_EQ(layout.listener->values[0].second["length_mm"], 80.0) << "the missing locomotive counts 0 mm";
    ASSERT_EQ(layout.listener->locomotive_views.size(), 2u);
    EXPECT_EQ(layout.listener->locomotive_views[0].locomotive.id, second);
    EXPECT_EQ(layout.listener->locomotive_views[0].position.abscissa, 70.0);
    EXPECT_EQ(layout.listener->locomotive_views[1].locomotive.id, first);
    EXPECT_EQ(layout.listener->locomotive_views[1].position.abscissa, 30.0);

    // Cleared so that the empty list speaks for the second call alone: a locomotive in no train
    // gives no event at all.
    layout.listener->events.clear();
    publish_train_of_locomotive(layout.project, 55);
    EXPECT_TRUE(layout.listener->events.empty());
}

TEST(TrainFrontForLocomotive, NamesTheTrainThatHoldsIt) {
    Layout layout;
    const LocomotiveID loco = layout.locomotive("L", 40.0);
    const TrainID id = layout.train(layout.t[0], 0.0, true, {wagon(30.0), LocomotiveVehicle{loco, false}});
    // The middle passed in counts, not the train's stored position on t0. 30 + 20 = 50 mm lie
    // ahead of it, so the front lands exactly on t1's end and is given as abscissa 100 there, not
    // as 0 on t2.
    const auto front = train_front_for_locomotive(layout.project, loco, {layout.t[1], straight_path, 50.0}, true);
    ASSERT_TRUE(front);
    EXPECT_EQ(*front, (TrainFront{{layout.t[1], straight_path, 100.0}, id, true}));
    EXPECT_FALSE(train_front_for_locomotive(layout.project, 5, {layout.t[1], straight_path, 50.0}, true));
}

TEST(TrainViews, SortedByIdKeepingEqualIdsInOrder) {
    // Two views share id 1 and differ by name, which shows whether the sort keeps their order; the
    // ids alone could not.
    std::vector<TrainView> views(4);
    views[0].id = 3;
    views[1].id = 1;
    views[1].name = "first";
    views[2].id = 2;
    views[3].id = 1;
    views[3].name = "second";
    sort_train_views_by_id(views);
    EXPECT_EQ(views[0].name, "first");
    EXPECT_EQ(views[1].name, "second");
    EXPECT_EQ(views[2].id, 2u);
    EXPECT_EQ(views[3].id, 3u);
}

}  // namespace
}  // namespace velmora
