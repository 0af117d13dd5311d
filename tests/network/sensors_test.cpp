/*
 * Checks how sensors are tied to tracks and blocks, and how sensor reports and trains together
 * decide whether a block is occupied. The tests build a small network with the fixture builder,
 * add sensors to the table, run a derivation step such as assign_sensors, compute_blocks or
 * rebuild_infrastructure, and then compare the tables held in infra.network. The occupancy tests
 * go on to feed reports through set_sensor_state or train positions through
 * update_train_occupied_blocks and look at the block's flag. Adding a sensor derives nothing by
 * itself, so the derivation has to run before its results are read. Side effects are watched from
 * two sides: LogRecorder catches log entries, and record() catches published events, values and
 * payloads from the moment it is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/network_fixtures.hpp"
#include "network/connectivity.hpp"
#include "network/network_log.hpp"
#include "network/sensors.hpp"

namespace velmora {
namespace {

using namespace fixture;

// Collects the network's log entries while it lives.
class LogRecorder {
public:
    LogRecorder() {
        // The sink captures this, so the recorder has to stay at one address for as long as it is
        // installed. The call hands back the sink that was in place before, which is kept for the
        // destructor.
        previous_ = set_network_log_sink([this](NetworkLogRecord r) { records.push_back(std::move(r)); });
    }
    // Puts the earlier sink back, so that no log call reaches a destroyed recorder. Nested
    // recorders must therefore end in the reverse order of their creation, as local variables do.
    ~LogRecorder() { set_network_log_sink(std::move(previous_)); }
    // A copy would not be the object the sink writes to, and it would restore the earlier sink a
    // second time. Deleting the copy operations also keeps the compiler from supplying moves.
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // Returns copies in the order of arrival, so a result stays valid after clear() or after
    // further entries have come in. No match gives an empty vector.
    std::vector<NetworkLogRecord> with_key(std::string_view key) const {
        std::vector<NetworkLogRecord> found;
        for (const auto& r : records) {
            if (r.key == key) found.push_back(r);
        }
        return found;
    }
    // Forgets the entries but leaves the sink installed, so a test can check one step without the
    // entries of the steps before it.
    void clear() { records.clear(); }

    // Holds entries of every key in the order they were logged. Tests read it directly to check
    // that nothing at all was logged, or which of two entries came first.
    std::vector<NetworkLogRecord> records;

private:
    NetworkLogSink previous_;
};

// std::count returns a signed number; the cast makes it comparable with unsigned literals such as
// 1u without a sign mismatch.
std::size_t count(const std::vector<std::string>& events, std::string_view name) {
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), name));
}

// The track is not checked against the network. Some tests rely on this and pass track 99, which
// does not exist, to get a sensor that cannot be laid.
NetworkPosition on_straight(TrackID track, double abscissa) { return {track, straight_path, abscissa}; }

// Only fills in the record and adds it to the table. Segments, the address index and point mode
// stay as they were until a derivation step runs. Passing {} as the block gives a sensor that
// belongs to no block.
SensorID add_sensor(Infrastructure& infra, SensorAddress address, NetworkPosition from, NetworkPosition to,
                    std::optional<BlockID> block, bool inverted = false) {
    Sensor sensor;
    sensor.address = address;
    sensor.from = from;
    sensor.to = to;
    sensor.block_id = block;
    sensor.is_inverted = inverted;
    return infra.sensors.add(sensor);
}

// The sensor ids in the table's own iteration order.
std::vector<SensorID> table_order(const Infrastructure& infra) {
    // Tests that depend on ties or on the last writer read the order from here, because the
    // container's iteration order need not be the order in which the sensors were added.
    std::vector<SensorID> ids;
    for (const auto& [id, _] : infra.sensors.entities) ids.push_back(id);
    return ids;
}

// The texts are compared character by character because they also end up as parameters of log
// entries: the tests below expect forms such as TrackID(1), PathID(103) and Wio { node: 3, pin: 5
// } there.
TEST(SensorLogForms, IdentifiersAndAddresses) {
    EXPECT_EQ(sensor_id_text(7), "SensorID(7)");
    EXPECT_EQ(sensor_id_list_text(std::vector<SensorID>{3, 7}), "[SensorID(3), SensorID(7)]");
    EXPECT_EQ(sensor_id_list_text(std::vector<SensorID>{}), "[]");
    EXPECT_EQ(optional_sensor_id_text(7), "Some(SensorID(7))");
    EXPECT_EQ(track_id_text(12), "TrackID(12)");
    EXPECT_EQ(path_id_text(9007199254740990ull), "PathID(9007199254740990)");
    EXPECT_EQ(sensor_address_text(SensorAddress::wio(3, 5)), "Wio { node: 3, pin: 5 }");
    EXPECT_EQ(sensor_address_text(SensorAddress::rbus(1, 255)), "RBus { address: 1, input: 255 }");
    EXPECT_EQ(sensor_address_text(SensorAddress::s88(2, 16)), "S88 { module: 2, port: 16 }");
    EXPECT_EQ(sensor_address_text(SensorAddress::rs(0, 8)), "Rs { module: 0, input: 8 }");
}

// s0 - s1 - s2 - s3 in a chain; block 0 runs from s0's a port to s2's b port, s3 lies outside.
struct Line {
    NetworkBuilder net;
    BlockID block = 0;
    // With reversed set, the block covers the same three tracks but runs from s2 to s0, which
    // swaps its start and end. The rebuild happens before any sensor exists, so a test that adds
    // sensors has to derive again before it checks their tables.
    Line(bool reversed = false) {
        net.chain(4);
        block = reversed ? net.block("B", at(2, straight_b), at(0, straight_a))
                         : net.block("B", at(0, straight_a), at(2, straight_b));
        rebuild_infrastructure(net.infra);
    }
    // The reference points into this object's builder and is valid only while the Line lives.
    Infrastructure& infra() { return net.infra; }
};

TEST(AssignSensors, IndexesAddressesAndLaysSegmentsInsideTheBlock) {
    Line line;
    auto& infra = line.infra();
    // From 50 on track 0 to 50 on track 1, with straight paths 100 long, gives two segments: 50 to
    // 100 on track 0 and 0 to 50 on track 1.
    const SensorID s = add_sensor(infra, SensorAddress::s88(1, 2), on_straight(0, 50), on_straight(1, 50), line.block);
    // Without a block there is nothing to stay inside, and the stretch from track 2 to track 3 is
    // still laid as two segments.
    const SensorID unblocked = add_sensor(infra, SensorAddress::wio(1, 1), on_straight(2, 10), on_straight(3, 10), {});
    // The far end is on a track that does not exist. The sensor still gets its address into the
    // index, so reports can be matched to it, but it gets no entry at all in sensor_segments
    // rather than an empty one.
    const SensorID broken = add_sensor(infra, SensorAddress::wio(1, 2), on_straight(0, 10), on_straight(99, 10), {});
    assign_sensors(infra);

    EXPECT_EQ(infra.network.sensor_address_index.at(SensorAddress::s88(1, 2)), s);
    EXPECT_EQ(infra.network.sensor_address_index.at(SensorAddress::wio(1, 2)), broken);
    EXPECT_EQ(infra.network.sensor_segments.at(s),
              (std::vector<TrackSegment>{{0, straight_path, 50, 100}, {1, straight_path, 0, 50}}));
    EXPECT_EQ(infra.network.sensor_segments.at(unblocked).size(), 2u);
    EXPECT_FALSE(infra.network.sensor_segments.contains(broken));
}

TEST(AssignSensors, TwoSensorsOnOneAddressLeaveOneInTheIndex) {
    Line line;
    auto& infra = line.infra();
    const SensorID a = add_sensor(infra, SensorAddress::wio(3, 5), on_straight(0, 10), on_straight(0, 20), line.block);
    const SensorID b = add_sensor(infra, SensorAddress::wio(3, 5), on_straight(1, 10), on_straight(1, 20), line.block);
    assign_sensors(infra);
    // The index maps an address to a single sensor, so the second write replaces the first instead
    // of adding an entry.
    ASSERT_EQ(infra.network.sensor_address_index.size(), 1u);
    // The later one in table order stays.
    EXPECT_EQ(infra.network.sensor_address_index.at(SensorAddress::wio(3, 5)), table_order(infra).back());
    EXPECT_TRUE(table_order(infra).back() == a || table_order(infra).back() == b);
}

TEST(AssignSensors, WarnsOncePerTrackPathCoveredBySeveralSensors) {
    Line line;
    auto& infra = line.infra();
    // This sensor covers track 0 from 10 to 100 and track 1 from 0 to 20. The next one covers
    // track 1 from 50 to 60. They do not overlap, but sharing the same path of track 1 is enough
    // for the warning.
    add_sensor(infra, SensorAddress::wio(1, 1), on_straight(0, 10), on_straight(1, 20), line.block);
    add_sensor(infra, SensorAddress::wio(1, 2), on_straight(1, 50), on_straight(1, 60), line.block);
    // Alone on track 2, so it must not appear in the warning or cause a second one.
    add_sensor(infra, SensorAddress::wio(1, 3), on_straight(2, 50), on_straight(2, 60), line.block);
    LogRecorder log;
    // Attached before the call so that any event it published would be caught.
    auto rec = record(infra);
    assign_sensors(infra);

    const auto warnings = log.with_key("log.infrastructure.multiple_sensors");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, NetworkLogLevel::Warning);
    EXPECT_EQ(warnings[0].source, "Infrastructure");
    EXPECT_EQ(warnings[0].params, (std::map<std::string, std::string>{{"sensors", "[SensorID(0), SensorID(1)]"},
                                                                      {"track", "TrackID(1)"},
                                                                      {"path", "PathID(103)"}}));
    EXPECT_TRUE(rec->events.empty());  // nothing is published
}

TEST(AssignSensors, AStretchOutsideItsBlockIsLaidOnlyWhenNoWalkStaysInside) {
    // A ring of six; the block covers t0, t1, t2. A sensor from t0 to t2 lies on the short way,
    // inside the block; with a block of t0, t5, t4, t3, t2 it takes the long way round.
    NetworkBuilder net;
    auto ids = net.chain(6);
    // Joins the last track's b port to the first track's a port, which closes the chain into a
    // ring and gives two ways between any two tracks.
    net.connect(at(ids.back(), straight_b), at(ids.front(), straight_a));
    const BlockID short_way = net.block("short", at(0, straight_a), at(2, straight_b));
    const BlockID long_way = net.block("long", at(0, straight_b), at(2, straight_a));
    rebuild_infrastructure(net.infra);
    // Both sensors have the same end points and differ only in their block, so the different
    // segment counts, 3 and 5, come from the block alone.
    const SensorID on_short = add_sensor(net.infra, SensorAddress::wio(0, 1), on_straight(0, 50), on_straight(2, 50), short_way);
    const SensorID on_long = add_sensor(net.infra, SensorAddress::wio(0, 2), on_straight(0, 50), on_straight(2, 50), long_way);
    assign_sensors(net.infra);
    EXPECT_EQ(net.infra.network.sensor_segments.at(on_short).size(), 3u);
    EXPECT_EQ(net.infra.network.sensor_segments.at(on_long).size(), 5u);
}

TEST(RebuildInfrastructure, DerivesSensorTablesAndPublishesTheTrackToBlockMap) {
    Line line;
    auto& infra = line.infra();
    const SensorID s = add_sensor(infra, SensorAddress::wio(1, 1), on_straight(0, 10), on_straight(0, 90), line.block);
    // The Line constructor has already rebuilt once. Recording starts after that, so the single
    // value expected below belongs to the rebuild under test.
    auto rec = record(infra);
    rebuild_infrastructure(infra);
    EXPECT_TRUE(infra.network.sensor_segments.contains(s));
    // One sensor is too few for point mode, yet the block still has an entry holding the default
    // record. Code may look a block up after a rebuild without meeting a gap.
    EXPECT_EQ(infra.network.block_point_sensors.at(line.block), BlockPointSensors{});
    ASSERT_EQ(rec->values.size(), 1u);
    EXPECT_EQ(rec->values[0].first, "infra.trackToBlock");
    // JSON object keys are strings, so the track ids appear as "0", "1" and "2". Track 3 lies
    // outside the block and has no key at all.
    EXPECT_EQ(rec->values[0].second, nlohmann::json::parse(R"({"0": 0, "1": 0, "2": 0})"));
}

TEST(RebuildTrackToBlock, EmptyWithoutBlocksAndLaterBlocksTakeOver) {
    NetworkBuilder net;
    net.chain(3);
    auto rec = record(net.infra);
    rebuild_infrastructure(net.infra);
    ASSERT_EQ(rec->values.size(), 1u);
    // With no blocks the map is still published, as an empty object rather than null, so a
    // receiver can replace what it held before.
    EXPECT_EQ(rec->values[0].second, nlohmann::json::object());

    net.block("first", at(0, straight_a), at(1, straight_b));
    net.block("second", at(1, straight_a), at(2, straight_b));
    // Starts and ends at the same port, so it has no track list. It claims nothing: track 0 stays
    // with block 0 even though this block comes later. Track 1, covered by both valid blocks, goes
    // to block 1.
    net.block("broken", at(0, straight_a), at(0, straight_a));
    rebuild_track_to_block(net.infra);
    EXPECT_EQ(net.infra.network.track_to_block, (std::unordered_map<TrackID, BlockID>{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(rec->values.back().second, nlohmann::json::parse(R"({"0": 0, "1": 1, "2": 1})"));
}

TEST(ComputeBlocks, PointModeOrdersTheTwoSensorsAlongTheBlock) {
    struct Case {
        const char* name;
        bool reversed_block;
        NetworkPosition first;   // added first
        NetworkPosition second;  // added second
        bool first_is_start;
    };
    // The order follows the block's direction, not the order of adding. In the third case the
    // block runs along the path, so abscissa 20 comes before 60 and the second sensor is the
    // start. In the fourth the block runs the other way, 60 is reached first, and the first sensor
    // is the start.
    const std::vector<Case> cases = {
        {"different tracks", false, on_straight(2, 10), on_straight(0, 80), false},
        {"different tracks, block reversed", true, on_straight(2, 10), on_straight(0, 80), true},
        {"one track, along the path", false, on_straight(1, 60), on_straight(1, 20), false},
        {"one track, against the path", true, on_straight(1, 60), on_straight(1, 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line(c.reversed_block);
        auto& infra = line.infra();
        const SensorID a = add_sensor(infra, SensorAddress::wio(0, 1), c.first, c.first, line.block);
        const SensorID b = add_sensor(infra, SensorAddress::wio(0, 2), c.second, c.second, line.block);
        LogRecorder log;
        // Called without assign_sensors, so the new sensors have no segments yet. The order must
        // come from their positions and the block's track list.
        compute_blocks(infra);
        const SensorID start = c.first_is_start ? a : b;
        const SensorID end = c.first_is_start ? b : a;
        EXPECT_EQ(infra.network.block_point_sensors.at(line.block), (BlockPointSensors{start, end, true}));
        // The flag in a role tells the ends apart: false marks the block's start sensor and true
        // its end sensor. set_sensor_state needs this reverse lookup from a sensor to the blocks
        // it bounds.
        EXPECT_EQ(infra.network.point_sensor_roles.at(start), (std::vector<PointSensorRole>{{line.block, false}}));
        EXPECT_EQ(infra.network.point_sensor_roles.at(end), (std::vector<PointSensorRole>{{line.block, true}}));
        const auto info = log.with_key("log.infrastructure.block_point_mode");
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].level, NetworkLogLevel::Info);
        EXPECT_EQ(info[0].source, "Infrastructure");
        EXPECT_EQ(info[0].params, (std::map<std::string, std::string>{{"block", "0"},
                                                                      {"start", optional_sensor_id_text(start)},
                                                                      {"end", optional_sensor_id_text(end)}}));
    }
}

TEST(ComputeBlocks, EqualKeysKeepTheSensorTableOrder) {
    Line line;
    auto& infra = line.infra();
    add_sensor(infra, SensorAddress::wio(0, 1), on_straight(1, 30), on_straight(1, 30), line.block);
    // Both sensors begin at 30 on track 1 and differ only in where they stop, 30 against 40. That
    // difference must not decide the order; the tie is left as the table has it.
    add_sensor(infra, SensorAddress::wio(0, 2), on_straight(1, 30), on_straight(1, 40), line.block);
    compute_blocks(infra);
    const auto order = table_order(infra);
    EXPECT_EQ(infra.network.block_point_sensors.at(line.block), (BlockPointSensors{order[0], order[1], true}));
}

TEST(ComputeBlocks, NoPointModeUnlessExactlyTwoSensorsOnTheBlockPath) {
    struct Case {
        const char* name;
        std::vector<NetworkPosition> sensors;
    };
    // What counts is the number of the block's sensors that lie on its path. The last two cases
    // have two sensors assigned to the block, but one sits on track 3 beyond its end or on the
    // curve path of track 1, which leaves one.
    const std::vector<Case> cases = {
        {"no sensor", {}},
        {"one sensor", {on_straight(0, 10)}},
        {"three sensors", {on_straight(0, 10), on_straight(1, 10), on_straight(2, 10)}},
        {"one sensor outside the block", {on_straight(0, 10), on_straight(3, 10)}},
        {"one sensor on another path", {on_straight(0, 10), NetworkPosition{1, curve_path, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        auto& infra = line.infra();
        for (const NetworkPosition& at_pos : c.sensors) add_sensor(infra, SensorAddress::wio(0, 1), at_pos, at_pos, line.block);
        LogRecorder log;
        compute_blocks(infra);
        // The default record is written even when point mode is refused, and neither a role nor a
        // log entry is left behind.
        EXPECT_EQ(infra.network.block_point_sensors.at(line.block), BlockPointSensors{});
        EXPECT_TRUE(infra.network.point_sensor_roles.empty());
        EXPECT_TRUE(log.records.empty());
    }
}

TEST(ComputeBlocks, ABlockWithoutATrackListIsNeverInPointMode) {
    NetworkBuilder net;
    net.chain(2);
    // The same port at both ends gives a block without tracks. The two sensors added below would
    // otherwise be the right number for point mode.
    const BlockID b = net.block("dead", at(0, straight_a), at(0, straight_a));
    rebuild_infrastructure(net.infra);
    add_sensor(net.infra, SensorAddress::wio(0, 1), on_straight(0, 10), on_straight(0, 10), b);
    add_sensor(net.infra, SensorAddress::wio(0, 2), on_straight(0, 20), on_straight(0, 20), b);
    compute_blocks(net.infra);
    EXPECT_EQ(net.infra.network.block_point_sensors.at(b), BlockPointSensors{});
}

TEST(InsertBlockPointSensors, ReplacesAndReturnsTheEarlierRecord) {
    NetworkTables tables;
    // The first insert for a block has nothing to replace and returns nullopt. The second returns
    // the record it pushed out, even though the new one is only the default.
    EXPECT_EQ(insert_block_point_sensors(tables, 4, BlockPointSensors{1, 2, true}), std::nullopt);
    EXPECT_EQ(insert_block_point_sensors(tables, 4, BlockPointSensors{}), (BlockPointSensors{1, 2, true}));
    EXPECT_EQ(tables.block_point_sensors.at(4), BlockPointSensors{});
}

TEST(SensorSpans, CarryTheRealLengthFactor) {
    Line line;
    auto& infra = line.infra();
    // The path is 100 long, so a real length of 200 gives track 1 a factor of 200 / 100 = 2.0.
    // Track 0 has no real length set here and keeps 1.0. The span's abscissas stay in path units
    // and are not scaled.
    infra.tracks.find(1)->real_length = 200.0;
    const SensorID s = add_sensor(infra, SensorAddress::wio(0, 1), on_straight(0, 50), on_straight(1, 50), line.block);
    const SensorID none = add_sensor(infra, SensorAddress::wio(0, 2), on_straight(0, 50), on_straight(99, 50), {});
    assign_sensors(infra);
    EXPECT_EQ(sensor_spans(infra, s),
              (std::vector<TrackSpan>{{0, straight_path, 50, 100, 1.0}, {1, straight_path, 0, 50, 2.0}}));
    // A sensor whose stretch could not be laid and an id that is not in the table both give an
    // empty list, so callers need no check beforehand.
    EXPECT_TRUE(sensor_spans(infra, none).empty());
    EXPECT_TRUE(sensor_spans(infra, 1234).empty());
}

// A block with two point sensors: `start` near its start end, `end` near its end end.
struct PointBlock {
    Line line;
    SensorID start = 0, end = 0;
    // The rebuild comes after both sensors are added, because it is what finds exactly two of them
    // on the block's path and switches point mode on.
    PointBlock() {
        start = add_sensor(line.infra(), SensorAddress::wio(1, 1), on_straight(0, 20), on_straight(0, 40), line.block);
        end = add_sensor(line.infra(), SensorAddress::wio(1, 2), on_straight(2, 60), on_straight(2, 80), line.block);
        rebuild_infrastructure(line.infra());
    }
    Infrastructure& infra() { return line.infra(); }
};

TEST(SetSensorState, PointModeByRoleDirectionAndState) {
    enum Role { Start, End };
    struct Case {
        Role role;
        std::optional<double> direction;
        bool active;
        std::optional<bool> derived;  // nothing: the block is left as it is
    };
    // A positive direction enters at the start sensor and leaves at the end sensor; a negative one
    // does the reverse. Entering occupies the block when the sensor turns active, leaving frees it
    // when the sensor turns inactive, and the other two reports decide nothing. With no direction,
    // either sensor turning active occupies and nothing frees. A direction of 0 counts as leaving
    // at both sensors: {Start, 0.0, false} frees the block.
    const std::vector<Case> cases = {
        {Start, std::nullopt, true, true},   {Start, std::nullopt, false, std::nullopt},
        {End, std::nullopt, true, true},     {End, std::nullopt, false, std::nullopt},
        {Start, 1.0, true, true},            {Start, 1.0, false, std::nullopt},
        {Start, -1.0, true, std::nullopt},   {Start, -1.0, false, false},
        {End, -1.0, true, true},             {End, -1.0, false, std::nullopt},
        {End, 1.0, true, std::nullopt},      {End, 1.0, false, false},
        {Start, 0.0, true, std::nullopt},    {Start, 0.0, false, false},
        {End, 0.0, true, std::nullopt},      {End, 0.0, false, false},
    };
    for (const Case& c : cases) {
        // Both starting flags are needed to tell "left as it is" from "set to free": only a block
        // that began occupied shows the difference.
        for (const bool was_occupied : {false, true}) {
            SCOPED_TRACE(std::string(c.role == Start ? "start" : "end") + " dir " +
                         (!c.direction ? "none" : *c.direction > 0 ? "+" : *c.direction < 0 ? "-" : "0") + (c.active ? " active" : " inactive") +
                         (was_occupied ? " from occupied" : " from free"));
            // A fresh network for each run, since sensor_occupancy keeps its entry between reports
            // and would hide whether this report wrote one.
            PointBlock pb;
            auto& infra = pb.infra();
            const SensorID sensor = c.role == Start ? pb.start : pb.end;
            // Starts the sensor in the opposite state so that the report is a real change.
            infra.sensors.find(sensor)->state = !c.active;
            infra.blocks.find(pb.line.block)->occupied = was_occupied;
            set_sensor_state(infra, sensor, c.active, c.direction);

            const auto stored = infra.network.sensor_occupancy.find(pb.line.block);
            // A report that decides nothing must leave no entry in sensor_occupancy, not an entry
            // with the old value. When an entry is expected, its presence is asserted first
            // because the iterator is dereferenced next.
            if (c.derived) {
                ASSERT_NE(stored, infra.network.sensor_occupancy.end());
                EXPECT_EQ(stored->second, *c.derived);
                EXPECT_EQ(infra.blocks.find(pb.line.block)->occupied, *c.derived);
            } else {
                EXPECT_EQ(stored, infra.network.sensor_occupancy.end());
                EXPECT_EQ(infra.blocks.find(pb.line.block)->occupied, was_occupied);
            }
        }
    }
}

TEST(SetSensorState, APointBlockStaysOccupiedUntilItsEndSensorIsLeft) {
    PointBlock pb;
    auto& infra = pb.infra();
    const BlockID b = pb.line.block;
    // After this report the train may stand between the two sensors with neither active, so the
    // start sensor falling silent must not free the block.
    set_sensor_state(infra, pb.start, true, 1.0);
    EXPECT_TRUE(infra.blocks.find(b)->occupied);
    set_sensor_state(infra, pb.start, false, 1.0);  // still moving in
    EXPECT_TRUE(infra.blocks.find(b)->occupied);
    set_sensor_state(infra, pb.end, true, 1.0);
    EXPECT_TRUE(infra.blocks.find(b)->occupied);
    set_sensor_state(infra, pb.end, false, 1.0);  // moving out
    EXPECT_FALSE(infra.blocks.find(b)->occupied);
}

TEST(SetSensorState, WithoutPointModeAnyActiveSensorOccupiesTheBlock) {
    Line line;
    auto& infra = line.infra();
    const BlockID b = line.block;
    const SensorID s1 = add_sensor(infra, SensorAddress::wio(1, 1), on_straight(0, 20), on_straight(0, 40), b);
    const SensorID s2 = add_sensor(infra, SensorAddress::wio(1, 2), on_straight(1, 20), on_straight(1, 40), b);
    // The third sensor keeps the block out of point mode, so occupancy is simply whether at least
    // one of its sensors is active.
    const SensorID s3 = add_sensor(infra, SensorAddress::wio(1, 3), on_straight(2, 20), on_straight(2, 40), b);
    rebuild_infrastructure(infra);
    ASSERT_FALSE(infra.network.block_point_sensors.at(b).point_mode);

    set_sensor_state(infra, s1, true, std::nullopt);
    set_sensor_state(infra, s2, true, std::nullopt);
    EXPECT_TRUE(infra.blocks.find(b)->occupied);
    // s2 is still active, so the block stays occupied; a report has to look at all of the block's
    // sensors and not just the one that changed.
    set_sensor_state(infra, s1, false, std::nullopt);
    EXPECT_TRUE(infra.blocks.find(b)->occupied);
    EXPECT_TRUE(infra.network.sensor_occupancy.at(b));
    set_sensor_state(infra, s2, false, std::nullopt);
    EXPECT_FALSE(infra.blocks.find(b)->occupied);
    EXPECT_FALSE(infra.network.sensor_occupancy.at(b));

    // A train on the block keeps it occupied when its sensors fall silent.
    set_sensor_state(infra, s3, true, std::nullopt);
    // Written straight into the set to stand for a train without building one. sensor_occupancy
    // then holds only the sensors' view, while the block's flag is that view or a train on the
    // block.
    infra.network.train_occupied_blocks.insert(b);
    set_sensor_state(infra, s3, false, std::nullopt);
    EXPECT_FALSE(infra.network.sensor_occupancy.at(b));
    EXPECT_TRUE(infra.blocks.find(b)->occupied);
}

TEST(SetSensorState, AnInvertedSensorReportedInactiveBecomesActive) {
    Line line;
    auto& infra = line.infra();
    const SensorID s =
        add_sensor(infra, SensorAddress::rbus(4, 2), on_straight(0, 20), on_straight(0, 40), line.block, true);
    rebuild_infrastructure(infra);
    // The stored state is the report flipped for an inverted sensor, and occupancy follows the
    // stored state. The report false is stored as true and occupies the block; the report true
    // below frees it again.
    set_sensor_state(infra, s, false, std::nullopt);
    EXPECT_TRUE(infra.sensors.find(s)->state);
    EXPECT_TRUE(infra.blocks.find(line.block)->occupied);
    set_sensor_state(infra, s, true, std::nullopt);
    EXPECT_FALSE(infra.sensors.find(s)->state);
    EXPECT_FALSE(infra.blocks.find(line.block)->occupied);
}

TEST(SetSensorState, PublishesEveryReportButLogsOnlyChanges) {
    Line line;
    auto& infra = line.infra();
    const SensorID s = add_sensor(infra, SensorAddress::wio(3, 5), on_straight(0, 20), on_straight(0, 40), line.block);
    const SensorID loose = add_sensor(infra, SensorAddress::wio(3, 6), on_straight(3, 20), on_straight(3, 40), {});
    rebuild_infrastructure(infra);
    // Both recorders start after the rebuild, so the counts below come from reports alone.
    LogRecorder log;
    auto rec = record(infra);

    set_sensor_state(infra, s, true, std::nullopt);
    EXPECT_EQ(count(rec->events, "sensor_changed"), 1u);
    EXPECT_EQ(count(rec->events, "block_changed"), 1u);
    const auto states = log.with_key("log.infrastructure.sensor_state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].level, NetworkLogLevel::Info);
    EXPECT_EQ(states[0].source, "Infrastructure");
    EXPECT_EQ(states[0].params, (std::map<std::string, std::string>{
                                    {"id", "0"}, {"address", "Wio { node: 3, pin: 5 }"}, {"state", "sensor.state.active"}}));
    const auto blocks = log.with_key("log.infrastructure.block_occupancy");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].params, (std::map<std::string, std::string>{
                                    {"id", "0"}, {"name", "B"}, {"state", "block.state.occupied"}}));

    // The same report again: published, not logged, the block re-evaluated without a change.
    log.clear();
    set_sensor_state(infra, s, true, std::nullopt);
    EXPECT_EQ(count(rec->events, "sensor_changed"), 2u);
    EXPECT_EQ(count(rec->events, "block_changed"), 1u);
    EXPECT_TRUE(log.records.empty());

    set_sensor_state(infra, s, false, std::nullopt);
    // The sensor's entry comes first and the block's second, because the block is evaluated from
    // the state that has just been stored.
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].params.at("state"), "sensor.state.inactive");
    EXPECT_EQ(log.records[1].params.at("state"), "block.state.free");

    // A sensor without a block is stored and published; no block changes.
    set_sensor_state(infra, loose, true, std::nullopt);
    EXPECT_TRUE(infra.sensors.find(loose)->state);
    // Four accepted reports so far, three for s and one for loose, make four sensor events,
    // including the repeated one. The block changed twice: to occupied and back to free.
    EXPECT_EQ(count(rec->events, "sensor_changed"), 4u);
    EXPECT_EQ(count(rec->events, "block_changed"), 2u);

    // An unknown sensor changes nothing.
    const auto events_before = rec->events.size();
    set_sensor_state(infra, 999, true, std::nullopt);
    EXPECT_EQ(rec->events.size(), events_before);
}

// The sensor's segments travel with its publication.
TEST(SetSensorState, PublishesTheSensorWithItsSegmentsAndTheBlockWithItsFlag) {
    Line line;
    auto& infra = line.infra();
    const SensorID s = add_sensor(infra, SensorAddress::wio(3, 5), on_straight(0, 20), on_straight(0, 40), line.block);
    // Its far end is on a missing track, so it has no segments, and it belongs to no block, so its
    // report adds no block payload.
    const SensorID off = add_sensor(infra, SensorAddress::wio(3, 6), on_straight(0, 20), on_straight(99, 40), {});
    rebuild_infrastructure(infra);
    auto payloads = record(infra);
    set_sensor_state(infra, s, true, std::nullopt);
    set_sensor_state(infra, off, true, std::nullopt);
    ASSERT_EQ(payloads->sensors.size(), 2u);
    EXPECT_TRUE(payloads->sensors[0].first.state);
    EXPECT_EQ(payloads->sensors[0].second, (std::vector<TrackSegment>{{0, straight_path, 20, 40}}));
    // Missing segments are published as no value rather than as an empty list, which lets a
    // receiver tell the two apart.
    EXPECT_EQ(payloads->sensors[1].second, std::nullopt);
    ASSERT_EQ(payloads->blocks.size(), 1u);
    EXPECT_TRUE(payloads->blocks[0].occupied);
}

TEST(SetBlockOccupied, LogsAndPublishesOnlyAChange) {
    Line line;
    auto& infra = line.infra();
    LogRecorder log;
    auto rec = record(infra);
    // The block is already free and block 77 does not exist. Both calls must pass without a log
    // entry or an event.
    set_block_occupied(infra, line.block, false);
    set_block_occupied(infra, 77, true);
    EXPECT_TRUE(rec->events.empty());
    EXPECT_TRUE(log.records.empty());
    set_block_occupied(infra, line.block, true);
    EXPECT_TRUE(infra.blocks.find(line.block)->occupied);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"block_changed"}));
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].key, "log.infrastructure.block_occupancy");
}

TEST(UpdateTrainOccupiedBlocks, UnitesTrainsWithTheSensorSide) {
    NetworkBuilder net;
    net.chain(4);
    const BlockID first = net.block("first", at(0, straight_a), at(1, straight_b));
    const BlockID second = net.block("second", at(2, straight_a), at(3, straight_b));
    // A single sensor cannot give the second block point mode, so its state alone decides the
    // sensor side. The report further down can therefore occupy and free the block without a
    // direction.
    const SensorID s = add_sensor(net.infra, SensorAddress::wio(0, 1), on_straight(2, 10), on_straight(2, 20), second);
    rebuild_infrastructure(net.infra);
    auto& infra = net.infra;

    EntityManager<Train> trains;
    Train train;
    train.position = on_straight(1, 50);
    const TrainID id = trains.add(train);
    // The set is rebuilt from where the trains are now: track 1 belongs to the first block, so
    // only that block is in it and only its flag rises.
    update_train_occupied_blocks(infra, trains);
    EXPECT_EQ(infra.network.train_occupied_blocks, (std::unordered_set<BlockID>{first}));
    EXPECT_TRUE(infra.blocks.find(first)->occupied);
    EXPECT_FALSE(infra.blocks.find(second)->occupied);

    // Moving on: the first block is freed; the second is held by its sensor after the train left.
    set_sensor_state(infra, s, true, std::nullopt);
    trains.find(id)->position = on_straight(3, 50);
    // The train has gone from track 1 to track 3. The first block drops out of the set and, with
    // no active sensor, becomes free; the second is now held by both the train and its sensor.
    update_train_occupied_blocks(infra, trains);
    EXPECT_FALSE(infra.blocks.find(first)->occupied);
    EXPECT_TRUE(infra.blocks.find(second)->occupied);
    // The position still names track 3, so it is the status alone that takes the train out of the
    // count.
    trains.find(id)->status.kind = TrainStatus::Kind::OffNetwork;
    update_train_occupied_blocks(infra, trains);
    EXPECT_TRUE(infra.network.train_occupied_blocks.empty());
    EXPECT_TRUE(infra.blocks.find(second)->occupied);
    // The last thing holding the block goes away here: the set of train blocks is empty already,
    // so the sensor falling silent frees it.
    set_sensor_state(infra, s, false, std::nullopt);
    EXPECT_FALSE(infra.blocks.find(second)->occupied);
}

}  // namespace
}  // namespace velmora
