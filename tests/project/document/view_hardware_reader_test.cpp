/*
 * Passes JSON values to the readers for the camera, the floating locomotives and the hardware
 * configuration, and checks the values or the refusal texts they return. The good inputs cover
 * object and array forms, members left out and members that are ignored. The refusals are tables
 * of value and expected text, each walked by a loop that traces the input. Unlike a test on raw
 * text, the inputs are already nlohmann values, so the readers see object members in key order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/document/hardware_reader.hpp"
#include "project/document/view_reader.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;

// The camera is optional, so the result has two levels: whether reading succeeded, and whether
// there is a camera.
TEST(CameraReader, ReadsBothFormsAsFloats) {
    // A null is a successful read that holds no camera, hence the check on the outer level before
    // the one on the inner.
    auto none = camera_state_from_value(json(nullptr));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    // The member fov is unknown to the reader and is ignored. Coordinates are narrowed to 32-bit
    // floats, so 0.1 has to be compared with 0.1f; integers such as -2 are accepted as floats.
    auto object = camera_state_from_value(
        R"({"is_3d": false, "position": [0.1, -2, 3], "target": [4, 5, 6.5], "zoom": 1.5, "fov": 60})"_json);
    ASSERT_TRUE(object && *object) << object.error();
    EXPECT_EQ(**object, (CameraState{false, {0.1f, -2.0f, 3.0f}, {4.0f, 5.0f, 6.5f}, 1.5f}));

    // The array order is is_3d, position, target and zoom, which is also the key order of the
    // object form.
    auto array = camera_state_from_value(R"([true, [1, 2, 3], [0, 0, 0], 2])"_json);
    ASSERT_TRUE(array && *array) << array.error();
    EXPECT_EQ(**array, (CameraState{true, {1, 2, 3}, {0, 0, 0}, 2.0f}));
}

TEST(CameraReader, Refusals) {
    struct Case {
        json value;
        std::string error;
    };
    const json ok_vec = R"([0, 0, 0])"_json;
    // Starts from a camera that can be read and replaces one member, so an error can come from
    // that member alone.
    auto camera = [&](const char* member, json value) {
        json c = {{"is_3d", true}, {"position", ok_vec}, {"target", ok_vec}, {"zoom", 1}};
        c[member] = std::move(value);
        return c;
    };
    // The largest 32-bit float is about 3.4e38, so 1e39 is refused although it is a normal double.
    // An array that is too short names the full length needed, while one that is too long gets the
    // shorter message about fewer elements.
    const std::vector<Case> cases = {
        {R"({"is_3d": true, "position": [0, 0, 0], "target": [0, 0, 0]})"_json, "missing field `zoom`"},
        {R"({})"_json, "missing field `is_3d`"},
        {camera("position", R"([1, 2])"_json), "invalid length 2, expected an array of length 3"},
        {camera("position", R"([])"_json), "invalid length 0, expected an array of length 3"},
        {camera("position", R"([1, 2, 3, 4])"_json), "invalid length 4, expected fewer elements in array"},
        {camera("position", R"({"x": 1})"_json), "invalid type: map, expected an array of length 3"},
        {camera("target", R"([1, "2", 3])"_json), "invalid type: string \"2\", expected f32"},
        {camera("is_3d", 1), "invalid type: integer `1`, expected a boolean"},
        {camera("zoom", nullptr), "invalid type: null, expected f32"},
        {camera("zoom", "1"), "invalid type: string \"1\", expected f32"},
        // A number that would become an infinity as a 32-bit float is refused.
        {camera("zoom", 1e39), "invalid value: floating point `1e39`, expected f32"},
        {camera("target", R"([0, -1e300, 0])"_json), "invalid value: floating point `-1e300`, expected f32"},
        {R"([true, [0, 0, 0]])"_json, "invalid length 2, expected struct CameraState with 4 elements"},
        {R"([true, [0, 0, 0], [0, 0, 0], 1, 0])"_json, "invalid length 5, expected fewer elements in array"},
        {json("3d"), "invalid type: string \"3d\", expected struct CameraState"},
        // "is_3d" < "position" < "target" < "zoom": the first faulty one decides.
        {R"({"zoom": "z", "target": 1, "is_3d": true})"_json, "invalid type: integer `1`, expected an array of length 3"},
    };
    // The assertion on the result ends the test at the first input that is accepted, since there
    // is no error text to compare then. The trace shows which input it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = camera_state_from_value(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(FloatingLocomotivesReader, FormsAndRefusals) {
    EXPECT_TRUE(read_floating_locomotives("[]"_json)->empty());
    auto one = read_floating_locomotives(R"([[5, [10, 20]]])"_json);
    ASSERT_TRUE(one) << one.error();
    EXPECT_EQ(*one, (std::vector<FloatingLocomotiveState>{{5, {10, 20}}}));
    // Object and array entries may be mixed in one list, and the unknown member w is ignored.
    auto two = read_floating_locomotives(R"([{"id": 2, "position": {"x": 1, "y": 2}, "w": 1}, [2, [3, 4]]])"_json);
    ASSERT_TRUE(two) << two.error();
    EXPECT_EQ(*two, (std::vector<FloatingLocomotiveState>{{2, {1, 2}}, {2, {3, 4}}}));  // order kept, no id check

    struct Case {
        json value;
        std::string error;
    };
    // The list itself must be an array: an object or a null in its place is refused, not read as
    // an empty list.
    const std::vector<Case> cases = {
        {R"([{"id": 5}])"_json, "missing field `position`"},
        {R"([{"position": [0, 0]}])"_json, "missing field `id`"},
        {R"([[5]])"_json, "invalid length 1, expected struct FloatingLocomotiveState with 2 elements"},
        {R"([[5, [0, 0], 1]])"_json, "invalid length 3, expected fewer elements in array"},
        {R"([5])"_json, "invalid type: integer `5`, expected struct FloatingLocomotiveState"},
        {R"([{"id": -5, "position": [0, 0]}])"_json, "invalid value: integer `-5`, expected u32"},
        {R"({})"_json, "invalid type: map, expected a sequence"},
        {json(nullptr), "invalid type: null, expected a sequence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = read_floating_locomotives(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

// Separates a list that was never given from one that was given with nothing in it.
TEST(HardwareReader, DefaultListOnlyWhenTheMemberIsAbsent) {
    // In these values the list is absent: the empty array has no first element, and the object
    // with other has just an unknown member. Each yields the default configuration with its one
    // z21 station.
    for (const json& v : {"{}"_json, "[]"_json, R"({"other": 1})"_json}) {
        SCOPED_TRACE(v.dump());
        auto r = hardware_config_from_value(v);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(*r, default_hardware_config());
        // Stops the test unless there is one station, because the next lines index the first
        // element.
        ASSERT_EQ(r->command_stations.size(), 1u);
        EXPECT_EQ(r->command_stations[0].id, "z21");
        EXPECT_EQ(std::get<Z21Endpoint>(r->command_stations[0].kind).port, 21105);
    }
    // Here the list is present but empty, and it stays empty. In the array form [[]] the inner
    // array is that list.
    for (const json& v : {R"({"command_stations": []})"_json, "[[]]"_json}) {
        auto r = hardware_config_from_value(v);
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(r->command_stations.empty());
    }
}

TEST(HardwareReader, ReadsEveryKind) {
    // Each kind reads its own members and ignores the rest, such as a serial_port on a Z21 or a
    // host on a Lenz. The kind may also be an index counted from 0 in the order Z21, ECoS, Lenz,
    // so 1 gives ECoS. An empty host and port 0 are accepted as they stand. A Lenz without
    // serial_port gets an empty string, and its address is empty whether it is null or left out.
    auto r = hardware_config_from_value(R"({"command_stations": [
        {"id": "a", "kind": "Z21", "host": "10.0.0.5", "port": 21105, "serial_port": "/dev/x"},
        {"kind": "ECoS", "id": "b", "host": "ecos.local", "port": 15471},
        {"id": "c", "kind": "Lenz", "serial_port": "/dev/ttyUSB0", "xpressnet_address": 30, "host": "h"},
        {"id": "d", "kind": "Lenz", "xpressnet_address": null},
        {"id": "e", "kind": 1, "host": "", "port": 0},
        {"id": "a", "kind": "Lenz"}]})"_json);
    ASSERT_TRUE(r) << r.error();
    const std::vector<CommandStationConfig> expected = {
        {"a", Z21Endpoint{"10.0.0.5", 21105}},
        {"b", EcosEndpoint{"ecos.local", 15471}},
        {"c", LenzEndpoint{"/dev/ttyUSB0", 30}},
        {"d", LenzEndpoint{"", std::nullopt}},
        {"e", EcosEndpoint{"", 0}},
        {"a", LenzEndpoint{"", std::nullopt}},  // ids are not checked for uniqueness here
    };
    EXPECT_EQ(r->command_stations, expected);
}

TEST(HardwareReader, Refusals) {
    // Wraps a station list in the surrounding object, so the cases show just the part that
    // differs.
    auto stations = [](json list) { return json{{"command_stations", std::move(list)}}; };
    struct Case {
        json value;
        std::string error;
    };
    // The id is looked at before the kind and the kind before the endpoint members, so a station
    // with an unknown kind and no id is refused for the id. A station has no array form, unlike
    // the configuration around it. Limits follow the types: 70000 exceeds the 16-bit maximum of
    // 65535, and 256 the 8-bit maximum of 255. A serial_port may be left out but not be null,
    // whereas xpressnet_address may be either.
    const std::vector<Case> cases = {
        {stations(R"([["z21"]])"_json), "invalid type: sequence, expected struct CommandStationConfig"},
        {stations(R"([5])"_json), "invalid type: integer `5`, expected struct CommandStationConfig"},
        {stations(R"({})"_json), "invalid type: map, expected a sequence"},
        {stations(nullptr), "invalid type: null, expected a sequence"},
        {stations(R"([{"kind": "Z21", "host": "h", "port": 1}])"_json), "missing field `id`"},
        {stations(R"([{"kind": "Nope"}])"_json), "missing field `id`"},
        {stations(R"([{}])"_json), "missing field `id`"},
        {stations(R"([{"id": 7, "kind": "Z21"}])"_json), "invalid type: integer `7`, expected a string"},
        {stations(R"([{"id": "a"}])"_json), "missing field `kind`"},
        {stations(R"([{"id": "a", "kind": "z21"}])"_json), "unknown variant `z21`, expected one of `Z21`, `ECoS`, `Lenz`"},
        {stations(R"([{"id": "a", "kind": 3}])"_json), "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {stations(R"([{"id": "a", "kind": null}])"_json), "invalid type: null, expected variant identifier"},
        {stations(R"([{"id": "a", "kind": "Z21", "port": 1}])"_json), "missing field `host`"},
        {stations(R"([{"id": "a", "kind": "ECoS", "host": "h"}])"_json), "missing field `port`"},
        {stations(R"([{"id": "a", "kind": "Z21", "host": "h", "port": 70000}])"_json),
         "invalid value: integer `70000`, expected u16"},
        {stations(R"([{"id": "a", "kind": "Z21", "host": 1, "port": 1}])"_json),
         "invalid type: integer `1`, expected a string"},
        {stations(R"([{"id": "a", "kind": "Lenz", "xpressnet_address": 256}])"_json),
         "invalid value: integer `256`, expected u8"},
        {stations(R"([{"id": "a", "kind": "Lenz", "serial_port": null}])"_json),
         "invalid type: null, expected a string"},
        {R"([[], 1])"_json, "invalid length 2, expected fewer elements in array"},
        {json("z21"), "invalid type: string \"z21\", expected struct HardwareConfig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = hardware_config_from_value(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

}  // namespace
}  // namespace velmora
