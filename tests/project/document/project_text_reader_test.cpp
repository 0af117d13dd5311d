// The text readers of each record of the project document: their defaults, aliases and
// refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/document/project_text_reader.hpp"
#include "project/document/text_rules.hpp"

namespace velmora {
namespace {

// A table row shared by the tests below: a document text and the message its reader must refuse it
// with.
struct Case {
    std::string text;
    std::string refusal;  // empty: accepted
};

// Reads each text to its end with the given reader and turns success into an empty string, so
// accepted and refused cases go through one comparison. Only the message is compared, not what
// to_string() gives. The check is non-fatal, so one wrong case does not hide the next.
template <class Reader>
void check(const std::vector<Case>& cases, Reader reader) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = read_whole_text(c.text, reader);
        EXPECT_EQ(value ? std::string() : value.error().message, c.refusal);
    }
}

// Returns the value of a text that must be accepted. On a refusal it records a failure and returns
// a default-made value, so the calling test carries on with that; the value type therefore has to
// be default constructible.
template <class Reader>
auto read_ok(std::string_view text, Reader reader) {
    auto value = read_whole_text(text, reader);
    EXPECT_TRUE(value) << (value ? "" : value.error().to_string());
    return value ? std::move(*value) : typename decltype(value)::value_type{};
}

// ----- the project and its settings ----------------------------------------------------------

const std::string smallest_project =
    R"({"infra": {}, "locomotives": {"next_id": 0, "entities": {}}, "mode": "Normal"})";

TEST(ProjectTextReader, TheSmallestProjectTakesEveryDefault) {
    auto value = project_from_whole_text(smallest_project);
    ASSERT_TRUE(value) << value.error().to_string();
    const Project& p = *value;
    EXPECT_EQ(p.metadata, ProjectMetadata{});
    EXPECT_TRUE(p.trains.empty());
    EXPECT_EQ(p.trains.next_id, 0u);
    EXPECT_FALSE(p.simulation);
    EXPECT_EQ(p.interaction_mode, InteractionMode::Edit);
    EXPECT_FALSE(p.camera_state);
    EXPECT_TRUE(p.floating_locomotives.empty());
    EXPECT_EQ(p.hardware, default_hardware_config());
    EXPECT_EQ(p.scenery, Scenery{});
    EXPECT_FALSE(p.baseboard);
    EXPECT_TRUE(p.undo_stack.empty() && p.redo_stack.empty() && !p.file_path && !p.dirty);
}

TEST(ProjectTextReader, ProjectMembers) {
    const std::string locos = R"("locomotives": {"next_id": 0, "entities": {}})";
    // Unlike in the tree, where the last of two equal names wins, a member given twice is refused
    // here, even when both values are good. Lengths count places: the second case gives metadata
    // and `infra`, so the missing locomotives at place 2 give length 2. The fifth place is `mode`,
    // the last one required. A fourth coordinate in a camera position is reported as "trailing
    // characters", and the unknown `world` is skipped with all it contains.
    check(
        {
            {"[]", "invalid length 1, expected struct Project with 11 elements"},
            {R"([{"id": "a", "name": "b", "scale": "HO", "unit": "Mm"}, {}])",
             "invalid length 2, expected struct Project with 11 elements"},
            {R"([{"id": "a", "name": "b", "scale": "HO", "unit": "Mm"}, {}, {"next_id": 0, "entities": {}}, )"
             R"({"next_id": 0, "entities": {}}, "Simulation"])",
             ""},
            {R"({"locomotives": {"next_id": 0, "entities": {}}, "mode": "Normal"})", "missing field `infra`"},
            {R"({"infra": {}, "mode": "Normal"})", "missing field `locomotives`"},
            {R"({"infra": {}, )" + locos + "}", "missing field `mode`"},
            {R"({"infra": {}, )" + locos + R"(, "mode": "Mixed"})", ""},
            {R"({"infra": {}, )" + locos + R"(, "mode": "normal"})",
             "unknown variant `normal`, expected one of `Mixed`, `Normal`, `Simulation`"},
            {R"({"infra": {}, )" + locos + R"(, "mode": null})", "expected value"},
            {R"({"infra": {}, )" + locos + R"(, "mode": "Normal", "world": {"a": [1, 2]}})", ""},
            {R"({"infra": {}, )" + locos + R"(, "mode": "Normal", "camera_state": null})", ""},
            {R"({"infra": {}, )" + locos +
                 R"(, "mode": "Normal", "camera_state": {"is_3d": true, "position": [1, 2, 3, 4], "target": [0, 0, 0], "zoom": 1}})",
             "trailing characters"},
            {R"({"infra": {}, )" + locos + R"(, "mode": "Normal", "scenery": null})",
             "invalid type: null, expected struct Scenery"},
            {R"({"infra": {}, )" + locos + R"(, "mode": "Normal", "baseboard": null})", ""},
            {R"({"infra": {}, )" + locos + R"(, "mode": "Normal", "interaction_mode": "Auto", "infra": {}})",
             "duplicate field `infra`"},
            {"5", "invalid type: integer `5`, expected struct Project"},
        },
        project_from_text);
}

