/*
 * Checks how a JSON tree becomes an infrastructure and its parts: entity tables, actuators,
 * levels, speed limits and the two mode enums. Accepted input is parsed from text, passed to one
 * reader and compared member by member; refused input goes through tables of text and expected
 * error that check_errors runs against a reader. An entity table is made of `next_id` and
 * `entities`, given as an object or a two-element array, and the keys of `entities` become the ids
 * under which records are found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/document/infrastructure_reader.hpp"
#include "reader_test_support.hpp"

namespace velmora {
namespace {

using testing_support::check_errors;
using testing_support::parse;

// Every member of an infrastructure may be left out, so an empty object, an empty array and an
// object with nothing but an unknown member give the same result.
TEST(InfrastructureReader, EmptyFormsGiveAnEmptyInfrastructure) {
    for (const char* text : {"{}", "[]", R"({"comment": [1, 2]})"}) {
        SCOPED_TRACE(text);
        auto infra = infrastructure_from_value(parse(text));
        ASSERT_TRUE(infra) << infra.error();
        EXPECT_TRUE(infra->tracks.empty());
        EXPECT_EQ(infra->tracks.next_id, 0u);
        EXPECT_TRUE(infra->connectivities.empty());
        EXPECT_TRUE(infra->blocks.empty());
        EXPECT_TRUE(infra->sensors.empty());
        EXPECT_TRUE(infra->actuators.empty());
        EXPECT_TRUE(infra->speed_limits.empty());
        EXPECT_TRUE(infra->levels.empty());
        EXPECT_TRUE(infra->catalogue.definitions.empty());
        EXPECT_TRUE(infra->unknown_track_references.empty());
        // The listener does not come from the document, but it must still be set. The pointer cast
        // gives null both for an empty pointer and for a listener of another type, so one check
        // covers both.
        EXPECT_NE(dynamic_cast<NoopProjectListener*>(infra->listener.get()), nullptr);
    }
}

TEST(InfrastructureReader, TablesAndRefusals) {
    auto infra = infrastructure_from_value(parse(R"({"blocks": {"next_id": 1, "entities": {
        "5": {"id": 5, "from": [1, 1], "to": [2, 2], "occupied": false},
        "8": {"id": 8, "from": [1, 1], "to": [2, 2], "occupied": false}}}})"));
    ASSERT_TRUE(infra) << infra.error();
    // next_id is taken as it stands, below the ids present.
    EXPECT_EQ(infra->blocks.next_id, 1u);
    EXPECT_EQ(infra->blocks.size(), 2u);

    // A member may be absent but not null, and a table that is present needs both of its own
    // members, `next_id` being asked for first. The array form has seven places, the sixth for the
    // speed limits, so eight elements are refused. `next_id` is a u32 with 4294967295 as its
    // largest value, so 4294967296 and -1 are invalid values, while 1.5 is an invalid type.
    check_errors(
        {
            {"null", "invalid type: null, expected struct Infrastructure"},
            {"[[0, {}], [0, {}], [0, {}], [0, {}], [0, {}], {}, [0, {}], 1]",
             "invalid length 8, expected fewer elements in array"},
            {R"({"tracks": {}})", "missing field `next_id`"},
            {R"({"sensors": {"entities": {}}})", "missing field `next_id`"},
            {R"({"levels": {"next_id": 0}})", "missing field `entities`"},
            {R"({"actuators": []})", "invalid length 0, expected struct EntityManager with 2 elements"},
            {R"({"actuators": [0]})", "invalid length 1, expected struct EntityManager with 2 elements"},
            {R"({"actuators": null})", "invalid type: null, expected struct EntityManager"},
            {R"({"tracks": {"next_id": 1.5, "entities": {}}})", "invalid type: floating point `1.5`, expected u32"},
            {R"({"tracks": {"next_id": -1, "entities": {}}})", "invalid value: integer `-1`, expected u32"},
            {R"({"tracks": {"next_id": 4294967296, "entities": {}}})",
             "invalid value: integer `4294967296`, expected u32"},
            {R"({"speed_limits": null})", "invalid type: null, expected struct SpeedLimits"},
            // Members are met in name order: "blocks" before "tracks".
            {R"({"tracks": {}, "blocks": null})", "invalid type: null, expected struct EntityManager"},
        },
        infrastructure_from_value);
}

// An actuator with its required members, and `extra` members spliced in.
std::string actuator_with(const std::string& extra) {
    // The raw string stops before the closing brace, which is added after `extra`. A name repeated
    // in `extra` comes last and replaces the value above it, since the tree keeps the last of two
    // equal names: with an `extra` of `"address": -1` the reader meets the address -1, not 12.
    return R"({"id": 9, "track_id": 3, "role": "switch", "kind": "Binary", "label": "W1", "address": 12,
               "state": "Straight")" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

TEST(ActuatorReader, DefaultsAndKeys) {
    // The record is found under its key, 7, while its own id stays 9; the reader does not make the
    // two agree.
    auto entities = read_actuator_entities(parse(R"({"7": )" + actuator_with("") + "}"));
    ASSERT_TRUE(entities) << entities.error();
    const Actuator& a = entities->at(7);
    EXPECT_EQ(a.id, 9u);
    EXPECT_EQ(a.track_id, 3u);
    EXPECT_EQ(a.role, "switch");
    EXPECT_EQ(a.kind, ActuatorKind::Binary);
    EXPECT_EQ(a.label, "W1");
    EXPECT_EQ(a.address, 12u);
    EXPECT_TRUE(a.address_chosen);
    EXPECT_EQ(a.state, "Straight");
    EXPECT_FALSE(a.is_inverted);
    EXPECT_TRUE(a.mapping.empty());

    // This `kind` replaces the "Binary" of the helper and is written as a map with one key and a
    // null value, a second spelling of a variant without data. 4294967295 is the largest u32.
    auto mapped = actuator_from_value(parse(actuator_with(
        R"("kind": {"Mapping": null}, "mapping": {"Straight": 0, "Thrown": 1, "": 4294967295}, "address_chosen": false)")));
    ASSERT_TRUE(mapped) << mapped.error();
    EXPECT_EQ(mapped->kind, ActuatorKind::Mapping);
    EXPECT_FALSE(mapped->address_chosen);
    EXPECT_EQ(mapped->mapping, (std::unordered_map<std::string, std::uint32_t>{{"Straight", 0}, {"Thrown", 1}, {"", 4294967295u}}));

    // Eight elements reach as far as `state`, the last required member; the ninth and tenth,
    // `is_inverted` and `mapping`, take their defaults. 65535 is the largest address a u16 holds.
    auto eight = actuator_from_value(parse(R"([1, 2, "r", "Discrete", "l", 65535, false, "Left"])"));
    ASSERT_TRUE(eight) << eight.error();
    EXPECT_EQ(eight->kind, ActuatorKind::Discrete);
    EXPECT_EQ(eight->address, 65535u);
    EXPECT_FALSE(eight->address_chosen);
    EXPECT_EQ(eight->state, "Left");
    EXPECT_FALSE(eight->is_inverted);
    EXPECT_TRUE(eight->mapping.empty());
}

TEST(ActuatorReader, Refusals) {
    // When several members are missing, the earliest in the record's order is named: the first
    // case lacks both `role` and `state` and reports `role`. Variant names are matched with their
    // case, a number does not select a variant, and a map must have exactly one key whose value is
    // null. The addresses -1 and 65536 fall outside u16, whereas null and 3.5 are of the wrong
    // type.
    check_errors(
        {
            {R"({"id": 9, "track_id": 3, "kind": "Binary", "label": "W1", "address": 12})", "missing field `role`"},
            {R"({"id": 9, "track_id": 3, "role": "r", "kind": "Binary", "address": 12, "state": "s"})",
             "missing field `label`"},
            {R"({"track_id": 3})", "missing field `id`"},
            {R"({"id": 1, "role": "r"})", "missing field `track_id`"},
            {R"({"id": 1, "track_id": 3, "role": "r", "label": "l", "address": 1, "state": "s"})",
             "missing field `kind`"},
            {R"({"id": 1, "track_id": 3, "role": "r", "kind": "Binary", "label": "l", "state": "s"})",
             "missing field `address`"},
            {R"({"id": 1, "track_id": 3, "role": "r", "kind": "Binary", "label": "l", "address": 1})",
             "missing field `state`"},
            {actuator_with(R"("address": 65536)"), "invalid value: integer `65536`, expected u16"},
            {actuator_with(R"("address": -1)"), "invalid value: integer `-1`, expected u16"},
            {actuator_with(R"("address": 3.5)"), "invalid type: floating point `3.5`, expected u16"},
            {actuator_with(R"("address": null)"), "invalid type: null, expected u16"},
            {actuator_with(R"("kind": {"Binary": 1})"), "invalid type: integer `1`, expected unit"},
            {actuator_with(R"("kind": {"Binary": null, "Mapping": null})"),
             "invalid value: map, expected map with a single key"},
            {actuator_with(R"("kind": {})"), "invalid value: map, expected map with a single key"},
            {actuator_with(R"("kind": "binary")"),
             "unknown variant `binary`, expected one of `Binary`, `Discrete`, `Mapping`"},
            {actuator_with(R"("kind": 0)"), "invalid type: integer `0`, expected string or map"},
            {actuator_with(R"("mapping": {"a": -1})"), "invalid value: integer `-1`, expected u32"},
            {actuator_with(R"("mapping": {"a": 1.5})"), "invalid type: floating point `1.5`, expected u32"},
            {actuator_with(R"("mapping": {"a": "1"})"), "invalid type: string \"1\", expected u32"},
            {actuator_with(R"("mapping": [])"), "invalid type: sequence, expected a map"},
            {actuator_with(R"("is_inverted": null)"), "invalid type: null, expected a boolean"},
            {actuator_with(R"("role": 1)"), "invalid type: integer `1`, expected a string"},
            // Cut after the address: "address_chosen" defaults, "state" is missing.
            {R"([1, 2, "r", "Binary", "l", 12])", "invalid length 7, expected struct Actuator with 10 elements"},
            {R"([1, 2, "r", "Binary", "l", 12, true, "s", false, {}, 0])",
             "invalid length 11, expected fewer elements in array"},
            {R"("W1")", "invalid type: string \"W1\", expected struct Actuator"},
        },
        actuator_from_value);
    // The table must be a map even when it is empty, although a single actuator may be written as
    // an array.
    EXPECT_EQ(read_actuator_entities(parse("[]")).error(), "invalid type: sequence, expected a map");
}

TEST(LevelReader, MembersAndForms) {
    auto level = level_from_value(parse(R"({"id": 2, "name": "Upper", "altitude": 120})"));
    ASSERT_TRUE(level) << level.error();
    EXPECT_EQ(*level, (Level{2, "Upper", 120.0}));
    // A level has no defaults, so all three members are needed in either form.
    check_errors(
        {
            {R"({"id": 2, "name": "Upper"})", "missing field `altitude`"},
            {R"({"name": "Upper", "altitude": 1})", "missing field `id`"},
            {R"({"id": 2, "name": "Upper", "altitude": "1"})", "invalid type: string \"1\", expected f64"},
            {R"([2, "Upper"])", "invalid length 2, expected struct Level with 3 elements"},
            {R"([2, "Upper", 1, 2])", "invalid length 4, expected fewer elements in array"},
            {"3", "invalid type: integer `3`, expected struct Level"},
        },
        level_from_value);
    EXPECT_EQ(read_level_entities(parse("1")).error(), "invalid type: integer `1`, expected a map");
}

TEST(SpeedLimitsReader, MapsAndForms) {
    // Keys are ids written in quotes: "12" becomes the track id 12. Maps that are left out stay
    // empty.
    auto limits = speed_limits_from_value(parse(R"({"tracks": {"12": 40}, "other": 1})"));
    ASSERT_TRUE(limits) << limits.error();
    EXPECT_EQ(limits->tracks, (std::map<TrackID, double>{{12, 40.0}}));
    EXPECT_TRUE(limits->blocks.empty());
    EXPECT_TRUE(limits->diverging.empty());

    // By position the maps are tracks, blocks and diverging. A limit of 0 and a negative one are
    // both taken as they stand.
    auto array = speed_limits_from_value(parse(R"([{}, {"3": 0}, {"4": -5.5}])"));
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(array->blocks, (std::map<BlockID, double>{{3, 0.0}}));
    EXPECT_EQ(array->diverging, (std::map<TrackID, double>{{4, -5.5}}));

    // The empty error text of `[]` stands for an accepted document, since each of the three maps
    // may be left out. A key that is not a number, such as "a", is refused with a message of its
    // own.
    check_errors(
        {
            {"[]", ""},
            {"[{}, {}, {}, {}]", "invalid length 4, expected fewer elements in array"},
            {R"({"blocks": []})", "invalid type: sequence, expected a map"},
            {R"({"tracks": {"1": null}})", "invalid type: null, expected f64"},
            {R"({"diverging": {"a": 1}})", "invalid value: expected key to be a number in quotes"},
            {"true", "invalid type: boolean `true`, expected struct SpeedLimits"},
        },
        speed_limits_from_value);
}

TEST(ModeReaders, NamesAndTheOlderName) {
    // `Mixed` is read as ExecutionMode::Normal in both the plain and the single-key map form, and
    // it appears in the refusal list below next to the names of the enum.
    EXPECT_EQ(*execution_mode_from_value(parse(R"("Mixed")")), ExecutionMode::Normal);
    EXPECT_EQ(*execution_mode_from_value(parse(R"("Normal")")), ExecutionMode::Normal);
    EXPECT_EQ(*execution_mode_from_value(parse(R"({"Simulation": null})")), ExecutionMode::Simulation);
    EXPECT_EQ(*execution_mode_from_value(parse(R"({"Mixed": null})")), ExecutionMode::Normal);
    EXPECT_EQ(*interaction_mode_from_value(parse(R"("Auto")")), InteractionMode::Auto);
    EXPECT_EQ(*interaction_mode_from_value(parse(R"({"Manual": null})")), InteractionMode::Manual);
    check_errors(
        {
            {R"("simulation")", "unknown variant `simulation`, expected one of `Mixed`, `Normal`, `Simulation`"},
            {R"({"Normal": 1})", "invalid type: integer `1`, expected unit"},
            {R"({})", "invalid value: map, expected map with a single key"},
            {"null", "invalid type: null, expected string or map"},
        },
        execution_mode_from_value);
    // The interaction mode has no second spelling: its list names just the three values.
    check_errors(
        {
            {R"("edit")", "unknown variant `edit`, expected one of `Edit`, `Manual`, `Auto`"},
            {"1", "invalid type: integer `1`, expected string or map"},
        },
        interaction_mode_from_value);
}

}  // namespace
}  // namespace velmora
