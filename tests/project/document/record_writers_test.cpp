/*
 * Builds track, train, view, hardware and scenery records in memory, writes them through a
 * JsonWriter and compares the resulting text character by character. Member order, spacing, number
 * format and the choice between leaving a member out and writing null are therefore all part of
 * what is tested. Most cases sit in tables of callbacks run by one helper; where records share a
 * long beginning, the tests keep that part once and append what differs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/base64.hpp"
#include "project/document/hardware_writer.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/document/rolling_stock_writer.hpp"
#include "project/document/scenery_writer.hpp"
#include "project/document/view_writer.hpp"
#include "project/document/writer_test_support.hpp"

namespace velmora {
namespace {

using testing_support::written;

// JSON has no NaN, so it is expected as null. It shows that a member counts as set because it
// holds something, not because the number is usable.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One written value. The callback gets the writer and decides what to write, so rows with
// unrelated types fit in one table; the name appears only when the row fails.
struct Row {
    const char* name;
    std::function<void(JsonWriter&)> write;
    const char* expected;
};

// Writes each row separately through `written`, so no output carries over. EXPECT lets the
// remaining rows run after a failure.
void check(const std::vector<Row>& rows) {
    for (const Row& row : rows) EXPECT_EQ(written(row.write), row.expected) << row.name;
}

// Sets the members written at the start of a track and leaves the flexible data, the port tables
// and the real length untouched, so a case can change just those. The large definition number must
// come out with all its digits, neither rounded nor given an exponent.
TrackInstance plain_track() {
    TrackInstance t;
    t.id = 4;
    t.vendor = TrackVendor::Maerklin;
    t.reference = "24188";
    t.definition = 18014398509481984ull;
    t.position = Point{1.5, -2.0};
    t.rotation = 30.0;
    t.active_path_id = 7;
    return t;
}

Infrastructure empty_infra() { return Infrastructure{}; }

// Two rules stand side by side: flexible data and port offsets are written even when there is
// nothing in them, as null and {}, while port altitudes and the real length disappear.
TEST(InfrastructureWriter, TrackMembersAndTheirOmissionRules) {
    // Common to all cases; ends with a comma because at least two more members follow.
    constexpr const char* head =
        "{\"id\":4,\"vendor\":\"Maerklin\",\"reference\":\"24188\",\"definition\":18014398509481984,"
        "\"position\":{\"x\":1.5,\"y\":-2.0},\"rotation\":30.0,\"active_path_id\":7,";
    struct TrackCase {
        const char* name;
        // Applied to a fresh plain track, so a case states only its difference.
        std::function<void(TrackInstance&)> change;
        std::string tail;
    };
    const std::vector<TrackCase> cases = {
        {"plain piece: null flexible data, empty offsets, no altitudes, no real length", [](TrackInstance&) {},
         "\"flexible_data\":null,\"port_offsets\":{}}"},
        {"ports 123 and 45 come out numerically", [](TrackInstance& t) {
             // As text "123" sorts before "45"; the expected output has 45 first, so keys must be
             // ordered as numbers.
             t.port_offsets = {{123, 1.0}, {45, 2.0}};
             t.port_altitudes = {{123, 3.0}, {45, -0.5}};
         },
         "\"flexible_data\":null,\"port_offsets\":{\"45\":2.0,\"123\":1.0},\"port_altitudes\":{\"45\":-0.5,\"123\":3.0}}"},
        {"a zero offset and a zero altitude entry are written as held",
         [](TrackInstance& t) {
             // An entry is kept for being there, whatever its value. Dropping zeros would lose the
             // fact that the port was given one.
             t.port_offsets = {{1, 0.0}};
             t.port_altitudes = {{1, 0.0}};
         },
         "\"flexible_data\":null,\"port_offsets\":{\"1\":0.0},\"port_altitudes\":{\"1\":0.0}}"},
        {"real length when set", [](TrackInstance& t) { t.real_length = 99.5; },
         "\"flexible_data\":null,\"port_offsets\":{},\"real_length\":99.5}"},
        {"a NaN real length is set, written null", [](TrackInstance& t) { t.real_length = nan; },
         "\"flexible_data\":null,\"port_offsets\":{},\"real_length\":null}"},
        {"flexible track: absent handles are null, nodes in order",
         [](TrackInstance& t) {
             // A handle that is not set is written as null and not left out, and nodes keep their
             // order along the path. Flexible data without nodes is still an object, with an empty
             // path and length 0.0, and differs from the null of a plain piece.
             t.flexible_data = FlexibleData{
                 {FlexNode{Point{0.0, 0.0}, std::nullopt, Point{1.0, 0.0}}, FlexNode{Point{9.0, 1.0}, Point{8.0, 1.0}, std::nullopt}},
                 10.25};
         },
         "\"flexible_data\":{\"path\":[{\"position\":{\"x\":0.0,\"y\":0.0},\"left_handle\":null,"
         "\"right_handle\":{\"x\":1.0,\"y\":0.0}},{\"position\":{\"x\":9.0,\"y\":1.0},\"left_handle\":{\"x\":8.0,\"y\":1.0},"
         "\"right_handle\":null}],\"length\":10.25},\"port_offsets\":{}}"},
        {"flexible track without nodes", [](TrackInstance& t) { t.flexible_data = FlexibleData{}; },
         "\"flexible_data\":{\"path\":[],\"length\":0.0},\"port_offsets\":{}}"},
    };
    for (const TrackCase& c : cases) {
        // Built anew in each round; otherwise the port tables of one case would show up in the
        // next.
        TrackInstance t = plain_track();
        c.change(t);
        EXPECT_EQ(written([&](JsonWriter& w) { serialize(w, t); }), std::string(head) + c.tail) << c.name;
    }
}

TEST(InfrastructureWriter, VendorNames) {
    // Nothing here notices an enumerator without a row, so a new vendor needs one.
    const std::pair<TrackVendor, const char*> vendors[] = {
        {TrackVendor::Fleischmann, "Fleischmann"}, {TrackVendor::Maerklin, "Maerklin"}, {TrackVendor::Jouef, "Jouef"},
        {TrackVendor::Peco, "Peco"},               {TrackVendor::Rokuhan, "Rokuhan"},   {TrackVendor::Generic, "Generic"},
    };
    for (const auto& [vendor, name] : vendors) {
        const std::string text = written([&](JsonWriter& w) {
            // The vendor function writes a key together with its value, so it needs an open object
            // around it, unlike the functions that write a complete value.
            w.begin_object();
            write_track_vendor(w, vendor);
            w.end_object();
        });
        EXPECT_EQ(text, std::string("{\"vendor\":\"") + name + "\"}");
    }
}

// Covers connections, blocks, sensors, sensor addresses, actuators and levels with one or a few
// rows each.
TEST(InfrastructureWriter, RecordsOfTheOtherTables) {
    Actuator mapped;
    mapped.id = 3;
    mapped.track_id = 8;
    mapped.role = "Motor";
    mapped.kind = ActuatorKind::Mapping;
    mapped.label = "Left";
    mapped.address = 65535;
    // Keys are ordered by unsigned bytes: "B" (0x42), "a" (0x61), "ab", "b" (0x62), then é, whose
    // first byte is 0xC3. With signed bytes é would come first, and a locale order could move "B"
    // next to "b".
    mapped.mapping = {{"b", 1}, {"ab", 2}, {"a", 3}, {"\xc3\xa9", 4}, {"B", 5}};
    Actuator discrete;
    // Everything else keeps its default, which shows that an empty mapping is written as {} and
    // that empty strings are not left out.
    discrete.kind = ActuatorKind::Discrete;
    // Unset references are written as null, never omitted. Block reservation 0 is a real id and
    // must stay distinct from null. The sensor address rows show that the type decides the names
    // of the two numbers after it: module and port, node and pin, address and input, or module and
    // input.
    check({
        {"connection", [](JsonWriter& w) { write_json(w, Connectivity{5, PortReference{1, 10}, PortReference{2, 20}}); },
         "{\"id\":5,\"a\":{\"track\":1,\"port\":10},\"b\":{\"track\":2,\"port\":20}}"},
        {"free block: reserved_by null",
         [](JsonWriter& w) { write_json(w, Block{1, "B1", PortReference{1, 2}, PortReference{3, 4}, std::nullopt, false}); },
         "{\"id\":1,\"name\":\"B1\",\"from\":{\"track\":1,\"port\":2},\"to\":{\"track\":3,\"port\":4},"
         "\"reserved_by\":null,\"occupied\":false}"},
        {"reserved block",
         [](JsonWriter& w) { write_json(w, Block{1, "B1", PortReference{1, 2}, PortReference{3, 4}, 0u, true}); },
         "{\"id\":1,\"name\":\"B1\",\"from\":{\"track\":1,\"port\":2},\"to\":{\"track\":3,\"port\":4},"
         "\"reserved_by\":0,\"occupied\":true}"},
        {"sensor in no block: block_id null",
         [](JsonWriter& w) {
             // The address is nested as its own object, and the block reference is null although
             // the sensor has both its positions.
             write_json(w, Sensor{2, SensorAddress::s88(3, 12), true, NetworkPosition{1, 2, 0.5}, NetworkPosition{1, 2, 9.0},
                                  std::nullopt, false});
         },
         "{\"id\":2,\"address\":{\"type\":\"S88\",\"module\":3,\"port\":12},\"is_inverted\":true,"
         "\"from\":{\"track_id\":1,\"path_id\":2,\"abscissa\":0.5},\"to\":{\"track_id\":1,\"path_id\":2,\"abscissa\":9.0},"
         "\"block_id\":null,\"state\":false}"},
        {"Wio address", [](JsonWriter& w) { write_json(w, SensorAddress::wio(1, 255)); },
         "{\"type\":\"Wio\",\"node\":1,\"pin\":255}"},
        {"RBus address", [](JsonWriter& w) { write_json(w, SensorAddress::rbus(2, 3)); },
         "{\"type\":\"RBus\",\"address\":2,\"input\":3}"},
        {"RS address", [](JsonWriter& w) { write_json(w, SensorAddress::rs(4, 5)); },
         "{\"type\":\"RS\",\"module\":4,\"input\":5}"},
        {"mapping keys by unsigned bytes", [mapped](JsonWriter& w) { write_json(w, mapped); },
         "{\"id\":3,\"track_id\":8,\"role\":\"Motor\",\"kind\":\"Mapping\",\"label\":\"Left\",\"address\":65535,"
         "\"address_chosen\":false,\"state\":\"Straight\",\"is_inverted\":false,"
         "\"mapping\":{\"B\":5,\"a\":3,\"ab\":2,\"b\":1,\"\xc3\xa9\":4}}"},
        {"empty mapping", [discrete](JsonWriter& w) { write_json(w, discrete); },
         "{\"id\":0,\"track_id\":0,\"role\":\"\",\"kind\":\"Discrete\",\"label\":\"\",\"address\":0,"
         "\"address_chosen\":false,\"state\":\"Straight\",\"is_inverted\":false,\"mapping\":{}}"},
        {"level", [](JsonWriter& w) { write_json(w, Level{2, "Deck", -12.5}); },
         "{\"id\":2,\"name\":\"Deck\",\"altitude\":-12.5}"},
    });
}

// The five main tables are written even when empty. Speed limits and levels appear only when they
// have entries.
TEST(InfrastructureWriter, EntityTablesSpeedLimitsAndLevels) {
    auto infra_text = [](const Infrastructure& infra) { return written([&](JsonWriter& w) { write_json(w, infra); }); };
    // Lacks the closing brace, so a case adds either just that or its optional members first.
    constexpr const char* empty_tables =
        "{\"tracks\":{\"next_id\":0,\"entities\":{}},\"connectivities\":{\"next_id\":0,\"entities\":{}},"
        "\"blocks\":{\"next_id\":0,\"entities\":{}},\"sensors\":{\"next_id\":0,\"entities\":{}},"
        "\"actuators\":{\"next_id\":0,\"entities\":{}}";

    Infrastructure none = empty_infra();
    EXPECT_EQ(infra_text(none), std::string(empty_tables) + "}") << "no speed limits and no levels: neither member";

    Infrastructure lost_levels = empty_infra();
    // Only the entities decide whether the table is written; a next id other than zero does not
    // keep it.
    lost_levels.levels.next_id = 9;  // the last level was deleted: its next id goes with the table
    EXPECT_EQ(infra_text(lost_levels), std::string(empty_tables) + "}");

    Infrastructure diverging = empty_infra();
    // The same rule holds one step down: without track and block limits, `speed_limits` contains
    // only `diverging`. The keys are given as 12 and 3 and must come out as 3 and 12.
    diverging.speed_limits.diverging = {{12, 20.0}, {3, 25.5}};
    EXPECT_EQ(infra_text(diverging), std::string(empty_tables) + ",\"speed_limits\":{\"diverging\":{\"3\":25.5,\"12\":20.0}}}");

    Infrastructure all = empty_infra();
    all.speed_limits.tracks = {{10, 1.0}, {2, 2.0}};
    // The largest 32-bit id has to appear in full as a key, without turning negative.
    all.speed_limits.blocks = {{4294967295u, 3.0}};
    // A NaN limit still counts as an entry: the key stays and its value is null.
    all.speed_limits.diverging = {{1, nan}};
    // Adding to the empty table yields id 0 and moves the next id on to 1, as the expected text
    // shows.
    all.levels.add(Level{0, "Ground", 0.0});
    EXPECT_EQ(infra_text(all), std::string(empty_tables) +
                                   ",\"speed_limits\":{\"tracks\":{\"2\":2.0,\"10\":1.0},\"blocks\":{\"4294967295\":3.0},"
                                   "\"diverging\":{\"1\":null}},\"levels\":{\"next_id\":1,\"entities\":{\"0\":{\"id\":0,"
                                   "\"name\":\"Ground\",\"altitude\":0.0}}}}");

    Infrastructure ordered = empty_infra();
    // Inserted out of order on purpose of the check below: as text the ids would sort 10, 2, 33,
    // as numbers 2, 10, 33.
    for (std::uint32_t id : {10u, 2u, 33u}) {
        ordered.blocks.entities.emplace(id, Block{id, "", {}, {}, std::nullopt, false});
    }
    // Entries were put straight into the map, which does not advance the next id, so it is set by
    // hand to one past the largest id.
    ordered.blocks.next_id = 34;
    const std::string text = infra_text(ordered);
    // The pattern covers the key and the id inside the entity, so a match also proves that the two
    // agree.
    const auto at2 = text.find("\"2\":{\"id\":2");
    const auto at10 = text.find("\"10\":{\"id\":10");
    const auto at33 = text.find("\"33\":{\"id\":33");
    ASSERT_NE(at2, std::string::npos);
    EXPECT_LT(at2, at10);
    EXPECT_LT(at10, at33);
    // Ties the ordering to the right table: entity 2 must directly follow the opening of the
    // blocks.
    EXPECT_NE(text.find("\"blocks\":{\"next_id\":34,\"entities\":{\"2\":"), std::string::npos);
}

// The first row leaves nearly everything at its default and so pins the default values of a
// locomotive along with the format; changing a default breaks it.
TEST(RollingStockWriter, LocomotiveMembers) {
    Locomotive bare;
    bare.id = 7;
    bare.name = "Shunter";
    bare.address = 65535;
    // Copied after id, name and address are set, so both records share them. Assignments to `bare`
    // placed below this line would not reach `full`.
    Locomotive full = bare;
    // Functions keep their list order, and a missing icon is written as null.
    full.functions = {LocoFunction{0, "Light", FunctionType::Toggle, "bulb", true},
                      LocoFunction{255, "Horn", FunctionType::Momentary, std::nullopt, false}};
    // Given unordered and expected as 0, 3, 17, 200. A fixed order keeps the text the same however
    // the numbers were added.
    full.active_functions = {200, 3, 0, 17};
    full.calibration_table = {CalibrationEntry{255, 10.5}};
    full.representation = VehicleRepresentation::with_model("loco.glb");
    // The callbacks capture their locomotive by value, so the rows own what they write.
    check({
        {"no functions, no active functions, no calibration", [bare](JsonWriter& w) { write_json(w, bare); },
         "{\"id\":7,\"name\":\"Shunter\",\"address\":65535,\"functions\":[],\"active_functions\":[],\"max_speed\":0.0,"
         "\"scale\":\"HO\",\"speed_steps\":128,\"calibration_table\":[],\"representation\":{\"type\":\"Default\","
         "\"color\":\"#6b7280\"},\"length_mm\":229.88505747126436,\"decoder_reversed\":false,\"grade_sensitivity\":5.0}"},
        {"functions (icon null when none), active functions ascending, Glb model",
         [full](JsonWriter& w) { write_json(w, full); },
         "{\"id\":7,\"name\":\"Shunter\",\"address\":65535,\"functions\":[{\"f_num\":0,\"label\":\"Light\","
         "\"func_type\":\"Toggle\",\"icon\":\"bulb\",\"show_number\":true},{\"f_num\":255,\"label\":\"Horn\","
         "\"func_type\":\"Momentary\",\"icon\":null,\"show_number\":false}],\"active_functions\":[0,3,17,200],"
         "\"max_speed\":0.0,\"scale\":\"HO\",\"speed_steps\":128,\"calibration_table\":[{\"dcc_step\":255,\"mm_s\":10.5}],"
         "\"representation\":{\"type\":\"Glb\",\"model\":\"loco.glb\"},\"length_mm\":229.88505747126436,"
         "\"decoder_reversed\":false,\"grade_sensitivity\":5.0}"},
    });
}

// One train is changed step by step, so each expectation builds on the changes before it.
TEST(RollingStockWriter, TrainMembersAndCruiseSpeed) {
    Train t;
    t.id = 2;
    t.name = "T";
    // A composition mixes locomotives and wagons. A locomotive is written as a reference by id
    // with its direction, a wagon with its full data; the `type` member tells them apart, and the
    // order in the train is kept.
    t.composition = {LocomotiveVehicle{4, true}, Wagon{VehicleRepresentation::with_model("w.glb"), 80.0, true}};
    t.status = TrainStatus::off_network();
    // Stops before the status, the first member that varies in the expectations below.
    constexpr const char* head =
        "{\"id\":2,\"name\":\"T\",\"composition\":[{\"type\":\"Locomotive\",\"id\":4,\"reversed\":true},"
        "{\"type\":\"Wagon\",\"representation\":{\"type\":\"Glb\",\"model\":\"w.glb\"},\"length_mm\":80.0,"
        "\"triggers_sensors\":true}],\"speed\":0.0,\"target_speed\":0.0,\"acceleration\":60.0,"
        "\"position\":{\"track_id\":0,\"path_id\":0,\"abscissa\":0.0},\"forward_direction\":true,";
    auto text = [](const Train& train) { return written([&](JsonWriter& w) { write_json(w, train); }); };

    EXPECT_EQ(text(t), std::string(head) + "\"status\":\"OffNetwork\",\"position_lost\":false}")
        << "no cruise speed: no member, and the position is written even off the network";
    // An unset cruise speed has no member at all, whereas NaN is a set one and gives null.
    t.cruise_speed = nan;
    EXPECT_EQ(text(t), std::string(head) + "\"status\":\"OffNetwork\",\"position_lost\":false,\"cruise_speed\":null}");
    t.cruise_speed = 42.5;
    // A derailment carries a reason, so its status is an object with the single key `Derailed` and
    // not a plain string. The quotes in the reason must be escaped.
    t.status = TrainStatus::derailed("Too \"fast\"");
    t.position_lost = true;
    EXPECT_EQ(text(t), std::string(head) +
                           "\"status\":{\"Derailed\":\"Too \\\"fast\\\"\"},\"position_lost\":true,\"cruise_speed\":42.5}");

    // Statuses without data are plain strings. The wagon is wrapped in the general vehicle type,
    // which must write the same `type` tag as inside a train.
    check({
        {"running", [](JsonWriter& w) { write_json(w, TrainStatus::running()); }, "\"Running\""},
        {"stopped", [](JsonWriter& w) { write_json(w, TrainStatus::stopped()); }, "\"Stopped\""},
        {"default wagon",
         [](JsonWriter& w) { write_json(w, Vehicle{Wagon{}}); },
         "{\"type\":\"Wagon\",\"representation\":{\"type\":\"Default\",\"color\":\"#6b7280\"},\"length_mm\":0.0,"
         "\"triggers_sensors\":false}"},
    });
}

// Modes are written as bare strings, and a missing camera as null.
TEST(ViewWriter, ModesCameraAndFloatingLocomotives) {
    check({
        {"normal", [](JsonWriter& w) { write_json(w, ExecutionMode::Normal); }, "\"Normal\""},
        {"simulation", [](JsonWriter& w) { write_json(w, ExecutionMode::Simulation); }, "\"Simulation\""},
        {"manual", [](JsonWriter& w) { write_json(w, InteractionMode::Manual); }, "\"Manual\""},
        {"auto", [](JsonWriter& w) { write_json(w, InteractionMode::Auto); }, "\"Auto\""},
        {"no camera", [](JsonWriter& w) { write_json(w, std::optional<CameraState>{}); }, "null"},
        {"camera: 32-bit numbers in their shortest form",
         [](JsonWriter& w) {
             // The numbers must be formatted as 32-bit values. Widened to a double first, 0.1f
             // would come out as 0.10000000149011612. The row also pins the notation: 0.000001
             // stays plain while 1e13 becomes 1e+13.
             write_json(w, std::optional<CameraState>{CameraState{true, {0.1f, 1e-6f, 1e13f}, {-2.5f, 0.0f, 3.0f}, 0.1f}});
         },
         "{\"is_3d\":true,\"position\":[0.1,0.000001,1e+13],\"target\":[-2.5,0.0,3.0],\"zoom\":0.1}"},
        {"floating locomotives",
         [](JsonWriter& w) {
             // The list is written as given, 3 before 1; unlike the id-keyed tables it is not
             // sorted.
             write_floating_locomotives(w, {FloatingLocomotiveState{3, Point{100.0, 100.0}},
                                            FloatingLocomotiveState{1, Point{120.0, 120.0}}});
         },
         "[{\"id\":3,\"position\":{\"x\":100.0,\"y\":100.0}},{\"id\":1,\"position\":{\"x\":120.0,\"y\":120.0}}]"},
        {"no floating locomotive", [](JsonWriter& w) { write_floating_locomotives(w, {}); }, "[]"},
    });
}

// The `kind` member comes right after the id, and the connection data follow in the same object,
// not in a nested one.
TEST(HardwareWriter, EveryStationKind) {
    check({
        {"stations in list order",
         [](JsonWriter& w) {
             // Station "b" stays ahead of "a", so order in the list is preserved and not replaced
             // by order of ids.
             write_json(w, HardwareConfig{{CommandStationConfig{"b", EcosEndpoint{"ecos", 15471}},
                                           CommandStationConfig{"a", Z21Endpoint{"10.0.0.1", 65535}}}});
         },
         "{\"command_stations\":[{\"id\":\"b\",\"kind\":\"ECoS\",\"host\":\"ecos\",\"port\":15471},"
         "{\"id\":\"a\",\"kind\":\"Z21\",\"host\":\"10.0.0.1\",\"port\":65535}]}"},
        {"Lenz without XpressNet address: member left out",
         [](JsonWriter& w) { write_json(w, CommandStationConfig{"l", LenzEndpoint{"/dev/ttyUSB0", std::nullopt}}); },
         "{\"id\":\"l\",\"kind\":\"Lenz\",\"serial_port\":\"/dev/ttyUSB0\"}"},
        {"Lenz with an address",
         [](JsonWriter& w) { write_json(w, CommandStationConfig{"l", LenzEndpoint{"", std::uint8_t{0}}}); },
         "{\"id\":\"l\",\"kind\":\"Lenz\",\"serial_port\":\"\",\"xpressnet_address\":0}"},
        {"no station", [](JsonWriter& w) { write_json(w, HardwareConfig{}); }, "{\"command_stations\":[]}"},
    });
}

// Heights become base64 over 16-bit samples, low byte first; the free flags become base64 over
// packed bits.
TEST(SceneryWriter, TerrainEncoding) {
    // 10 gives the bytes 0A 00, -10 gives F6 FF, 0 gives 00 00 and 32767 gives FF 7F. Those eight
    // bytes fill two groups of three and leave two over, hence the single "=" at the end.
    EXPECT_EQ(encode_terrain_heights({10, -10, 0, 32767}), "CgD2/wAA/38=");
    // The lowest sample has the bit pattern 0x8000 and gives the bytes 00 80.
    EXPECT_EQ(encode_terrain_heights({-32768}), "AIA=");
    EXPECT_EQ(encode_terrain_heights({}), "");
    // Every remainder of the three-sample groups, and buffers past the small-string size,
    // against the plain byte-wise encoding.
    for (std::size_t n = 0; n < 40; ++n) {
        std::vector<std::int16_t> samples(n);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < n; ++i) {
            // Spreads the samples over both signs: i = 0 gives -20000 and i = 3 gives 3757, while
            // i = 7 gives 35433, which is cut to 16 bits and stored as -30103.
            samples[i] = static_cast<std::int16_t>(i * 7919 - 20000);
            // The sample is taken as unsigned first, so a negative one is split by its bit
            // pattern: -20000 is 0xB1E0 and yields E0, then B1.
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]) & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]) >> 8));
        }
        EXPECT_EQ(encode_terrain_heights(samples), base64_encode(bytes)) << n << " samples";
    }
    // Ten flags need two bytes. As long as none is set, the result is an empty string and not two
    // encoded zero bytes.
    std::vector<bool> free(10, false);
    EXPECT_EQ(encode_terrain_free_mask(free), "") << "no flag set: no mask";
    free[0] = true;
    // Flag i goes to bit i % 8 of byte i / 8, lowest bit first: flag 0 makes the first byte 01,
    // flag 9 sets bit 1 of the second, making it 02.
    free[9] = true;
    EXPECT_EQ(encode_terrain_free_mask(free), "AQI=");
    std::vector<bool> eight(8, false);
    // The last flag of a full byte is its highest bit, 0x80; a flag count divisible by eight must
    // not add an extra byte.
    eight[7] = true;
    EXPECT_EQ(encode_terrain_free_mask(eight), "gA==") << "exactly one byte, bit 7";

    // Five columns by two rows match the ten heights and ten flags. The mask is the one built
    // above, with flags 0 and 9 still set.
    const Terrain with_free{Point{1.0, 2.0}, 0.5, 5, 2, {10, -10, 0, 32767, 0, 0, 0, 0, 0, 0}, free};
    EXPECT_EQ(written([&](JsonWriter& w) { write_json(w, with_free); }),
              "{\"origin\":{\"x\":1.0,\"y\":2.0},\"cell_size\":0.5,\"cols\":5,\"rows\":2,"
              "\"heights\":\"CgD2/wAA/38AAAAAAAAAAAAAAAA=\",\"free\":\"AQI=\"}");
    // All flags are false, so the mask is empty and the `free` member is left out entirely.
    const Terrain no_free{Point{}, 1.0, 2, 2, {10, -10, 0, 32767}, {false, false, false, false}};
    EXPECT_EQ(written([&](JsonWriter& w) { write_json(w, no_free); }),
              "{\"origin\":{\"x\":0.0,\"y\":0.0},\"cell_size\":1.0,\"cols\":2,\"rows\":2,\"heights\":\"CgD2/wAA/38=\"}");
}

// A scenery object leaves out its name, altitude and terrain flag when they say nothing, each by
// its own rule.
TEST(SceneryWriter, ObjectOmissionRules) {
    auto object_text = [](SceneryObject o) { return written([&](JsonWriter& w) { write_json(w, o); }); };
    const Tree tree{TreeVariant::Bush, 1.0, "#0f0", 3};
    // The final braces close the kind and the object around it, because the kind is the last
    // member.
    constexpr const char* kind =
        "\"kind\":{\"type\":\"Tree\",\"variant\":\"Bush\",\"height\":1.0,\"color\":\"#0f0\",\"seed\":3}}";
    constexpr const char* where = "\"position\":{\"x\":1.0,\"y\":2.0},\"rotation\":5.0,";
    struct Case {
        const char* name;
        SceneryObject object;
        std::string expected;
    };
    // An unset name is omitted but an empty one is written. Altitude is omitted when it equals
    // zero, which includes -0.0; NaN equals nothing, so it is written, as null. The terrain flag
    // appears only when true.
    const Case cases[] = {
        {"no name, altitude 0.0, not on terrain", {9, std::nullopt, Point{1.0, 2.0}, 5.0, 0.0, false, tree},
         std::string("{\"id\":9,") + where + kind},
        {"an empty name is written", {9, std::string{}, Point{1.0, 2.0}, 5.0, 0.0, false, tree},
         std::string("{\"id\":9,\"name\":\"\",") + where + kind},
        {"altitude -0.0 is left out too", {9, std::nullopt, Point{1.0, 2.0}, 5.0, -0.0, false, tree},
         std::string("{\"id\":9,") + where + kind},
        {"a NaN altitude is written as null", {9, std::nullopt, Point{1.0, 2.0}, 5.0, nan, false, tree},
         std::string("{\"id\":9,") + where + "\"altitude\":null," + kind},
        {"name, altitude and on_terrain", {9, "Oak", Point{1.0, 2.0}, 5.0, -3.5, true, tree},
         std::string("{\"id\":9,\"name\":\"Oak\",") + where + "\"altitude\":-3.5,\"on_terrain\":true," + kind},
    };
    for (const Case& c : cases) EXPECT_EQ(object_text(c.object), c.expected) << c.name;
}

// Each scenery kind and template starts with its `type`, followed by its own members in a fixed
// order.
TEST(SceneryWriter, KindsAndTemplates) {
    // Shared by the forest and the road; the callbacks take copies.
    const std::vector<SceneryPoint> pts = {SceneryPoint{1.0, 2.0, 3.0}};
    // Empty point lists are written as [] and not left out. Edge margins belong to edges by
    // position, so an unset one has to be written as null: dropping it would shift the 1.5 to
    // another edge.
    check({
        {"house", [](JsonWriter& w) { write_json(w, SceneryKind{House{1.0, 2.0, 255, 3.0, RoofShape::Flat, 4.0, "w", "r"}}); },
         "{\"type\":\"House\",\"width\":1.0,\"depth\":2.0,\"floors\":255,\"floor_height\":3.0,\"roof\":\"Flat\","
         "\"roof_pitch\":4.0,\"wall_color\":\"w\",\"roof_color\":\"r\"}"},
        {"forest",
         [pts](JsonWriter& w) {
             // The tree variants are a list, and Poplar stays before Conifer as given.
             write_json(w, SceneryKind{Forest{pts, 0.5, {TreeVariant::Poplar, TreeVariant::Conifer}, 1.0, 2.0, 7}});
         },
         "{\"type\":\"Forest\",\"outline\":[{\"x\":1.0,\"y\":2.0,\"z\":3.0}],\"density\":0.5,"
         "\"variants\":[\"Poplar\",\"Conifer\"],\"min_height\":1.0,\"max_height\":2.0,\"seed\":7}"},
        {"road", [pts](JsonWriter& w) { write_json(w, SceneryKind{Road{pts, 4.0, "c", false, CenterLine::Solid, false}}); },
         "{\"type\":\"Road\",\"points\":[{\"x\":1.0,\"y\":2.0,\"z\":3.0}],\"width\":4.0,\"color\":\"c\",\"smooth\":false,"
         "\"center_line\":\"Solid\",\"edge_lines\":false}"},
        {"fence", [](JsonWriter& w) { write_json(w, SceneryKind{Fence{{}, FenceStyle::Picket, 1.0, 2.0}}); },
         "{\"type\":\"Fence\",\"points\":[],\"style\":\"Picket\",\"height\":1.0,\"post_spacing\":2.0}"},
        {"river", [](JsonWriter& w) { write_json(w, SceneryKind{River{{}, 1.0, 2.0, "b", true}}); },
         "{\"type\":\"River\",\"points\":[],\"width\":1.0,\"depth\":2.0,\"color\":\"b\",\"smooth\":true}"},
        {"lake", [](JsonWriter& w) { write_json(w, SceneryKind{Lake{{}, 2.0, "b", false}}); },
         "{\"type\":\"Lake\",\"outline\":[],\"depth\":2.0,\"color\":\"b\",\"smooth\":false}"},
        {"L template rotated by 90",
         [](JsonWriter& w) { write_json(w, BaseboardTemplate{LTemplate{Point{}, 1.0, 2.0, 3.0, 4.0, 90}}); },
         "{\"type\":\"L\",\"origin\":{\"x\":0.0,\"y\":0.0},\"width\":1.0,\"depth\":2.0,\"x_arm\":3.0,\"y_arm\":4.0,"
         "\"orientation\":90}"},
        {"U template",
         [](JsonWriter& w) { write_json(w, BaseboardTemplate{UTemplate{Point{}, 1.0, 2.0, 3.0, 4.0, 270}}); },
         "{\"type\":\"U\",\"origin\":{\"x\":0.0,\"y\":0.0},\"width\":1.0,\"depth\":2.0,\"arm\":3.0,\"base\":4.0,"
         "\"orientation\":270}"},
        {"edge margins: a number or null per edge",
         [](JsonWriter& w) { write_json(w, Baseboard{{}, std::nullopt, 0.0, {std::nullopt, 1.5, nan}}); },
         "{\"outline\":[],\"margin\":0.0,\"edge_margins\":[null,1.5,null]}"},
        {"structures keyed by track id, ascending",
         [](JsonWriter& w) {
             Scenery s;
             // Sorted as text the keys would read 10, 100, 9; the expected order is 9, 10, 100.
             // The table of objects is written although it is empty.
             s.structures = {{10, TrackStructure::Embankment}, {9, TrackStructure::Piers}, {100, TrackStructure::Cutting}};
             write_json(w, s);
         },
         "{\"objects\":{\"next_id\":0,\"entities\":{}},\"structures\":{\"9\":\"Piers\",\"10\":\"Embankment\","
         "\"100\":\"Cutting\"}}"},
    });
}

}  // namespace
}  // namespace velmora