TEST(ProjectTextReader, HardwareConfiguration) {
    EXPECT_EQ(read_ok("{}", hardware_config_from_text), default_hardware_config());
    EXPECT_EQ(read_ok("[]", hardware_config_from_text), default_hardware_config());
    // A list given as empty stays empty; the default configuration steps in only when the member
    // is left out.
    EXPECT_TRUE(read_ok(R"({"command_stations": []})", hardware_config_from_text).command_stations.empty());
    // The first station names `host` before `kind`, so an endpoint member can arrive before the
    // kind that decides which endpoint it belongs to. The second leaves out an endpoint member
    // that may be absent, and it becomes nullopt.
    const auto stations =
        read_ok(R"({"command_stations": [{"host": "h", "kind": "ECoS", "id": "e", "port": 15471},)"
                R"( {"id": "l", "kind": "Lenz", "serial_port": "/dev/ttyUSB0"}]})",
                hardware_config_from_text);
    ASSERT_EQ(stations.command_stations.size(), 2u);
    EXPECT_EQ(stations.command_stations[0], (CommandStationConfig{"e", EcosEndpoint{"h", 15471}}));
    EXPECT_EQ(stations.command_stations[1], (CommandStationConfig{"l", LenzEndpoint{"/dev/ttyUSB0", std::nullopt}}));
    // A station has no array form, unlike the configuration that holds it. Its endpoint members
    // depend on `kind`: Z21 is refused without `port`, while a missing `kind` is reported even
    // though `host` and `port` are there.
    check(
        {
            {R"({"command_stations": {}})", "invalid type: map, expected a sequence"},
            {R"({"command_stations": [["z21", "Z21"]]})", "invalid type: sequence, expected struct CommandStationConfig"},
            {R"({"command_stations": [{"kind": "Z21", "host": "h", "port": 1}]})", "missing field `id`"},
            {R"({"command_stations": [{"id": "a", "id": "b", "kind": "Z21"}]})", "duplicate field `id`"},
            {R"({"command_stations": [{"id": 5, "kind": "Z21"}]})", "invalid type: integer `5`, expected a string"},
            {R"({"command_stations": [{"id": "a", "host": "h", "port": 1}]})", "missing field `kind`"},
            {R"({"command_stations": [{"id": "a", "kind": "Z21", "host": "h"}]})", "missing field `port`"},
        },
        hardware_config_from_text);
}

TEST(ProjectTextReader, MetadataCameraAndFloatingLocomotives) {
    // Left without its closing brace so that each case can add members and close the object
    // itself.
    const std::string head = R"({"id": "p", "name": "n", "scale": "N", "unit": "Inch")";
    EXPECT_EQ(read_ok(head + R"(, "version": "1.5"})", project_metadata_from_text).version, "1.5");
    EXPECT_EQ(read_ok(head + "}", project_metadata_from_text).version, "1.11");
    EXPECT_EQ(read_ok(head + R"(, "speed_unit": "KmH", "auto_speed": 3})", project_metadata_from_text).auto_speed, 3.0);
    // In an object `last_saved` may be left out, but in an array its place, the eleventh, must be
    // filled: ten elements are refused, and eleven are accepted with the version defaulted.
    check(
        {
            {head + R"(, "last_saved": -1})", "invalid value: integer `-1`, expected u64"},
            {head + R"(, "last_saved": null})", ""},
            {head + R"(, "speed_unit": "kmh"})",
             "unknown variant `kmh`, expected one of `Percent`, `KmH`, `MpH`, `SpeedSteps`"},
            {R"({"name": "n", "scale": "N", "unit": "Mm"})", "missing field `id`"},
            {R"({"id": "p", "name": "n", "unit": "Mm"})", "missing field `scale`"},
            {R"(["p", "n", "HO", "Mm", "Percent", null, null, null, null, null])",
             "invalid length 10, expected struct ProjectMetadata with 12 elements"},
            {R"(["p", "n", "HO", "Mm", "Percent", null, null, null, null, null, 7])", ""},
            {R"({"id": "p", "name": "n", "scale": "ho", "unit": "Mm"})", "unknown variant `ho`, expected one of `HO`, `N`, `Z`"},
        },
        project_metadata_from_text);
    // Null is accepted and means no camera state. `zoom` is an f32, whose largest value is about
    // 3.4e38, so 1e39 is refused instead of becoming infinite.
    check(
        {
            {"null", ""},
            {R"({"is_3d": false, "position": [1, 2, 3], "target": [0, 0, 0]})", "missing field `zoom`"},
            {R"([true, [1, 2, 3], [0, 0, 0], 2])", ""},
            {R"({"is_3d": false, "position": [1, 2, 3], "target": [0, 0, 0], "zoom": 1e39})",
             "invalid value: floating point `1e39`, expected f32"},
        },
        camera_state_from_text);
    // The record and the point inside it choose their form independently: `[2, [3, 4]]` is id 2
    // with the position 3, 4.
    check(
        {
            {R"([{"id": 1, "position": {"x": 1, "y": 2}}, [2, [3, 4]]])", ""},
            {R"([{"position": {"x": 1, "y": 2}}])", "missing field `id`"},
            {"{}", "invalid type: map, expected a sequence"},
        },
        read_floating_locomotives_text);
}

