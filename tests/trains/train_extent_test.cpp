/*
 * Checks how a train's body is laid out on the network from its front position, its facing and the
 * lengths of its vehicles. The lengths come from the composition; their total sets how far the
 * trace walks back from the front, and the spans it yields place the middle of a vehicle. The last
 * test goes the other way, from a locomotive's middle to the front. The spans are cached in the
 * train, so a test that reads `extent` has to call `train_refresh_extent` first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "trains/train_extent.hpp"

namespace velmora {
namespace {

using namespace fixture;

Wagon wagon(double length, bool triggers = false) { return Wagon{VehicleRepresentation{}, length, triggers}; }

// Three straights of 100 mm in a row: t0's a port is a dead end; t1 measures 110 mm on the layout.
struct Line {
    NetworkBuilder net;
    std::vector<TrackID> t;
    EntityManager<Locomotive> locomotives;
    Line() {
        t = net.chain(3);
        // The only length that differs from the drawn 100 mm: the factor is 110 / 100 = 1.1, so 11
        // real millimetres on t1 take 10 of abscissa.
        net.infra.tracks.find(t[1])->real_length = 110.0;
        rebuild_infrastructure(net.infra);
    }
    // The extent cache is left untraced; a test that wants spans refreshes it, the others exercise
    // the stale cache.
    Train train_at(TrackID track, double abscissa, bool forward, std::vector<Vehicle> composition) const {
        Train train;
        train.position = {track, straight_path, abscissa};
        train.forward_direction = forward;
        train.composition = std::move(composition);
        return train;
    }
};

TEST(TrainLengths, LocomotivesFromTheTableWagonsFromThemselves) {
    EntityManager<Locomotive> locomotives;
    Locomotive loco;
    loco.length_mm = 40.0;
    const LocomotiveID id = locomotives.add(loco);

    EXPECT_EQ(train_vehicle_lengths({}, locomotives), (std::vector<VehicleLength>{{0.0, true}}));
    // Id 99 was not added to the table. Its record keeps its place with 0 mm, so the lengths still
    // match the composition index for index: 40 + 100 + 0 + 20 + 40 = 200.
    const std::vector<Vehicle> composition{LocomotiveVehicle{id, false}, wagon(100.0, false), LocomotiveVehicle{99, true},
                                           wagon(20.0, true), LocomotiveVehicle{id, true}};
    const auto lengths = train_vehicle_lengths(composition, locomotives);
    EXPECT_EQ(lengths, (std::vector<VehicleLength>{{40.0, true}, {100.0, false}, {0.0, true}, {20.0, true}, {40.0, true}}))
        << "a locomotive gone from the table counts 0 mm and still triggers sensors";
    EXPECT_EQ(total_length(lengths), 200.0);
    // Read from the composition alone, so 99 is kept, and a locomotive listed twice appears twice,
    // each time with the flag of that entry.
    EXPECT_EQ(train_locomotives(composition),
              (std::vector<LocomotiveVehicle>{{id, false}, {99, true}, {id, true}}));
}

TEST(TrainExtent, SpansRunFromTheFrontTowardsTheRear) {
    Line line;
    // Facing up the line: the train lies behind its front, towards t0.
    auto extent = trace_train_extent(line.net.infra, {line.t[2], straight_path, 10.0}, true, 140.0);
    // 10 mm lie on t2, 110 real ones fill t1's drawn 100, and the last 20 end on t0 at 100 - 20 =
    // 80. `to` is a span's end nearer the front, `from` the one nearer the rear.
    ASSERT_EQ(extent.size(), 3u);
    EXPECT_EQ(extent[0], (TrackSpan{line.t[2], straight_path, 0.0, 10.0, 1.0}));
    EXPECT_EQ(extent[1].to, 100.0);
    EXPECT_EQ(extent[1].from, 0.0);
    EXPECT_DOUBLE_EQ(extent[1].length_factor, 1.1);
    EXPECT_DOUBLE_EQ(extent[2].to, 100.0);
    EXPECT_NEAR(extent[2].from, 80.0, 1e-9);
    EXPECT_NEAR(covered_length(extent), 140.0, 1e-9);

    // Facing down: the rest lies towards t2.
    extent = trace_train_extent(line.net.infra, {line.t[0], straight_path, 90.0}, false, 50.0);
    // Facing down, the rear has the higher abscissa, so `from` exceeds `to`. 10 mm fit on t0; the
    // other 40 real ones take 40 / 1.1 = 36.36 of t1.
    ASSERT_EQ(extent.size(), 2u);
    EXPECT_EQ(extent[0], (TrackSpan{line.t[0], straight_path, 100.0, 90.0, 1.0}));
    EXPECT_EQ(extent[1].to, 0.0);
    EXPECT_NEAR(extent[1].from, 40.0 / 1.1, 1e-9);
}

TEST(TrainExtent, ADeadEndCutsTheExtentAndNothingToWalkGivesTheFront) {
    Line line;
    // 300 mm of train with its front 100 mm from the dead end behind it.
    Train train = line.train_at(line.t[0], 100.0, true, {wagon(100.0), wagon(100.0), wagon(100.0)});
    train_refresh_extent(train, line.net.infra, line.locomotives);
    EXPECT_EQ(train.cached_length, 300.0);
    EXPECT_EQ(train.extent, (std::vector<TrackSpan>{{line.t[0], straight_path, 0.0, 100.0, 1.0}}));

    // The middles lie 50, 150 and 250 mm behind the front. The extent is only 100 mm long,
    // although the cached length says 300, so the last two are held at its rear end and still get
    // a position.
    const auto vehicles = train_vehicle_positions(train, line.net.infra, line.locomotives);
    ASSERT_EQ(vehicles.size(), 3u);
    EXPECT_EQ(vehicles[0], (VehiclePosition{{line.t[0], straight_path, 50.0}, true, 100.0}));
    EXPECT_EQ(vehicles[1].position, (NetworkPosition{line.t[0], straight_path, 0.0})) << "beyond the extent: its rear end";
    EXPECT_EQ(vehicles[2].position, (NetworkPosition{line.t[0], straight_path, 0.0}));

    // At the dead end itself nothing is walked.
    Train stuck = line.train_at(line.t[0], 0.0, true, {wagon(50.0)});
    train_refresh_extent(stuck, line.net.infra, line.locomotives);
    // A zero-length span on the front takes the place of the missing walk, so the extent is not
    // left empty.
    EXPECT_EQ(stuck.extent, (std::vector<TrackSpan>{{line.t[0], straight_path, 0.0, 0.0, 1.0}}));

    // An empty composition: no length, one record at the front, a zero-length extent.
    Train empty = line.train_at(line.t[1], 30.0, false, {});
    train_refresh_extent(empty, line.net.infra, line.locomotives);
    EXPECT_EQ(empty.cached_length, 0.0);
    EXPECT_EQ(empty.extent, (std::vector<TrackSpan>{{line.t[1], straight_path, 30.0, 30.0, 1.0}}));
    EXPECT_EQ(train_vehicle_positions(empty, line.net.infra, line.locomotives),
              (std::vector<VehiclePosition>{{{line.t[1], straight_path, 30.0}, false, 0.0}}));

    // Off the network the cache goes.
    train.status = TrainStatus::off_network();
    train_refresh_extent(train, line.net.infra, line.locomotives);
    EXPECT_TRUE(train.extent.empty());
}

TEST(TrainExtent, TheCacheSurvivesACreepBelowHalfAMillimetre) {
    struct Case {
        const char* name;
        double front_move;
        double length_change;
        bool traced_again;
    };
    const std::vector<Case> cases{
        {"unchanged", 0.0, 0.0, false},
        {"front 0.4 mm ahead", 0.4, 0.0, false},
        {"front 0.5 mm ahead", 0.5, 0.0, true},
        {"front 0.4 mm back", -0.4, 0.0, false},
        {"train 0.4 mm longer", 0.0, 0.4, false},
        {"train 0.5 mm longer", 0.0, 0.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        Train train = line.train_at(line.t[2], 50.0, true, {wagon(100.0)});
        train_refresh_extent(train, line.net.infra, line.locomotives);
        const auto cached = train.extent;

        train.position.abscissa += c.front_move;
        // Changes the length without telling the cache: the refresh has to add up the composition
        // anew to notice.
        std::get<Wagon>(train.composition[0]).length_mm += c.length_change;
        train_refresh_extent(train, line.net.infra, line.locomotives);
        EXPECT_EQ(train.extent != cached, c.traced_again);
        if (c.traced_again) {
            EXPECT_EQ(train.extent.front().to, train.position.abscissa);
            EXPECT_NEAR(covered_length(train.extent), 100.0 + c.length_change, 1e-9);
        }
    }
}

// Front and train length stay the same, so the factor alone must cause the new trace. The first
// trace reached 50 / 1.1 = 45.45 back on t1, which at factor 2.0 would cover 90.9 mm instead of
// 50. Retraced, 50 real mm take 25 of abscissa and end at 75.
TEST(TrainExtent, RefreshTakesTheFactorsOfTheTracksAsTheyAreNow) {
    Line line;
    Train train = line.train_at(line.t[2], 10.0, true, {wagon(60.0)});
    train_refresh_extent(train, line.net.infra, line.locomotives);
    ASSERT_EQ(train.extent.size(), 2u);
    // The middle track is measured again: the cached spans cover a different length now.
    line.net.infra.tracks.find(line.t[1])->real_length = 200.0;
    train_refresh_extent(train, line.net.infra, line.locomotives);
    EXPECT_DOUBLE_EQ(train.extent[1].length_factor, 2.0);
    EXPECT_NEAR(covered_length(train.extent), 60.0, 1e-9) << "traced again for the new factor";
    EXPECT_NEAR(train.extent[1].from, 75.0, 1e-9);
}

// A middle lies behind the front by the lengths ahead of the vehicle plus half its own: 20 mm for
// the locomotive, 40 + 50 = 90 for the wagon. The first 10 mm are on t2, which leaves 10 and 80
// real mm on t1, or 9.09 and 72.73 of abscissa.
TEST(VehiclePositions, MiddlesAlongTheExtentWithTheRealLengthFactor) {
    Line line;
    Locomotive loco;
    loco.length_mm = 40.0;
    const LocomotiveID id = line.locomotives.add(loco);
    // Front 10 mm onto t2; the rest of the train lies on t1, which is 1.1 times its drawn length.
    Train up = line.train_at(line.t[2], 10.0, true, {LocomotiveVehicle{id, false}, wagon(100.0)});
    const auto vehicles = train_vehicle_positions(up, line.net.infra, line.locomotives);
    ASSERT_EQ(vehicles.size(), 2u);
    EXPECT_EQ(vehicles[0].position.track_id, line.t[1]);
    EXPECT_NEAR(vehicles[0].position.abscissa, 100.0 - 10.0 / 1.1, 1e-9);
    EXPECT_TRUE(vehicles[0].forward_direction);
    EXPECT_EQ(vehicles[0].length_mm, 40.0);
    EXPECT_NEAR(vehicles[1].position.abscissa, 100.0 - 80.0 / 1.1, 1e-9);
    EXPECT_TRUE(up.extent.empty()) << "a stale cache is traced for the moment, not stored";

    // Facing down the line, the middles lie ahead in abscissa and face down.
    Train down = line.train_at(line.t[0], 90.0, false, {LocomotiveVehicle{id, false}, wagon(100.0)});
    // The mirror image: 10 mm are left on t0, so the same 10 and 80 real mm are counted up from
    // t1's abscissa 0.
    const auto back = train_vehicle_positions(down, line.net.infra, line.locomotives);
    EXPECT_EQ(back[0], (VehiclePosition{{line.t[1], straight_path, 10.0 / 1.1}, false, 40.0}));
    EXPECT_NEAR(back[1].position.abscissa, 80.0 / 1.1, 1e-9);
}

TEST(TrainFront, FromTheMiddleOfALocomotiveAhead) {
    Line line;
    Locomotive loco;
    loco.length_mm = 40.0;
    const LocomotiveID second = line.locomotives.add(loco);
    const LocomotiveID first = line.locomotives.add(loco);
    // `second` is listed twice and its first entry decides, giving 40 + 60 + 20 = 120 mm to the
    // front. The later entry would give 140 + 20 = 160.
    const std::vector<Vehicle> composition{LocomotiveVehicle{first, false}, wagon(60.0), LocomotiveVehicle{second, true},
                                           LocomotiveVehicle{second, false}};
    struct Case {
        const char* name;
        LocomotiveID id;
        NetworkPosition middle;
        bool forward;
        FrontPlacement expected;
    };
    const std::vector<Case> cases{
        // 40 + 60 + 20 ahead of the second locomotive's middle: 77 mm to the end of t1, 43 on t2.
        {"second locomotive, up the line", second, {line.t[1], straight_path, 30.0}, true,
         {{line.t[2], straight_path, 43.0}, true}},
        {"first locomotive, down the line", first, {line.t[0], straight_path, 50.0}, false,
         {{line.t[0], straight_path, 30.0}, false}},
        {"a locomotive the train does not hold", 77, {line.t[0], straight_path, 50.0}, true,
         {{line.t[0], straight_path, 50.0}, true}},
        {"walk stopped by the dead end", second, {line.t[0], straight_path, 50.0}, false,
         {{line.t[0], straight_path, 0.0}, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The walk runs from the given middle the way the train faces. An id not in the
        // composition adds no distance, so the middle itself comes back, and the dead end cuts the
        // 120 mm walk after 50 mm.
        const auto front = train_front_from_locomotive(composition, line.net.infra, line.locomotives, c.id, c.middle, c.forward);
        EXPECT_EQ(front.position.track_id, c.expected.position.track_id);
        EXPECT_NEAR(front.position.abscissa, c.expected.position.abscissa, 1e-9);
        EXPECT_EQ(front.forward_direction, c.expected.forward_direction);
    }
}

}  // namespace
}  // namespace velmora
