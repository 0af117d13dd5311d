/*
 * Checks how trains switch sensors in Simulation and how the direction of a passage is found.
 * spans_meet decides whether a stretch of track touches a sensor, and sensor_trigger_direction
 * turns the motion records of a step into a sign relative to the sensor's block.
 * refresh_simulated_detection sets the sensors from where the triggering vehicles stand. The last
 * test runs it through the hook that a project load calls, which is global and must be cleared
 * again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "fixtures/project_fixtures.hpp"
#include "project/loading.hpp"
#include "network/connectivity.hpp"
#include "network/sensors.hpp"
#include "model/project.hpp"
#include "trains/simulated_detection.hpp"
#include "trains/train_detection.hpp"

namespace velmora {
namespace {

using namespace fixture;

// Two spans on different paths of one track piece meet whatever their positions, while on the same
// path the closed intervals must share a point. Either span may run downwards, so 20..0 contains
// 5..6.
TEST(SpansMeet, SameTrackOtherPathOrOverlappingClosedIntervals) {
    struct Case {
        TrackSpan a, b;
        bool meet;
    };
    for (const Case& c : {
             Case{{1, 10, 0, 10, 1}, {1, 10, 10, 20, 1}, true},   // touching ends
             Case{{1, 10, 20, 0, 1}, {1, 10, 5, 6, 1}, true},     // either orientation
             Case{{1, 10, 0, 10, 1}, {1, 10, 10.5, 20, 1}, false},
             Case{{1, 10, 0, 10, 1}, {1, 11, 50, 60, 1}, true},   // another path of the same piece
             Case{{1, 10, 0, 10, 1}, {2, 10, 0, 10, 1}, false},
             Case{{1, 10, 5, 5, 1}, {1, 10, 0, 10, 1}, true},     // a point inside
         }) {
        EXPECT_EQ(spans_meet(c.a, c.b), c.meet) << c.a.from << ".." << c.a.to << " / " << c.b.from << ".." << c.b.to;
        // The order of the arguments must not matter, so each row is checked both ways.
        EXPECT_EQ(spans_meet(c.b, c.a), c.meet);
    }
}

// Three straights; block "B" runs from t0's a end to t2's b end, with a sensor on t1 10..20.
struct Detected {
    NetworkBuilder net;
    std::vector<TrackID> t;
    BlockID block = 0;
    SensorID sensor = 0;
    // A reversed block covers the same tracks and turns the reference against which a passage gets
    // its sign.
    explicit Detected(bool block_reversed = false) {
        t = net.chain(3);
        block = block_reversed ? net.block("B", at(t[2], straight_b), at(t[0], straight_a))
                               : net.block("B", at(t[0], straight_a), at(t[2], straight_b));
        Sensor s;
        s.from = {t[1], straight_path, 10.0};
        s.to = {t[1], straight_path, 20.0};
        s.block_id = block;
        sensor = net.infra.sensors.add(s);
        rebuild_infrastructure(net.infra);
    }
    // Passes the sensor's own spans, worked out afresh for each call. The after flag selects the
    // covered spans at the end of the step, or those at its start when it is false.
    std::optional<double> direction(const std::vector<MotionRecord>& records, bool after = true) {
        return sensor_trigger_direction(net.infra, sensor, sensor_spans(net.infra, sensor), records, after);
    }
};

TEST(SensorTriggerDirection, TheSignOfThePassageAgainstTheBlock) {
    Detected d;
    const TrackID t1 = d.t[1];
    struct Case {
        const char* what;
        MotionRecord record;
        std::optional<double> direction;
    };
    // A record holds the spans covered at the start, those covered at the end, the swept spans,
    // and the sign of the motion. A swept span shows the direction by itself: 25 to 15 runs down,
    // hence -1. A covered span runs along the train, so its direction is multiplied by the motion:
    // 5 to 15 at -1.0 also gives -1. With no motion or no length there is no sign to take.
    const std::vector<Case> cases{
        {"swept along the block", {{}, {}, {{t1, straight_path, 5, 15, 1}}, 1.0}, 1.0},
        {"swept against it", {{}, {}, {{t1, straight_path, 25, 15, 1}}, -1.0}, -1.0},
        {"covered, moving backwards", {{}, {{t1, straight_path, 5, 15, 1}}, {}, -1.0}, -1.0},
        {"covered, not moving", {{}, {{t1, straight_path, 5, 15, 1}}, {}, 0.0}, std::nullopt},
        {"zero-length cover", {{}, {{t1, straight_path, 15, 15, 1}}, {}, 1.0}, std::nullopt},
        {"elsewhere", {{}, {{d.t[2], straight_path, 5, 15, 1}}, {}, 1.0}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(d.direction({c.record}), c.direction) << c.what;

    // The flag chooses the spans at the start of the step.
    const MotionRecord before{{{t1, straight_path, 5, 15, 1}}, {}, {}, 1.0};
    EXPECT_EQ(d.direction({before}, false), 1.0);
    // The same record gives nothing now, because its spans at the end of the step are empty.
    EXPECT_EQ(d.direction({before}, true), std::nullopt);

    Detected reversed(true);
    EXPECT_EQ(reversed.direction({cases[0].record}), -1.0) << "a block running the other way turns the sign";
}

TEST(SensorTriggerDirection, NothingForASensorWithoutBlockOrSpans) {
    Detected d;
    // The sign is relative to the block, so a sensor without one gives no direction even though
    // the span was swept.
    d.net.infra.sensors.find(d.sensor)->block_id.reset();
    const MotionRecord record{{}, {}, {{d.t[1], straight_path, 5, 15, 1}}, 1.0};
    EXPECT_EQ(d.direction({record}), std::nullopt);
    d.net.infra.sensors.find(d.sensor)->block_id = d.block;
    // The block is back and the sweep is the same, but without sensor spans there is nothing for
    // it to meet.
    EXPECT_EQ(sensor_trigger_direction(d.net.infra, d.sensor, {}, {record}, true), std::nullopt);
}

// A project on four straights with a sensor on each of t1 and t2 (30..60), in Simulation.
struct SimulatedLayout {
    Project project = Project::make_new();
    std::vector<TrackID> t;
    SensorID on_t1 = 0, on_t2 = 0;
    LocomotiveID loco = 0;
    std::shared_ptr<RecordingListener> listener;
    SimulatedLayout() {
        NetworkBuilder net;
        t = net.chain(4);
        // These sensors get neither a block nor an address; simulated detection goes by position
        // alone.
        for (TrackID track : {t[1], t[2]}) {
            Sensor s;
            s.from = {track, straight_path, 30.0};
            s.to = {track, straight_path, 60.0};
            (track == t[1] ? on_t1 : on_t2) = net.infra.sensors.add(s);
        }
        rebuild_infrastructure(net.infra);
        project.infra = std::move(net.infra);
        project.simulation = true;
        Locomotive l;
        l.length_mm = 50.0;
        loco = project.locomotives.add(l);
        listener = record(project.infra);
    }
    // Front on t2 at 80 facing up the line: the locomotive covers t2 30..80, the wagon behind it
    // t1 and the start of t2.
    TrainID train(bool wagon_triggers) {
        // The 50 mm locomotive ends at 80 - 50 = 30 on t2. The 100 mm wagon takes the 30 mm before
        // that and 70 mm of t1, from 30 to 100, which covers the sensor there.
        Train train;
        train.composition = {LocomotiveVehicle{loco, false}, Wagon{{}, 100.0, wagon_triggers}};
        train.position = {t[2], straight_path, 80.0};
        return project.trains.add(train);
    }
    bool state(SensorID id) { return project.infra.sensors.find(id)->state; }
};

// The wagon stands over the sensor on t1 in both runs, so the difference comes from its trigger
// flag and not from its place.
TEST(SimulatedDetection, SensorsFollowTheTriggeringVehicles) {
    for (bool wagon_triggers : {false, true}) {
        SimulatedLayout layout;
        layout.train(wagon_triggers);
        refresh_simulated_detection(layout.project);
        EXPECT_TRUE(layout.state(layout.on_t2)) << "a locomotive always triggers";
        EXPECT_EQ(layout.state(layout.on_t1), wagon_triggers);
    }
}

TEST(SimulatedDetection, NothingInNormalExecutionAndOffNetworkTrainsCoverNothing) {
    SimulatedLayout layout;
    const TrainID id = layout.train(true);
    // The train would switch both sensors on, but outside Simulation their state belongs to the
    // real layout. The refresh must leave the flags alone and publish nothing.
    layout.project.simulation = false;
    layout.project.infra.sensors.find(layout.on_t1)->state = false;
    refresh_simulated_detection(layout.project);
    EXPECT_FALSE(layout.state(layout.on_t1));
    EXPECT_TRUE(layout.listener->sensors.empty());

    layout.project.simulation = true;
    refresh_simulated_detection(layout.project);
    // Both sensors change in this one refresh. ASSERT stops the test here if a record is missing,
    // before the list is indexed.
    ASSERT_EQ(layout.listener->sensors.size(), 2u);
    EXPECT_EQ(layout.listener->sensors[0].first.id, std::min(layout.on_t1, layout.on_t2)) << "in ascending id";

    // The train keeps its position on t2, so the status alone takes it out of detection and both
    // sensors turn off.
    layout.project.trains.find(id)->status = TrainStatus::off_network();
    refresh_simulated_detection(layout.project);
    EXPECT_FALSE(layout.state(layout.on_t1));
    EXPECT_FALSE(layout.state(layout.on_t2));
}

TEST(SimulatedDetection, ALoadInSimulationTakesTheSensorsFromTheTrains) {
    // Only the Simulation mode: a load in Normal execution would start the project's stations.
    install_load_detection_refresh();
    Project project = fixtures::make_rich_project_on_catalogue_pieces();
    project.simulation = true;
    // With every flag set beforehand, a flag that is off after the load must have been recomputed.
    for (auto& [_, sensor] : project.infra.sensors.entities) sensor.state = true;
    complete_loaded_project(project, "/nonexistent/layout.vlm");

    std::vector<bool> loaded;
    for (SensorID id : project.infra.sensors.sorted_ids()) loaded.push_back(project.infra.sensors.find(id)->state);
    EXPECT_NE(loaded, std::vector<bool>(loaded.size(), true)) << "the saved flags are not kept";
    // A second refresh with no train moved must give the same flags, which shows that the load
    // left the sensors as detection sets them. Both loops go through sorted_ids(), so position i
    // means the same sensor in each.
    refresh_simulated_detection(project);
    for (std::size_t i = 0; const SensorID id : project.infra.sensors.sorted_ids()) {
        EXPECT_EQ(project.infra.sensors.find(id)->state, loaded[i++]) << "sensor " << id;
    }
    // The hook outlives this test, so it is cleared to keep later loads in the same process from
    // running it.
    set_load_detection_refresh(nullptr);
}

}  // namespace
}  // namespace velmora