TEST(ProjectTextReader, EntityTablesKeepKeysAndIdsAsWritten) {
    // The level is stored under key 7 with its own id 9, and `next_id` stays 3 although it lies
    // below both.
    auto levels = read_ok(R"({"next_id": 3, "entities": {"7": {"id": 9, "name": "L", "altitude": 1}}})",
                          read_level_table_text);
    EXPECT_EQ(levels.next_id, 3u);
    ASSERT_NE(levels.find(7), nullptr);
    EXPECT_EQ(levels.find(7)->id, 9u);
    check(
        {
            {R"({"next_id": 3, "entities": {}})", ""},
            {R"({"entities": {}})", "missing field `next_id`"},
            {R"({"next_id": 3})", "missing field `entities`"},
            {"[]", "invalid length 0, expected struct EntityManager with 2 elements"},
            {"[3]", "invalid length 1, expected struct EntityManager with 2 elements"},
            {R"({"next_id": 3, "entities": {"4": {"id": 4, "name": "L"}}})", "missing field `altitude`"},
            {"null", "invalid type: null, expected struct EntityManager"},
        },
        read_level_table_text);
}

// ----- locomotives and trains -----------------------------------------------------------------

const std::string loco_head = R"("id": 1, "name": "BR 01", "address": 3)";

TEST(LocomotiveTextReader, DefaultsFillWhatIsLeftOut) {
    // Id, name, address and `max_speed` are the required members; `max_speed` is added here
    // because the shared head leaves it out.
    const Locomotive l = read_ok("{" + loco_head + R"(, "max_speed": 120})", locomotive_from_text);
    EXPECT_TRUE(l.functions.empty());
    EXPECT_TRUE(l.active_functions.empty());
    EXPECT_TRUE(l.calibration_table.empty());
    EXPECT_EQ(l.scale, Scale::HO);
    EXPECT_EQ(l.speed_steps, 128);
    EXPECT_EQ(l.representation, VehicleRepresentation::with_color("#6b7280"));
    // EXPECT_EQ on doubles is exact, so the default must be this very value and not merely one
    // close to it.
    EXPECT_EQ(l.length_mm, 229.88505747126436);
    EXPECT_FALSE(l.decoder_reversed);
    EXPECT_EQ(l.grade_sensitivity, 5.0);
    // The set drops the repeated 3, so three numbers give two active functions; the repeat is not
    // refused.
    EXPECT_EQ(read_ok("{" + loco_head + R"(, "max_speed": 1, "active_functions": [3, 0, 3]})", locomotive_from_text)
                  .active_functions,
              (std::unordered_set<std::uint8_t>{0, 3}));
    const auto f = read_ok(R"({"f_num": 2, "label": "Horn", "func_type": {"Momentary": null}})", loco_function_from_text);
    EXPECT_EQ(f, (LocoFunction{2, "Horn", FunctionType::Momentary, std::nullopt, true}));
    // Keys of a table may repeat where names of a record may not: the second entry under "2"
    // replaces the first as a whole, so one locomotive remains, named b.
    const auto table = read_ok(R"({"next_id": 3, "entities": {"2": {"id": 2, "name": "a", "address": 1, "max_speed": 1},)"
                               R"( "2": {"id": 5, "name": "b", "address": 1, "max_speed": 1}}})",
                               read_locomotive_table_text);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find(2)->name, "b");
}

