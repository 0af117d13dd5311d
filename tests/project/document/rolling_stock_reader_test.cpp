/*
 * Exercises the readers that turn parsed JSON into trains, vehicles, compositions, network
 * positions, locomotives and their tables. Tests of accepted input parse a literal, hand it to one
 * reader, assert that the result holds a value and only then look inside it. Refusal tests give
 * check_errors a table of input texts with expected messages, plus the reader to run as the last
 * argument. The messages are compared as literal text, so the wording, the type names and the
 * counts in them are part of the contract. Objects are read by key and arrays by position, and the
 * two forms differ in what may be left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/document/rolling_stock_reader.hpp"
#include "reader_test_support.hpp"

namespace velmora {
namespace {

using testing_support::check_errors;
using testing_support::parse;

// Pins the defaults that apply when a key is absent. Most are zero or empty, but acceleration is
// 60, grade_factor is 1, the direction is forward and the status is stopped, so a
// value-initialised struct would not pass.
TEST(TrainReader, ATrainWithOnlyAnIdTakesEveryDefault) {
    auto train = train_from_value(parse(R"({"id": 3})"));
    // The assertion has to come before the dereferences below: ASSERT_TRUE leaves the test at once
    // on failure and prints the reader's message, whereas EXPECT_TRUE would carry on into a result
    // that holds no train.
    ASSERT_TRUE(train) << train.error();
    EXPECT_EQ(train->id, 3u);
    EXPECT_EQ(train->name, "");
    EXPECT_TRUE(train->composition.empty());
    EXPECT_EQ(train->speed, 0.0);
    EXPECT_EQ(train->target_speed, 0.0);
    EXPECT_EQ(train->acceleration, 60.0);
    EXPECT_EQ(train->position, (NetworkPosition{0, 0, 0.0}));
    EXPECT_TRUE(train->forward_direction);
    EXPECT_EQ(train->status, TrainStatus::stopped());
    EXPECT_FALSE(train->position_lost);
    EXPECT_FALSE(train->cruise_speed);
    // grade_factor, extent and cached_length have no slot in the eleven-element array form used by
    // the next test, so they are checked only here, at their starting values.
    EXPECT_EQ(train->grade_factor, 1.0);
    EXPECT_TRUE(train->extent.empty());
    EXPECT_EQ(train->cached_length, 0.0);
}

// Feeds the same train through both notations and one set of assertions, which fixes the array
// slot order: id, name, composition, speed, target_speed, acceleration, position,
// forward_direction, status, position_lost, cruise_speed. Reordering those slots in the reader
// would break the array pass while the object pass still succeeded.
TEST(TrainReader, AFullObjectAndItsArrayForm) {
    const char* object = R"({"id": 4, "name": "IC", "composition": [{"type": "Locomotive", "id": 2, "reversed": true}],
        "speed": -12, "target_speed": 30.5, "acceleration": 80, "position": {"track_id": 7, "path_id": 99, "abscissa": 12},
        "forward_direction": false, "status": {"Derailed": "too fast"}, "position_lost": true, "cruise_speed": 45})";
    // Nested values may be arrays too. The vehicle puts its tag first, then id and reversed, and
    // the position [7, 99, 12] is track_id, path_id, abscissa. Whole numbers such as -12 and 12
    // are accepted for floating-point members.
    const char* array = R"([4, "IC", [["Locomotive", 2, true]], -12, 30.5, 80, [7, 99, 12], false,
        {"Derailed": "too fast"}, true, 45])";
    for (const char* text : {object, array}) {
        // Adds the input text to any failure message, since both passes share the same assertion
        // lines.
        SCOPED_TRACE(text);
        auto train = train_from_value(parse(text));
        ASSERT_TRUE(train) << train.error();
        EXPECT_EQ(train->name, "IC");
        ASSERT_EQ(train->composition.size(), 1u);
        // std::get throws if the variant holds the other alternative, so this line checks the
        // vehicle kind as well as its members.
        EXPECT_EQ(std::get<LocomotiveVehicle>(train->composition[0]), (LocomotiveVehicle{2, true}));
        EXPECT_EQ(train->speed, -12.0);
        EXPECT_EQ(train->target_speed, 30.5);
        EXPECT_EQ(train->acceleration, 80.0);
        EXPECT_EQ(train->position, (NetworkPosition{7, 99, 12.0}));
        EXPECT_FALSE(train->forward_direction);
        EXPECT_EQ(train->status, TrainStatus::derailed("too fast"));
        EXPECT_TRUE(train->position_lost);
        EXPECT_EQ(train->cruise_speed, 45.0);
    }
}

// Separates two kinds of refusal. A value of the wrong JSON kind gives "invalid type", as with the
// string "5" for cruise_speed, while an integer outside the target range gives "invalid value", as
// with -1 for a u32 id. A default covers an absent key only: speed may be omitted, yet an explicit
// null for it is refused.
TEST(TrainReader, Refusals) {
    check_errors(
        {
            {R"({"name": "x"})", "missing field `id`"},
            {R"({"id": 1, "cruise_speed": null})", ""},
            {R"({"id": 1, "cruise_speed": "5"})", "invalid type: string \"5\", expected f64"},
            {R"({"id": 1, "position": null})", "invalid type: null, expected struct NetworkPosition"},
            {R"({"id": 1, "speed": null})", "invalid type: null, expected f64"},
            {R"({"id": 1, "name": 5})", "invalid type: integer `5`, expected a string"},
            {R"({"id": 1, "forward_direction": 1})", "invalid type: integer `1`, expected a boolean"},
            {R"({"id": 1, "composition": {}})", "invalid type: map, expected a sequence"},
            {R"({"id": -1})", "invalid value: integer `-1`, expected u32"},
            {"[]", "invalid length 0, expected struct Train with 11 elements"},
            {"[1]", ""},
            {R"([1, "a", [], 0, 0, 0, [0, 0, 0], true, "Stopped", false, null, 1])",
             "invalid length 12, expected fewer elements in array"},
            {"true", "invalid type: boolean `true`, expected struct Train"},
        },
        train_from_value);
}

// A status is either a bare name or a map with a single key. Running and Stopped carry nothing, so
// their map value must be null, and {"Stopped": 1} fails. Derailed needs its text, so the bare
// name fails. An empty map and a two-key map get the same message.
TEST(TrainReader, Statuses) {
    struct Case {
        std::string text;
        // Selects the branch in the loop below: a present status means the input must be accepted
        // and error is not looked at, while nullopt means it must be refused with the message in
        // error.
        std::optional<TrainStatus> status;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"("Running")", TrainStatus::running(), ""},
        {R"({"Running": null})", TrainStatus::running(), ""},
        {R"("OffNetwork")", TrainStatus::off_network(), ""},
        {R"({"Derailed": "curve"})", TrainStatus::derailed("curve"), ""},
        {R"("Derailed")", std::nullopt, "invalid type: unit variant, expected newtype variant"},
        {R"({"Derailed": 5})", std::nullopt, "invalid type: integer `5`, expected a string"},
        {R"({"Stopped": 1})", std::nullopt, "invalid type: integer `1`, expected unit"},
        {R"({"Running": null, "Stopped": null})", std::nullopt, "invalid value: map, expected map with a single key"},
        {R"({})", std::nullopt, "invalid value: map, expected map with a single key"},
        {R"("Parked")", std::nullopt,
         "unknown variant `Parked`, expected one of `Running`, `Stopped`, `Derailed`, `OffNetwork`"},
        {R"(3)", std::nullopt, "invalid type: integer `3`, expected string or map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = train_status_from_value(parse(c.text));
        if (c.status) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(*r, *c.status);
        } else {
            // Guards the error() call on the next line, which is only meaningful when the reader
            // has refused the input.
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

// In an object the type key may stand after the members it governs, but in an array the tag has to
// be the first element.
TEST(VehicleReader, TagAnywhereArrayFormsAndWagons) {
    auto loco = vehicle_from_value(parse(R"({"reversed": true, "id": 4, "type": "Locomotive"})"));
    ASSERT_TRUE(loco) << loco.error();
    EXPECT_EQ(std::get<LocomotiveVehicle>(*loco), (LocomotiveVehicle{4, true}));

    // An array may stop after the id, in which case reversed falls back to false, just as when the
    // key is absent from an object.
    auto short_loco = vehicle_from_value(parse(R"(["Locomotive", 4])"));
    ASSERT_TRUE(short_loco) << short_loco.error();
    EXPECT_EQ(std::get<LocomotiveVehicle>(*short_loco), (LocomotiveVehicle{4, false}));

    auto wagon = vehicle_from_value(parse(R"(["Wagon", {"type": "Default", "color": "#fff"}, 120, true])"));
    ASSERT_TRUE(wagon) << wagon.error();
    EXPECT_EQ(std::get<Wagon>(*wagon), (Wagon{VehicleRepresentation::with_color("#fff"), 120.0, true}));

    // Inside a wagon, the representation tag may be a zero-based index instead of a name: 1
    // selects the second variant, the one with a model. The RepresentationReader test shows the
    // direct reader refusing that same 1.
    auto numbered = vehicle_from_value(parse(
        R"({"type": "Wagon", "representation": {"model": "box.glb", "type": 1}, "length_mm": 80.5, "triggers_sensors": false})"));
    ASSERT_TRUE(numbered) << numbered.error();
    EXPECT_EQ(std::get<Wagon>(*numbered), (Wagon{VehicleRepresentation::with_model("box.glb"), 80.5, false}));
}

// Array lengths in these messages leave out the tag. ["Locomotive"] is reported as length 0, and
// ["Locomotive", 1, true, 3] as length 3 against 2 expected elements, although the text holds
// four.
TEST(VehicleReader, Refusals) {
    // A valid representation spliced into the wagon rows, so that the refusal comes from the
    // members around it.
    const std::string rep = R"({"type": "Default", "color": "#000"})";
    // When several wagon members are absent, the first in the order representation, length_mm,
    // triggers_sensors is reported. The last rows probe the numeric tag inside a wagon: 2 is taken
    // as an index and is out of range, while -1 and 1.0 are not accepted as identifiers at all.
    // The vehicle's own tag takes no number, not even 0.
    check_errors(
        {
            {R"("Wagon")", "invalid type: string \"Wagon\", expected internally tagged enum Vehicle"},
            {"null", "invalid type: null, expected internally tagged enum Vehicle"},
            {"[]", "missing field `type`"},
            {R"({"id": 1})", "missing field `type`"},
            {R"({"type": 0, "id": 1})", "invalid type: integer `0`, expected variant identifier"},
            {R"({"type": "Coach"})", "unknown variant `Coach`, expected `Locomotive` or `Wagon`"},
            {R"({"type": "Locomotive"})", "missing field `id`"},
            {R"({"type": "Locomotive", "id": 1, "reversed": 1})", "invalid type: integer `1`, expected a boolean"},
            {R"(["Locomotive"])", "invalid length 0, expected struct variant Vehicle::Locomotive with 2 elements"},
            {R"(["Locomotive", 1, true, 3])", "invalid length 3, expected 2 elements in sequence"},
            {R"({"type": "Wagon", "representation": )" + rep + R"(, "length_mm": 1})",
             "missing field `triggers_sensors`"},
            {R"({"type": "Wagon", "representation": )" + rep + "}", "missing field `length_mm`"},
            {R"({"type": "Wagon"})", "missing field `representation`"},
            {R"({"type": "Wagon", "representation": )" + rep + R"(, "length_mm": "1", "triggers_sensors": true})",
             "invalid type: string \"1\", expected f64"},
            {R"(["Wagon", )" + rep + "]", "invalid length 1, expected struct Wagon with 3 elements"},
            {R"(["Wagon", )" + rep + ", 1, true, 4]", "invalid length 4, expected 3 elements in sequence"},
            {R"(["Wagon", {"type": 2, "model": "m"}, 1, true])",
             "invalid value: integer `2`, expected variant index 0 <= i < 2"},
            {R"(["Wagon", {"type": -1, "model": "m"}, 1, true])",
             "invalid type: integer `-1`, expected variant identifier"},
            {R"(["Wagon", {"type": 1.0, "model": "m"}, 1, true])",
             "invalid type: floating point `1.0`, expected variant identifier"},
            {R"(["Wagon", "x", 1, true])",
             "invalid type: string \"x\", expected internally tagged enum VehicleRepresentation"},
        },
        vehicle_from_value);
}

// The two elements differ in length on purpose, since short and full vehicle arrays may be mixed
// within one composition.
TEST(VehicleReader, ACompositionIsASequence) {
    auto list = read_composition(parse(R"([["Locomotive", 1], ["Locomotive", 2, true]])"));
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(std::get<LocomotiveVehicle>((*list)[1]).id, 2u);
    EXPECT_EQ(read_composition(parse("3")).error(), "invalid type: integer `3`, expected a sequence");
}

// Unlike a train, a position has no defaults: all three keys are required, and an array needs
// exactly three elements. For the u64 path_id, -2 is an integer out of range and so an invalid
// value, while 2.5 is an invalid type.
TEST(NetworkPositionReader, Refusals) {
    check_errors(
        {
            {R"({"track_id": 1, "path_id": 2, "abscissa": 3})", ""},
            {R"({"track_id": 1, "abscissa": 3})", "missing field `path_id`"},
            {R"({"path_id": 2})", "missing field `track_id`"},
            {R"({"track_id": 1, "path_id": 2})", "missing field `abscissa`"},
            {R"({"track_id": 1, "path_id": -2, "abscissa": 3})", "invalid value: integer `-2`, expected u64"},
            {R"({"track_id": 1, "path_id": 2.5, "abscissa": 3})", "invalid type: floating point `2.5`, expected u64"},
            {R"({"track_id": 1, "path_id": 2, "abscissa": true})", "invalid type: boolean `true`, expected f64"},
            {"[1, 2]", "invalid length 2, expected struct NetworkPosition with 3 elements"},
            {"[1, 2, 3, 4]", "invalid length 4, expected fewer elements in array"},
            {"null", "invalid type: null, expected struct NetworkPosition"},
        },
        network_position_from_value);
}

// Entries are stored under their map key, not under the id inside them: key "7" holds a train with
// id 9, and find(7) returns it. next_id is kept as given, here 1, even though it is lower than
// both keys.
TEST(TrainTableReader, TableShapeAndKeys) {
    auto table = read_train_table(parse(R"({"next_id": 1, "entities": {"7": {"id": 9}, "2": {"id": 2}}})"));
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->next_id, 1u);
    ASSERT_TRUE(table->find(7));
    EXPECT_EQ(table->find(7)->id, 9u);
    // Keys arrive as JSON strings and must spell a number, so "x" is refused. next_id is reported
    // before entities when both are absent, and an error inside an entry, such as a train without
    // id, surfaces with its own message.
    check_errors(
        {
            {"{}", "missing field `next_id`"},
            {R"({"entities": {}})", "missing field `next_id`"},
            {R"({"next_id": 0})", "missing field `entities`"},
            {"[]", "invalid length 0, expected struct EntityManager with 2 elements"},
            {"[0]", "invalid length 1, expected struct EntityManager with 2 elements"},
            {"[0, {}, 1]", "invalid length 3, expected fewer elements in array"},
            {"[0, {}]", ""},
            {R"({"next_id": 0, "entities": []})", "invalid type: sequence, expected a map"},
            {R"({"next_id": 0, "entities": {"x": {"id": 1}}})", "invalid value: expected key to be a number in quotes"},
            {R"({"next_id": 0, "entities": {"1": {}}})", "missing field `id`"},
            {"5", "invalid type: integer `5`, expected struct EntityManager"},
        },
        read_train_table);
}

// Only id, name, address and max_speed are given, since they are the members without a default.
TEST(LocomotiveReader, AMinimalLocomotiveTakesEveryDefault) {
    auto loco = locomotive_from_value(parse(R"({"id": 1, "name": "BR 01", "address": 3, "max_speed": 120})"));
    ASSERT_TRUE(loco) << loco.error();
    EXPECT_EQ(loco->address, 3u);
    EXPECT_EQ(loco->max_speed, 120.0);
    EXPECT_TRUE(loco->functions.empty());
    EXPECT_TRUE(loco->active_functions.empty());
    EXPECT_EQ(loco->scale, Scale::HO);
    EXPECT_EQ(loco->speed_steps, 128u);
    EXPECT_TRUE(loco->calibration_table.empty());
    EXPECT_EQ(loco->representation, VehicleRepresentation::with_color("#6b7280"));
    // Both checks compare doubles exactly, so the literal and the quotient 20000.0 / 87.0 must be
    // the same value. A rounded default such as 229.885 would fail.
    EXPECT_EQ(loco->length_mm, 229.88505747126436);
    EXPECT_EQ(loco->length_mm, 20000.0 / 87.0);
    EXPECT_FALSE(loco->decoder_reversed);
    EXPECT_EQ(loco->grade_sensitivity, 5.0);
}

// The default length stays at 20000 / 87 even when the scale is N, so deriving it from the scale
// would change what existing input means.
TEST(LocomotiveReader, TheLengthDefaultIgnoresTheScale) {
    auto loco = locomotive_from_value(parse(R"({"id": 1, "name": "", "address": 3, "max_speed": 1, "scale": "N"})"));
    ASSERT_TRUE(loco) << loco.error();
    EXPECT_EQ(loco->scale, Scale::N);
    EXPECT_EQ(loco->length_mm, 229.88505747126436);
}

// Fixes the order of the thirteen slots, in which functions and active_functions come before
// max_speed, unlike in the object samples. 65535 is the top of the u16 range for address, and the
// closing 0 must survive as grade_sensitivity and not be replaced by the default of 5.
TEST(LocomotiveReader, FullArrayForm) {
    auto loco = locomotive_from_value(parse(R"([5, "V 200", 65535, [[0, "Light", "Toggle", "light", false]], [0, 0, 4],
        88.5, "Z", 28, [[1, 2.5], {"mm_s": 7, "dcc_step": 2}], ["Glb", "v200.glb"], 100, true, 0])"));
    ASSERT_TRUE(loco) << loco.error();
    EXPECT_EQ(loco->id, 5u);
    EXPECT_EQ(loco->address, 65535u);
    ASSERT_EQ(loco->functions.size(), 1u);
    EXPECT_EQ(loco->functions[0], (LocoFunction{0, "Light", FunctionType::Toggle, "light", false}));
    // The input lists 0 twice; the set keeps it once, so a repeated function number is not an
    // error.
    EXPECT_EQ(loco->active_functions, (std::unordered_set<std::uint8_t>{0, 4}));
    EXPECT_EQ(loco->scale, Scale::Z);
    EXPECT_EQ(loco->speed_steps, 28u);
    // One entry is an array and the other an object with its keys reversed, and both end up as
    // dcc_step followed by mm_s, in input order.
    EXPECT_EQ(loco->calibration_table, (std::vector<CalibrationEntry>{{1, 2.5}, {2, 7.0}}));
    EXPECT_EQ(loco->representation, VehicleRepresentation::with_model("v200.glb"));
    EXPECT_EQ(loco->length_mm, 100.0);
    EXPECT_TRUE(loco->decoder_reversed);
    EXPECT_EQ(loco->grade_sensitivity, 0.0);
}

// The array [1, "a", 3] is reported as length 5, not 3. The fourth and fifth slots, functions and
// active_functions, fall back to defaults when the array ends, and the sixth, max_speed, has none,
// so reading stops after five slots.
TEST(LocomotiveReader, Refusals) {
    check_errors(
        {
            {R"({"id": 1, "name": "a", "address": 3})", "missing field `max_speed`"},
            {R"({"name": "a", "address": 3, "max_speed": 1})", "missing field `id`"},
            {R"({"id": 1, "name": "a", "max_speed": 1})", "missing field `address`"},
            {R"({"id": 1, "name": "a", "address": 70000, "max_speed": 1})",
             "invalid value: integer `70000`, expected u16"},
            {R"({"id": 1, "name": "a", "address": 3.0, "max_speed": 1})",
             "invalid type: floating point `3.0`, expected u16"},
            {R"({"id": 1, "name": "a", "address": 3, "max_speed": null})", "invalid type: null, expected f64"},
            {R"({"id": 1, "name": "a", "address": 3, "max_speed": 1, "length_mm": null})",
             "invalid type: null, expected f64"},
            {R"({"id": 1, "name": "a", "address": 3, "max_speed": 1, "active_functions": [256]})",
             "invalid value: integer `256`, expected u8"},
            {R"({"id": 1, "name": "a", "address": 3, "max_speed": 1, "active_functions": 1})",
             "invalid type: integer `1`, expected a sequence"},
            {R"({"id": 1, "name": "a", "address": 3, "max_speed": 1, "functions": {}})",
             "invalid type: map, expected a sequence"},
            {R"({"id": 1, "name": "a", "address": 3, "max_speed": 1, "speed_steps": -1})",
             "invalid value: integer `-1`, expected u16"},
            {R"({"id": 1, "name": "a", "address": 3, "max_speed": 1, "scale": "TT"})",
             "unknown variant `TT`, expected one of `HO`, `N`, `Z`"},
            {R"([1, "a", 3])", "invalid length 5, expected struct Locomotive with 13 elements"},
            {R"([1, "a", 3, [], [], 1])", ""},
            {R"([1, "a", 3, [], [], 1, "HO", 128, [], ["Default", "#000"], 1, false, 5, 0])",
             "invalid length 14, expected fewer elements in array"},
            {R"("loco")", "invalid type: string \"loco\", expected struct Locomotive"},
        },
        locomotive_from_value);
}

// The icon may be left out of an object, but its slot in an array may not: three elements are
// refused with length 3, while four with a null icon are accepted. Only the fifth slot defaults,
// to true.
TEST(LocoFunctionReader, DefaultsAndArrayLengths) {
    auto f = loco_function_from_value(parse(R"({"f_num": 2, "label": "Horn", "func_type": "Momentary"})"));
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(*f, (LocoFunction{2, "Horn", FunctionType::Momentary, std::nullopt, true}));
    auto four = loco_function_from_value(parse(R"([2, "Horn", {"Momentary": null}, null])"));
    ASSERT_TRUE(four) << four.error();
    EXPECT_EQ(*four, (LocoFunction{2, "Horn", FunctionType::Momentary, std::nullopt, true}));
    check_errors(
        {
            {R"([2, "Horn", "Momentary"])", "invalid length 3, expected struct LocoFunction with 5 elements"},
            {R"([2])", "invalid length 1, expected struct LocoFunction with 5 elements"},
            {R"({"f_num": 2, "label": "Horn"})", "missing field `func_type`"},
            {R"({"label": "Horn", "func_type": "Toggle"})", "missing field `f_num`"},
            {R"({"f_num": 2, "label": "Horn", "func_type": "toggle"})",
             "unknown variant `toggle`, expected `Toggle` or `Momentary`"},
            {R"({"f_num": 2, "label": "Horn", "func_type": {}})", "invalid value: map, expected map with a single key"},
            {R"({"f_num": 2, "label": "Horn", "func_type": "Toggle", "icon": 1})",
             "invalid type: integer `1`, expected a string"},
            {"1", "invalid type: integer `1`, expected struct LocoFunction"},
        },
        loco_function_from_value);
}

// Neither member has a default in either notation. In [300, 1] the first slot is dcc_step, a u8,
// so 300 exceeds its limit of 255.
TEST(CalibrationReader, BothMembersRequired) {
    check_errors(
        {
            {R"({"dcc_step": 1})", "missing field `mm_s`"},
            {R"({"mm_s": 1})", "missing field `dcc_step`"},
            {"[]", "invalid length 0, expected struct CalibrationEntry with 2 elements"},
            {"[1]", "invalid length 1, expected struct CalibrationEntry with 2 elements"},
            {"[300, 1]", "invalid value: integer `300`, expected u8"},
            {"null", "invalid type: null, expected struct CalibrationEntry"},
        },
        calibration_entry_from_value);
}

// Read directly, a tag that is not a string is treated as its text, so 1, null and 0.5 are
// reported as unknown variant names and never used as an index. Extra keys are ignored, and the
// tag may follow the model.
TEST(RepresentationReader, LocomotiveForms) {
    auto glb = vehicle_representation_from_value(parse(R"({"model": "a.glb", "type": "Glb", "extra": 1})"));
    ASSERT_TRUE(glb) << glb.error();
    EXPECT_EQ(*glb, VehicleRepresentation::with_model("a.glb"));
    check_errors(
        {
            {R"({"model": "a.glb"})", "missing field `type`"},
            {R"({"type": "Svg", "model": "a"})", "unknown variant `Svg`, expected `Default` or `Glb`"},
            {R"({"type": 1, "model": "a"})", "unknown variant `1`, expected `Default` or `Glb`"},
            {R"({"type": null, "model": "a"})", "unknown variant `null`, expected `Default` or `Glb`"},
            {R"([0.5, "a"])", "unknown variant `0.5`, expected `Default` or `Glb`"},
            {R"({"type": "Default"})", "missing field `color`"},
            {R"({"type": "Glb", "model": 3})", "invalid type: integer `3`, expected a string"},
            {"[]", "missing field `type`"},
            {R"(["Default"])", "invalid length 0, expected struct variant VehicleRepresentation::Default with 1 element"},
            {R"(["Glb"])", "invalid length 0, expected struct variant VehicleRepresentation::Glb with 1 element"},
            {R"(["Glb", "a", "b"])", "invalid length 2, expected 1 element in sequence"},
            {"null", "invalid type: null, expected internally tagged enum VehicleRepresentation"},
        },
        vehicle_representation_from_value);
}

// Locomotive tables follow the same rule as train tables: the entry with id 8 is found under its
// key 7, and a next_id of 0 is left alone.
TEST(LocomotiveTableReader, KeysIndexTheTable) {
    auto table = read_locomotive_table(parse(
        R"({"next_id": 0, "entities": {"7": {"id": 8, "name": "a", "address": 3, "max_speed": 1}}})"));
    ASSERT_TRUE(table) << table.error();
    ASSERT_TRUE(table->find(7));
    EXPECT_EQ(table->find(7)->id, 8u);
    EXPECT_EQ(table->next_id, 0u);
    EXPECT_EQ(read_locomotive_table(parse("[1]")).error(), "invalid length 1, expected struct EntityManager with 2 elements");
}

}  // namespace
}  // namespace velmora
