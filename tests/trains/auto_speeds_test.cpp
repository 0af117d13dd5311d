/*
 * Checks how a train's automatic speed comes about. The train's own wish, or else the project's,
 * is lowered by the locomotives to the cruise speed, and the supervisor's limit then lowers that
 * to the final speed. Each test fills a project through Fleet, computes one train or the whole
 * project, and compares speed, cause and cruise. The JSON form is compared as text, so the order
 * of its members counts too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/project.hpp"
#include "trains/auto_speeds.hpp"

namespace velmora {
namespace {

// Holds the project under test. Nothing is cached, so a test may change metadata or limits between
// two calls of of() and the next call sees the change. of() dereferences the lookup unchecked and
// needs an id from this fleet.
struct Fleet {
    Project project = Project::make_new();

    LocomotiveID locomotive(double max_speed, std::vector<double> calibration = {}) {
        Locomotive l;
        l.name = "L";
        l.max_speed = max_speed;
        std::uint8_t step = 1;
        // Steps are numbered from 1 in the order given: {30, 90, 60} becomes step 1 at 30, step 2
        // at 90 and step 3 at 60, so the fastest point need not be the last.
        for (double mm_s : calibration) l.calibration_table.push_back(CalibrationEntry{step++, mm_s});
        return project.locomotives.add(l);
    }
    TrainID train(std::vector<Vehicle> composition, std::optional<double> cruise = std::nullopt) {
        Train t;
        t.name = "T";
        t.composition = std::move(composition);
        t.cruise_speed = cruise;
        return project.trains.add(std::move(t));
    }
    AutoSpeed of(TrainID id) const { return auto_speed_of_train(project, *project.trains.find(id)); }
};

std::string written(const AutoSpeed& speed) {
    std::string text;
    JsonWriter w(text);
    write_json(w, speed);
    return text;
}

TEST(AutoSpeeds, WithoutAnAskedSpeedEachScaleGetsThePrototypes60KmH) {
    const std::vector<std::pair<Scale, double>> cases{{Scale::HO, 191.57}, {Scale::N, 104.17}, {Scale::Z, 75.76}};
    for (const auto& [scale, expected] : cases) {
        Fleet fleet;
        fleet.project.metadata.scale = scale;
        const TrainID id = fleet.train({});
        const AutoSpeed speed = fleet.of(id);
        EXPECT_NEAR(speed.speed, expected, 0.005) << scale_name(scale);
        EXPECT_EQ(speed.cruise, speed.speed);
        EXPECT_EQ(speed.cause, SpeedCause{ProjectSpeedCause{}});
    }
    // For N this is 60 / 0.576 = 104.17, the value in the table. The comparison is exact here,
    // without the 0.005 that the rounded table needs.
    EXPECT_EQ(default_auto_speed(Scale::N), 60.0 / (0.0036 * 160.0));
}

TEST(AutoSpeeds, TheAskedSpeedIsLoweredByTheLocomotivesThenByTheSupervisorsLimit) {
    Fleet fleet;
    fleet.project.metadata.auto_speed = 80.0;
    const LocomotiveID slow = fleet.locomotive(120.0);
    const LocomotiveID calibrated = fleet.locomotive(500.0, {30.0, 90.0, 60.0});
    const LocomotiveID first = fleet.locomotive(100.0);
    const LocomotiveID second = fleet.locomotive(100.0);
    // Comparisons with NaN are false, so a minimum could keep or drop it depending on the order of
    // its operands. The last case requires that the asked 150 survives.
    const LocomotiveID unknown_top = fleet.locomotive(std::numeric_limits<double>::quiet_NaN());

    struct Case {
        const char* name;
        std::vector<Vehicle> composition;
        std::optional<double> cruise;
        AutoSpeed expected;
    };
    // Expected values read as speed, cause, cruise. No limit is recorded for these trains, so
    // speed equals cruise. On a tie at 100 the second locomotive lowers nothing further, and the
    // first stays the cause.
    const std::vector<Case> cases{
        {"the project's speed", {}, std::nullopt, {80.0, ProjectSpeedCause{}, 80.0}},
        {"the train's own speed over the project's", {}, 150.0, {150.0, TrainSpeedCause{}, 150.0}},
        {"a slower locomotive", {LocomotiveVehicle{slow, false}}, 150.0, {120.0, LocomotiveSpeedCause{slow}, 120.0}},
        {"the fastest calibration point, not the declared top speed",
         {LocomotiveVehicle{calibrated, false}},
         150.0,
         {90.0, LocomotiveSpeedCause{calibrated}, 90.0}},
        {"equal top speeds name the first",
         {LocomotiveVehicle{first, false}, LocomotiveVehicle{second, true}},
         150.0,
         {100.0, LocomotiveSpeedCause{first}, 100.0}},
        {"a faster locomotive lowers nothing", {LocomotiveVehicle{slow, false}}, 50.0, {50.0, TrainSpeedCause{}, 50.0}},
        {"a locomotive that is gone is ignored", {LocomotiveVehicle{999, false}}, 150.0, {150.0, TrainSpeedCause{}, 150.0}},
        {"a top speed that is no number never lowers",
         {LocomotiveVehicle{unknown_top, false}},
         150.0,
         {150.0, TrainSpeedCause{}, 150.0}},
    };
    for (const Case& c : cases) {
        const TrainID id = fleet.train(c.composition, c.cruise);
        EXPECT_EQ(fleet.of(id), c.expected) << c.name;
    }

    const TrainID limited = fleet.train({LocomotiveVehicle{slow, false}}, std::nullopt);
    // The wish of 150 becomes 120 through the locomotive and 40 through the limit. Cruise keeps
    // the 120 from before the limit.
    fleet.project.metadata.auto_speed = 150.0;
    fleet.project.supervisor.speed_limits[limited] = SpeedLimitRecord{SpeedLimitKind::Block, 7, 40.0, true};
    const AutoSpeed speed = fleet.of(limited);
    EXPECT_EQ(speed, (AutoSpeed{40.0, LimitSpeedCause{SpeedLimitKind::Block, 7, true}, 120.0}));
    EXPECT_EQ(written(speed),
              R"({"speed":40.0,"cause":{"type":"Limit","source":{"type":"Block","id":7},"ahead":true},"cruise":120.0})");

    fleet.project.supervisor.speed_limits[limited].speed = 200.0;
    EXPECT_EQ(fleet.of(limited), (AutoSpeed{120.0, LocomotiveSpeedCause{slow}, 120.0})) << "a limit above the cruise";
}

TEST(AutoSpeeds, AreWrittenPerTrainAscendingWithEveryCause) {
    Fleet fleet;
    // JSON has no infinity, so an unbounded speed must be written as null. The locomotive's 120
    // and the third train's own 100 give finite values again.
    fleet.project.metadata.auto_speed = std::numeric_limits<double>::infinity();
    const LocomotiveID loco = fleet.locomotive(120.0);
    const TrainID unbounded = fleet.train({});
    const TrainID hauled = fleet.train({LocomotiveVehicle{loco, false}});
    const TrainID diverging = fleet.train({}, 100.0);
    fleet.project.supervisor.speed_limits[diverging] = SpeedLimitRecord{SpeedLimitKind::DivergingTrack, 3, 30.0, false};

    std::string text;
    JsonWriter w(text);
    write_json(w, compute_auto_speeds(fleet.project));
    // Appended, not prefixed: GCC 12 misreads a literal put before a temporary string.
    const auto key = [](TrainID id) {
        std::string member(1, '"');
        member += std::to_string(id);
        member += "\":";
        return member;
    };
    EXPECT_EQ(text, "{" + key(unbounded) + R"({"speed":null,"cause":{"type":"Project"},"cruise":null},)" +
                        key(hauled) + R"({"speed":120.0,"cause":{"type":"Locomotive","id":)" + std::to_string(loco) +
                        R"(},"cruise":120.0},)" + key(diverging) +
                        R"({"speed":30.0,"cause":{"type":"Limit","source":{"type":"DivergingTrack","id":3},"ahead":false},"cruise":100.0}})");

    std::string none;
    JsonWriter empty(none);
    write_json(empty, compute_auto_speeds(Project::make_new()));
    EXPECT_EQ(none, "{}");
}

}  // namespace
}  // namespace velmora