TEST(LocomotiveTextReader, Refusals) {
    // `[1, "a", 3]` fills places 0 to 2; places 3 and 4 have defaults and the required `max_speed`
    // at place 5 is missing, hence length 5. The address must be written as an integer: 3.0 is
    // refused as a float although its value is whole. `active_functions` holds u8 values, so 256
    // is one past the limit of 255.
    check(
        {
            {R"({"id": 1, "max_speed": 1})", "missing field `name`"},
            {"{" + loco_head + "}", "missing field `max_speed`"},
            {R"([1, "a", 3])", "invalid length 5, expected struct Locomotive with 13 elements"},
            {R"({"id": 1, "name": "a", "address": 65536, "max_speed": 1})",
             "invalid value: integer `65536`, expected u16"},
            {R"({"id": 1, "name": "a", "address": 3.0, "max_speed": 1})",
             "invalid type: floating point `3.0`, expected u16"},
            {"{" + loco_head + R"(, "max_speed": 1, "active_functions": [256]})",
             "invalid value: integer `256`, expected u8"},
            {"{" + loco_head + R"(, "max_speed": 1, "scale": {"Z": null}})", ""},
            {"{" + loco_head + R"(, "max_speed": 1, "representation": ["Glb", "BB67000"]})", ""},
            {"[]", "invalid length 0, expected struct Locomotive with 13 elements"},
        },
        locomotive_from_text);
    // The fourth place of a function may be null but not absent in an array, while the object form
    // may leave it out. The fifth has a default, so four elements are enough. With only two
    // variants the message says "or" instead of "one of".
    check(
        {
            {R"({"f_num": 1, "label": "L", "func_type": "toggle"})", "unknown variant `toggle`, expected `Toggle` or `Momentary`"},
            {R"([1, "L", "Toggle"])", "invalid length 3, expected struct LocoFunction with 5 elements"},
            {R"([1, "L", "Toggle", null])", ""},
            {R"({"label": "L"})", "missing field `f_num`"},
        },
        loco_function_from_text);
    check(
        {
            {"[5]", "invalid length 1, expected struct CalibrationEntry with 2 elements"},
            {R"({"mm_s": 10.5})", "missing field `dcc_step`"},
            {R"({"dcc_step": 5, "mm_s": 40})", ""},
        },
        calibration_entry_from_text);
}

TEST(TrainTextReader, FormsAndDefaults) {
    const Train t = read_ok("[4]", train_from_text);
    EXPECT_EQ(t.id, 4u);
    EXPECT_EQ(t.acceleration, 60.0);
    EXPECT_TRUE(t.forward_direction);
    EXPECT_EQ(t.status, TrainStatus::stopped());
    EXPECT_EQ(t.grade_factor, 1.0);
    const auto trains = read_ok(R"({"next_id": 0, "entities": {"3": {"id": 7}}})", read_train_table_text);
    EXPECT_EQ(trains.find(3)->id, 7u);
    // A vehicle's tag picks the variant in either form: a `type` member in the object, the first
    // element in the array. The first vehicle leaves out the flag after its id and gets false; the
    // second gives it as true.
    const auto composition = read_ok(
        R"([{"id": 2, "type": "Locomotive"}, ["Locomotive", 3, true],)"
        R"( {"type": "Wagon", "representation": {"type": "Default", "color": "red"}, "length_mm": 90, "triggers_sensors": false}])",
        read_composition_text);
    ASSERT_EQ(composition.size(), 3u);
    EXPECT_EQ(composition[0], Vehicle(LocomotiveVehicle{2, false}));
    EXPECT_EQ(composition[1], Vehicle(LocomotiveVehicle{3, true}));
    EXPECT_EQ(composition[2], Vehicle(Wagon{VehicleRepresentation::with_color("red"), 90.0, false}));
    // Lengths do not count the tag, so `["Locomotive"]` has length 0 and `["Locomotive", 1, true,
    // 3]` length 3. Too few and too many elements are worded differently: the first message names
    // the variant, the second only the number of elements it takes.
    check(
        {
            {R"({"type": "Locomotive"})", "missing field `id`"},
            {R"(["Locomotive"])", "invalid length 0, expected struct variant Vehicle::Locomotive with 2 elements"},
            {R"(["Locomotive", 1, true, 3])", "invalid length 3, expected 2 elements in sequence"},
            {R"({"type": "Wagon", "length_mm": 1, "triggers_sensors": true})", "missing field `representation`"},
            {R"(["Wagon", ["Default", "c"], 1, true, 4])", "invalid length 4, expected 3 elements in sequence"},
            {R"({"type": "Coach"})", "unknown variant `Coach`, expected `Locomotive` or `Wagon`"},
            {"7", "invalid type: integer `7`, expected internally tagged enum Vehicle"},
            {R"({"type": "Locomotive", "id": 1, "id": 2})", "duplicate field `id`"},
        },
        vehicle_from_text);
    // A status is written as a name or as a map from that name to null. Where the tree readers of
    // enums describe a bad value by its type, the text reader says "expected value", for an empty
    // map and a bare number alike.
    check(
        {
            {R"("OffNetwork")", ""},
            {R"({"Running": null})", ""},
            {R"("Parked")", "unknown variant `Parked`, expected one of `Running`, `Stopped`, `Derailed`, `OffNetwork`"},
            {R"({"Derailed": "x", "Running": null})", "expected value"},
            {"{}", "expected value"},
            {"1", "expected value"},
        },
        train_status_from_text);
    check(
        {
            {R"({"track_id": 1, "abscissa": 2})", "missing field `path_id`"},
            {"null", "invalid type: null, expected struct NetworkPosition"},
            {"[1, 2, 3.5]", ""},
        },
        network_position_from_text);
}

// ----- tracks, connections, blocks, sensors, actuators ----------------------------------------

const std::string track_head =
    R"("id": 4, "vendor": "Peco", "reference": "ST-1", "position": {"x": 0, "y": 0}, "rotation": 90, "active_path_id": 7)";

TEST(TrackTextReader, DefaultsAliasesAndRefusals) {
    // `port_offsets` has no default and must be there, even as an empty map, while
    // `port_altitudes` may be left out.
    const TrackInstance t = read_ok("{" + track_head + R"(, "port_offsets": {}})", track_instance_from_text);
    // A track without a `definition` gets the largest u64, 2^64 - 1, not zero.
    EXPECT_EQ(t.definition, 18446744073709551615u);
    EXPECT_TRUE(t.port_altitudes.empty());
    EXPECT_FALSE(t.real_length);
    EXPECT_FALSE(t.flexible_data);
    // Port ids are written as quoted keys. The key 12 occurs twice and the later value, 2, is
    // kept.
    const auto offsets = read_ok(R"({"12": 1.5, "12": 2, "4096": 0})", read_port_value_table_text);
    EXPECT_EQ(offsets, (std::unordered_map<PortID, double>{{12, 2.0}, {4096, 0.0}}));
    // Two spellings lead to one vendor value; the refusal list further down names them both.
    EXPECT_EQ(read_ok(R"("Marklin")", track_vendor_from_text), TrackVendor::Maerklin);
    EXPECT_EQ(read_ok(R"({"Maerklin": null})", track_vendor_from_text), TrackVendor::Maerklin);
    // An array needs its nullable eighth place filled: seven elements are refused as length 7, and
    // adding `null, {}` makes nine, which are accepted. With three elements, place 3 is defaulted
    // and the position at place 4 is missing, hence length 4. Values are checked as they are met,
    // before missing members are looked for, so a wrong vendor is reported although much else is
    // absent.
    check(
        {
            {"{" + track_head + "}", "missing field `port_offsets`"},
            {R"({"id": 4, "vendor": "Peco", "reference": "r", "position": [0, 0], "rotation": 0, "port_offsets": {}})",
             "missing field `active_path_id`"},
            {"{" + track_head + R"(, "port_offsets": {}, "real_length": null, "flexible_data": null})", ""},
            {R"([4, "Peco", "ST-1"])", "invalid length 4, expected struct TrackInstance with 11 elements"},
            {R"([4, "Peco", "ST-1", 1, [0, 0], 0, 7])", "invalid length 7, expected struct TrackInstance with 11 elements"},
            {R"([4, "Peco", "ST-1", 1, [0, 0], 0, 7, null, {}])", ""},
            {"{" + track_head + R"(, "port_offsets": []})", "invalid type: sequence, expected a map"},
            {"{" + track_head + R"(, "port_offsets": {"12": "1"}})", "invalid type: string \"1\", expected f64"},
            {"{" + track_head + R"(, "port_offsets": {}, "flexible_data": {"path": {}, "length": 1}})",
             "invalid type: map, expected a sequence"},
            {R"({"id": 4, "vendor": "peco"})",
             "unknown variant `peco`, expected one of `Fleischmann`, `Maerklin`, `Marklin`, `Jouef`, `Peco`, `Rokuhan`, "
             "`Generic`"},
            {R"({"id": 4, "vendor": null})", "expected value"},
            {R"({"id": 4, "vendor": "Peco", "reference": "r", "position": null})",
             "invalid type: null, expected struct Point"},
            {R"({"id": 4, "vendor": "Peco", "reference": "r", "active_path_id": -1})",
             "invalid value: integer `-1`, expected u64"},
        },
        track_instance_from_text);
    // The two numbers differ in width: 4294967296 is one too large for the u32 `track`, while
    // `port` is a u64. A quoted port is not converted.
    check(
        {
            {"[3, 17]", ""},
            {R"({"port": 17})", "missing field `track`"},
            {R"({"track": 3, "port": 17, "side": "A"})", ""},
            {R"({"track": 3, "port": "17"})", "invalid type: string \"17\", expected u64"},
            {R"({"track": 4294967296, "port": 1})", "invalid value: integer `4294967296`, expected u32"},
        },
        port_reference_from_text);
    // Both handles may be null. The object form may leave them out, but an array must hold all
    // three places, so a lone position is refused.
    check(
        {
            {R"([[0, 0], null, null])", ""},
            {R"([[0, 0]])", "invalid length 1, expected struct FlexNode with 3 elements"},
            {R"({"position": [0, 0]})", ""},
            {R"({"left_handle": [0, 0]})", "missing field `position`"},
        },
        flex_node_from_text);
    check({{R"({"id": 1, "a": [1, 2], "b": [1, 2]})", ""}, {R"({"id": 1, "b": [1, 2]})", "missing field `a`"}},
          connectivity_from_text);
}

TEST(BlockSensorActuatorTextReader, DefaultsAliasesAndRefusals) {
    const Block b = read_ok(R"({"id": 1, "from": [1, 2], "to": [3, 4], "occupied": false})", block_from_text);
    EXPECT_EQ(b.name, "");
    EXPECT_FALSE(b.reserved_by);
    // `name` at place 1 has a default, so `[1]` fails at `from`, place 2. `reserved_by` at place 4
    // may be null but must be there in an array, so four elements fail before `occupied` is asked
    // for.
    check(
        {
            {R"({"id": 1, "from": [1, 2], "to": [3, 4], "reserved_by": null, "occupied": true})", ""},
            {R"({"id": 1, "from": [1, 2], "to": [3, 4]})", "missing field `occupied`"},
            {"[1]", "invalid length 2, expected struct Block with 6 elements"},
            {R"([1, "b", [1, 2], [3, 4]])", "invalid length 4, expected struct Block with 6 elements"},
        },
        block_from_text);

    const std::string ends = R"("from": [1, 2, 0], "to": [1, 2, 5], "state": true)";
    // `hardware_address` is a second name for `address`. Both together count as one member given
    // twice, as the first refusal below shows, and the message uses the main name.
    const Sensor s = read_ok(R"({"id": 2, "hardware_address": {"type": "S88", "module": 2, "port": 9}, )" + ends + "}",
                             sensor_from_text);
    EXPECT_EQ(s.address, (SensorAddress{SensorAddress::Kind::S88, 2, 9}));
    EXPECT_FALSE(s.is_inverted);
    EXPECT_FALSE(s.block_id);
    check(
        {
            {R"({"id": 2, "address": ["RS", 1, 2], "hardware_address": ["RS", 1, 2], )" + ends + "}",
             "duplicate field `address`"},
            {R"({"id": 2, )" + ends + "}", "missing field `address`"},
            {R"({"id": 2, "address": ["Wio", 1, 2], "from": [1, 2, 0], "to": [1, 2, 5]})", "missing field `state`"},
            {R"([2, ["Wio", 1, 2]])", "invalid length 3, expected struct Sensor with 7 elements"},
        },
        sensor_from_text);
    // The tag may stand first or last in the object or lead the array; with the tag last, `module`
    // and `port` are met before it is known which variant they belong to.
    for (const char* same : {R"({"type": "S88", "module": 2, "port": 9})", R"({"module": 2, "port": 9, "type": "S88"})",
                             R"(["S88", 2, 9])"}) {
        EXPECT_EQ(read_ok(same, sensor_address_from_text), (SensorAddress{SensorAddress::Kind::S88, 2, 9}));
    }
    // The document writes "RS" for Kind::Rs. "Rs" itself is refused below, though the message
    // about a short array uses that name.
    EXPECT_EQ(read_ok(R"(["RS", 4, 5])", sensor_address_from_text), (SensorAddress{SensorAddress::Kind::Rs, 4, 5}));
    check(
        {
            {R"({"type": "Rs", "module": 1, "input": 2})", "unknown variant `Rs`, expected one of `Wio`, `RBus`, `S88`, `RS`"},
            {R"({"module": 2, "port": 9})", "missing field `type`"},
            {R"({"type": "S88", "module": 2})", "missing field `port`"},
            {R"({"type": "Wio", "node": 256, "pin": 1})", "invalid value: integer `256`, expected u8"},
            {R"(["RS", 1])", "invalid length 1, expected struct variant SensorAddress::Rs with 2 elements"},
        },
        sensor_address_from_text);

    const std::string actuator = R"("id": 1, "track_id": 2, "role": "Points", "kind": "Binary", "label": "T1", "address": 5)";
    const Actuator a = read_ok("{" + actuator + R"(, "state": "Straight"})", actuator_from_text);
    EXPECT_TRUE(a.address_chosen);
    EXPECT_FALSE(a.is_inverted);
    EXPECT_TRUE(a.mapping.empty());
    // A name given twice in the mapping keeps its last number, 2, without a refusal.
    EXPECT_EQ(read_ok(R"({"Straight": 0, "Thrown": 1, "Thrown": 2})", read_actuator_mapping_text),
              (std::unordered_map<std::string, std::uint32_t>{{"Straight", 0}, {"Thrown", 2}}));
    // Six elements end at the address; `address_chosen` at place 6 has a default and `state` at
    // place 7 has none, hence length 7. The unknown kind is reported before the missing label,
    // since it is met while the members are still being read.
    check(
        {
            {R"([1, 2, "Points", "Binary", "T1", 5])", "invalid length 7, expected struct Actuator with 10 elements"},
            {R"({"id": 1, "track_id": 2, "role": "P", "kind": "binary"})",
             "unknown variant `binary`, expected one of `Binary`, `Discrete`, `Mapping`"},
            {R"({"id": 1, "track_id": 2, "role": "P", "kind": {"Mapping": null}, "label": "l", "address": 65536})",
             "invalid value: integer `65536`, expected u16"},
            {"{" + actuator + R"(, "state": "s", "mapping": {"a": -1}})", "invalid value: integer `-1`, expected u32"},
            {"{" + actuator + R"(, "state": "s", "mapping": []})", "invalid type: sequence, expected a map"},
            {"{" + actuator + "}", "missing field `state`"},
        },
        actuator_from_text);
}

// ----- scenery, terrain, baseboard -------------------------------------------------------------

TEST(SceneryTextReader, DefaultsAndRefusals) {
    // Null terrain and an empty object table are the same as leaving both out, so all four texts
    // equal a default-made scenery.
    for (const char* empty : {"{}", "[]", R"({"terrain": null})", R"([{"next_id": 0, "entities": {}}])"}) {
        EXPECT_EQ(read_ok(empty, scenery_from_text), Scenery{});
    }
    const std::string kind = R"("kind": {"type": "Tree", "variant": "Poplar", "height": 60, "color": "#0f0", "seed": 1})";
    const auto objects =
        read_ok(R"({"next_id": 1, "entities": {"5": {"id": 9, "position": [1, 2], )" + kind + "}}}", read_scenery_objects_text);
    const SceneryObject& o = *objects.find(5);
    EXPECT_EQ(o.id, 9u);
    EXPECT_FALSE(o.name);
    EXPECT_EQ(o.rotation, 0.0);
    EXPECT_EQ(o.altitude, 0.0);
    EXPECT_FALSE(o.on_terrain);
    // `kind` is required but comes last, so an array must spell out the defaulted places before
    // it: six elements are refused as length 6. With `[1]`, place 1 is defaulted and the position
    // at place 2 is missing. The tag of a kind may follow its fields.
    check(
        {
            {"[1]", "invalid length 2, expected struct SceneryObject with 7 elements"},
            {R"([1, null, [0, 0], 0, 0, false])", "invalid length 6, expected struct SceneryObject with 7 elements"},
            {R"({"id": 1, )" + kind + "}", "missing field `position`"},
            {R"({"id": 1, "position": [0, 0], "kind": null})", "invalid type: null, expected internally tagged enum SceneryKind"},
            {R"({"id": 1, "position": [0, 0], "kind": {"variant": "Poplar", "height": 60, "color": "c", "seed": 1, "type": "Tree"}})",
             ""},
        },
        scenery_object_from_text);
    // "None" is a value like the others and leaves an entry under track 5; it is not the same as
    // having no entry.
    const auto structures = read_ok(R"({"3": "Viaduct", "4": {"Viaduct": null}, "5": "None"})", read_track_structures_text);
    EXPECT_EQ(structures, (std::map<TrackID, TrackStructure>{
                              {3, TrackStructure::Viaduct}, {4, TrackStructure::Viaduct}, {5, TrackStructure::None}}));
    check({{R"({"3": "viaduct"})",
            "unknown variant `viaduct`, expected one of `Embankment`, `Piers`, `Viaduct`, `Cutting`, `Tunnel`, `None`"}},
          read_track_structures_text);
}

TEST(SceneryTextReader, TerrainGridsAreDecodedAndChecked) {
    // Four samples 1, 2, 3, -1 (little-endian pairs), and two bytes of free flags.
    const std::string grid = R"("origin": [0, 0], "cell_size": 10, "cols": 2, "rows": 2, "heights": "AQACAAMA//8=")";
    // Two columns by two rows ask for four samples of two bytes each, so the heights must decode
    // to eight bytes.
    const auto terrain = read_ok("{" + grid + R"(, "free": "AQI="})", terrain_from_text);
    ASSERT_TRUE(terrain);
    EXPECT_EQ(terrain->heights, (std::vector<std::int16_t>{1, 2, 3, -1}));
    // Two bytes give sixteen flags, more than the four samples: the list is not cut to the grid.
    // Flag 9 is 8 + 1, so it comes from the second byte.
    ASSERT_EQ(terrain->free.size(), 16u);
    EXPECT_TRUE(terrain->free[0]);
    EXPECT_TRUE(terrain->free[9]);
    EXPECT_EQ(std::count(terrain->free.begin(), terrain->free.end(), true), 2);
    EXPECT_TRUE(read_ok("{" + grid + R"(, "free": ""})", terrain_from_text)->free.empty());
    EXPECT_FALSE(read_ok("null", terrain_from_text));
    // Heights with too few samples and heights that cannot be decoded end in the same error key,
    // whereas a bad `free` text passes on the decoder's own message: symbol 42 is `*`, at offset 1
    // of `A*==`. One column by four rows also makes four samples, yet the grid is refused for its
    // size, so a matching sample count is not enough.
    check(
        {
            {R"({"origin": [0, 0], "cell_size": 10, "cols": 2, "rows": 2})", "missing field `heights`"},
            {R"({"origin": [0, 0], "cell_size": 10, "cols": 2, "rows": 2, "heights": "AQ=="})",
             "terrain.error.invalid_heights"},
            {R"({"origin": [0, 0], "cell_size": 10, "cols": 2, "rows": 2, "heights": "A*=="})",
             "terrain.error.invalid_heights"},
            {"{" + grid + R"(, "free": "A*=="})", "Invalid symbol 42, offset 1."},
            {"{" + grid + R"(, "free": 5})", "invalid type: integer `5`, expected a string"},
            // A grid the design code could not index safely never enters the project.
            {R"({"origin": [0, 0], "cell_size": 10, "cols": 2, "rows": 2, "heights": ""})", "terrain.error.invalid_heights"},
            {R"({"origin": [0, 0], "cell_size": 10, "cols": 1, "rows": 4, "heights": "AQACAAMA//8="})",
             "terrain.error.invalid_size"},
            {R"({"origin": [0, 0], "cell_size": 0, "cols": 2, "rows": 2, "heights": "AQACAAMA//8="})",
             "terrain.error.invalid_cell_size"},
        },
        terrain_from_text);
}

TEST(SceneryTextReader, Baseboards) {
    const auto board = read_ok(R"({"outline": [[0, 0], {"x": 1, "y": 0}], "edge_margins": [1.5, null]})", baseboard_from_text);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->outline.size(), 2u);
    EXPECT_FALSE(board->template_);
    EXPECT_FALSE(board->margin);
    EXPECT_EQ(board->edge_margins, (std::vector<std::optional<double>>{1.5, std::nullopt}));
    EXPECT_FALSE(read_ok("null", baseboard_from_text));
    // `template` may be null and then stays empty, but `edge_margins` may not, even though its
    // elements may. The accepted template has its tag last, after the fields it governs.
    check(
        {
            {R"({"margin": 3})", "missing field `outline`"},
            {"[]", "invalid length 0, expected struct Baseboard with 4 elements"},
            {R"({"outline": [], "edge_margins": null})", "invalid type: null, expected a sequence"},
            {R"({"outline": [], "template": null})", ""},
            {R"({"outline": [], "template": {"width": 1, "depth": 2, "origin": [0, 0], "type": "Rectangle"}})", ""},
            {R"({"outline": [], "template": {"type": "O"}})", "unknown variant `O`, expected one of `Rectangle`, `L`, `U`"},
            {R"({"outline": [], "template": "L"})", "invalid type: string \"L\", expected internally tagged enum BaseboardTemplate"},
        },
        baseboard_from_text);
    // Both coordinates are required in either form, and an unknown `z` is skipped.
    check({{R"({"x": 1})", "missing field `y`"}, {"[1]", "invalid length 1, expected struct Point with 2 elements"},
           {R"({"x": 1, "y": 2, "z": 3})", ""}},
          point_from_text);
}

}  // namespace
}  // namespace velmora
