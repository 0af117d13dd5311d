/*
 * Feeds JSON texts to the track, connectivity, block and sensor readers and compares the resulting
 * values or the exact refusal texts. Each input goes through parse into a JSON value, which a
 * reader turns into either a record or an error message. Single good inputs are checked member by
 * member, while tables of input and expected text go to check_errors together with the reader
 * under test. Records are accepted both as objects with named members and as arrays in a fixed
 * element order, so many cases exist in pairs. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/document/track_reader.hpp"
#include "reader_test_support.hpp"

namespace velmora {
namespace {

using testing_support::check_errors;
using testing_support::parse;

// A placed track with its required members, and `extra` members spliced in.
std::string track_with(const std::string& extra) {
    // The extra members go after the required ones, so a member named in both places occurs twice
    // in the text. The tests rely on the later one being read: track_with with "rotation": null
    // must fail on the null although 90 stands earlier. With an empty argument no comma is added,
    // which keeps the text valid JSON.
    return R"({"id": 1, "vendor": "Peco", "reference": "ST-200", "position": {"x": 1, "y": 2}, "rotation": 90,
               "active_path_id": 5, "port_offsets": {})" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

// Covers the members that may be left out. The text names neither definition, flexible_data,
// port_altitudes nor real_length, so the checks on these show what the reader fills in.
TEST(TrackReader, DefaultsOfAPlacedTrack) {
    auto track = track_instance_from_value(parse(track_with("")));
    ASSERT_TRUE(track) << track.error();
    EXPECT_EQ(track->vendor, TrackVendor::Peco);
    EXPECT_EQ(track->reference, "ST-200");
    // An absent definition becomes the largest 64-bit value, not zero and not an empty optional.
    // An explicit null is a different case and is refused in the Refusals test.
    EXPECT_EQ(track->definition, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(track->position, (Point{1.0, 2.0}));
    EXPECT_EQ(track->rotation, 90.0);
    EXPECT_EQ(track->active_path_id, 5u);
    EXPECT_FALSE(track->flexible_data);
    EXPECT_TRUE(track->port_offsets.empty());
    EXPECT_TRUE(track->port_altitudes.empty());
    EXPECT_FALSE(track->real_length);

    // For these two members a null means the same as leaving the member out. Both are checked in
    // each round, since one of them is null and the other absent.
    for (const char* extra : {R"("flexible_data": null)", R"("real_length": null)"}) {
        auto t = track_instance_from_value(parse(track_with(extra)));
        ASSERT_TRUE(t) << t.error();
        EXPECT_FALSE(t->flexible_data);
        EXPECT_FALSE(t->real_length);
    }
}

TEST(TrackReader, PortMapsKeepEveryValueAsRead) {
    // The key 18446744073709551615 is 2^64 - 1, the largest port id, and would not survive a
    // detour through a signed integer or a double. The spliced port_offsets takes the place of the
    // empty one in the base text. The two path nodes use both forms: the object leaves out its
    // left handle, and the array gives position, left handle and right handle in that order.
    auto track = track_instance_from_value(parse(track_with(
        R"("port_altitudes": {"12": 0, "18446744073709551615": 1.23456}, "port_offsets": {"3": -1}, "definition": 42,
           "real_length": 250, "flexible_data": {"path": [{"position": [0, 0], "right_handle": {"x": 5, "y": 0}},
           [[10, 0], null, null]], "length": 10.5})")));
    ASSERT_TRUE(track) << track.error();
    EXPECT_EQ(track->port_altitudes, (std::unordered_map<PortID, double>{{12, 0.0}, {18446744073709551615ull, 1.23456}}));
    EXPECT_EQ(track->port_offsets, (std::unordered_map<PortID, double>{{3, -1.0}}));
    EXPECT_EQ(track->definition, 42u);
    EXPECT_EQ(track->real_length, 250.0);
    ASSERT_TRUE(track->flexible_data);
    EXPECT_EQ(track->flexible_data->length, 10.5);
    ASSERT_EQ(track->flexible_data->path.size(), 2u);
    // A handle that is left out of the object form and one written as null in the array form both
    // end up as an empty optional.
    EXPECT_EQ(track->flexible_data->path[0], (FlexNode{{0, 0}, std::nullopt, Point{5, 0}}));
    EXPECT_EQ(track->flexible_data->path[1], (FlexNode{{10, 0}, std::nullopt, std::nullopt}));
}

// Pins the exact wording, so a change to a type name, a quote or a number in a reader's message
// shows up here.
TEST(TrackReader, Refusals) {
    // In array forms the reported length is the index of the first required element that is not
    // there. Eight elements fill indexes 0 to 7, and index 8 is port_offsets, which has no
    // default, so the text says length 8. Too many elements give another message: twelve are
    // refused against a limit of eleven. When several members are missing, the first in the
    // record's order is named, so a track with just a vendor is refused for its id.
    check_errors(
        {
            {R"({"id": 1, "vendor": "Peco", "reference": "a", "position": [0, 0], "rotation": 0, "active_path_id": 0})",
             "missing field `port_offsets`"},
            {R"({"vendor": "Peco"})", "missing field `id`"},
            {track_with(R"("port_altitudes": {"abc": 1})"), "invalid value: expected key to be a number in quotes"},
            {track_with(R"("port_altitudes": {"12": "1"})"), "invalid type: string \"1\", expected f64"},
            {track_with(R"("port_altitudes": [])"), "invalid type: sequence, expected a map"},
            {track_with(R"("port_altitudes": {"-1": 1})"), "invalid value: integer `-1`, expected u64"},
            {track_with(R"("rotation": null)"), "invalid type: null, expected f64"},
            {track_with(R"("definition": null)"), "invalid type: null, expected u64"},
            {track_with(R"("flexible_data": {"path": {}, "length": 1})"), "invalid type: map, expected a sequence"},
            {track_with(R"("flexible_data": {"path": []})"), "missing field `length`"},
            {track_with(R"("flexible_data": {"path": [{}], "length": 1})"), "missing field `position`"},
            {track_with(R"("flexible_data": {"path": [[[0, 0]]], "length": 1})"),
             "invalid length 1, expected struct FlexNode with 3 elements"},
            {track_with(R"("flexible_data": [[]])"), "invalid length 1, expected struct FlexibleData with 2 elements"},
            {track_with(R"("flexible_data": 1)"), "invalid type: integer `1`, expected struct FlexibleData"},
            {track_with(R"("position": {"x": 1})"), "missing field `y`"},
            // Array forms: "definition" defaults, so three elements fail at the position.
            {R"([1, "Peco", "a"])", "invalid length 4, expected struct TrackInstance with 11 elements"},
            {R"([1, "Peco", "a", 0, [0, 0], 0, 0, null])",
             "invalid length 8, expected struct TrackInstance with 11 elements"},
            {R"([1, "Peco", "a", 0, [0, 0], 0, 0, null, {}])", ""},
            {R"([1, "Peco", "a", 0, [0, 0], 0, 0, null, {}, {}])", ""},
            {R"([1, "Peco", "a", 0, [0, 0], 0, 0, null, {}, {}, null, 1])",
             "invalid length 12, expected fewer elements in array"},
            {"null", "invalid type: null, expected struct TrackInstance"},
        },
        track_instance_from_value);
}

// A vendor can be a plain string or a map whose single key is the name and whose value is null.
TEST(TrackVendorReader, NamesAliasAndForms) {
    // Marklin is a second spelling that leads to the same vendor as Maerklin, so the spelling in
    // the text cannot be recovered from the value.
    EXPECT_EQ(*track_vendor_from_value(parse(R"("Marklin")")), TrackVendor::Maerklin);
    EXPECT_EQ(*track_vendor_from_value(parse(R"({"Maerklin": null})")), TrackVendor::Maerklin);
    EXPECT_EQ(*track_vendor_from_value(parse(R"("Generic")")), TrackVendor::Generic);
    EXPECT_EQ(*track_vendor_from_name("Rokuhan"), TrackVendor::Rokuhan);
    // Names are compared with case, so maerklin is unknown, and the list of choices in the message
    // includes the second spelling too. A map with no key and one with two keys share one message,
    // because exactly one key is required.
    check_errors(
        {
            {R"("maerklin")", "unknown variant `maerklin`, expected one of `Fleischmann`, `Maerklin`, `Marklin`, "
                              "`Jouef`, `Peco`, `Rokuhan`, `Generic`"},
            {R"({})", "invalid value: map, expected map with a single key"},
            {R"({"Peco": null, "Jouef": null})", "invalid value: map, expected map with a single key"},
            {R"({"Peco": 1})", "invalid type: integer `1`, expected unit"},
            {"5", "invalid type: integer `5`, expected string or map"},
        },
        track_vendor_from_value);
}

// Checks a connection and then, separately, the port reference that makes up each of its two ends.
TEST(ConnectivityReader, FormsAndRefusals) {
    // The elements are the id, then end a, then end b, and each end is a track followed by a port.
    auto c = connectivity_from_value(parse("[5, [1, 10], [2, 20]]"));
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(*c, (Connectivity{5, {1, 10}, {2, 20}}));
    // The second case mixes forms: the connection is an object and so is its end a, whereas the
    // array case nests arrays. A missing end b is reported by position in one form and by name in
    // the other.
    check_errors(
        {
            {"[5, [1, 10]]", "invalid length 2, expected struct Connectivity with 3 elements"},
            {R"({"id": 1, "a": {"track": 1, "port": 2}})", "missing field `b`"},
        },
        connectivity_from_value);
    // The track is a 32-bit and the port a 64-bit unsigned number, which the messages tell apart.
    // A number written as 1.0 counts as floating point and is refused although its value is whole.
    check_errors(
        {
            {R"({"track": 1, "port": -4})", "invalid value: integer `-4`, expected u64"},
            {R"({"track": 1.0, "port": 4})", "invalid type: floating point `1.0`, expected u32"},
            {R"({"port": 4})", "missing field `track`"},
            {"[1]", "invalid length 1, expected struct PortReference with 2 elements"},
            {"[1, 2, 3]", "invalid length 3, expected fewer elements in array"},
            {"7", "invalid type: integer `7`, expected struct PortReference"},
        },
        port_reference_from_value);
}

// Name and reserved_by may be left out of a block, while occupied has to be given.
TEST(BlockReader, DefaultsAndRefusals) {
    auto block = block_from_value(parse(R"({"id": 2, "from": [1, 10], "to": [3, 30], "occupied": true})"));
    ASSERT_TRUE(block) << block.error();
    EXPECT_EQ(block->name, "");
    EXPECT_FALSE(block->reserved_by);
    EXPECT_TRUE(block->occupied);
    auto reserved =
        block_from_value(parse(R"({"id": 2, "name": "B", "from": [1, 10], "to": [3, 30], "occupied": false, "reserved_by": 3})"));
    ASSERT_TRUE(reserved) << reserved.error();
    EXPECT_EQ(reserved->reserved_by, 3u);
    // The array [2] is reported as length 2, not 1: the name at index 1 has a default, so the
    // first element that is really needed is from at index 2. With five elements the state at
    // index 5 is the one lacking.
    check_errors(
        {
            {R"({"id": 2, "from": [1, 10], "to": [3, 30]})", "missing field `occupied`"},
            {R"({"id": 2, "to": [3, 30], "occupied": true})", "missing field `from`"},
            {"[2]", "invalid length 2, expected struct Block with 6 elements"},
            {R"([2, "B", [1, 10], [3, 30]])", "invalid length 4, expected struct Block with 6 elements"},
            {R"([2, "B", [1, 10], [3, 30], null])", "invalid length 5, expected struct Block with 6 elements"},
            {R"([2, "B", [1, 10], [3, 30], null, false])", ""},
            {R"({"id": 2, "from": [1, 10], "to": [3, 30], "occupied": "yes"})",
             "invalid type: string \"yes\", expected a boolean"},
        },
        block_from_value);
}

TEST(SensorReader, AliasDefaultsAndRefusals) {
    // The remaining required members are kept in one string so that the cases differ just in how
    // the address is given.
    const std::string positions = R"("from": [1, 2, 0], "to": [1, 2, 50], "state": false)";
    // Either member name must produce the same address, so the same body runs once for each.
    for (const char* name : {"address", "hardware_address"}) {
        auto sensor = sensor_from_value(parse(std::string(R"({"id": 4, ")") + name +
                                              R"(": {"type": "S88", "module": 3, "port": 12}, )" + positions + "}"));
        ASSERT_TRUE(sensor) << sensor.error();
        EXPECT_EQ(sensor->address, SensorAddress::s88(3, 12));
        EXPECT_FALSE(sensor->is_inverted);
        EXPECT_FALSE(sensor->block_id);
        EXPECT_EQ(sensor->to, (NetworkPosition{1, 2, 50.0}));
    }
    // Both names fill one member, so giving both is refused as a duplicate, even with equal
    // values, and the message uses the name address. The array [4, address] is reported as length
    // 3, because is_inverted at index 2 has a default and from at index 3 does not.
    check_errors(
        {
            {R"({"id": 4, "address": ["Wio", 1, 2], "hardware_address": ["Wio", 1, 2], )" + positions + "}",
             "duplicate field `address`"},
            {R"({"id": 4, "address": ["Wio", 1, 2], "from": [1, 2, 0], "to": [1, 2, 50]})", "missing field `state`"},
            {R"({"id": 4, "address": ["Wio", 1, 2], "block_id": null, )" + positions + "}", ""},
            {R"({"id": 4, )" + positions + "}", "missing field `address`"},
            {R"([4, ["RS", 1, 2]])", "invalid length 3, expected struct Sensor with 7 elements"},
            {R"([4, ["RS", 1, 2], true, [1, 2, 0], [1, 2, 5], 3])",
             "invalid length 6, expected struct Sensor with 7 elements"},
            {R"([4, ["RS", 1, 2], true, [1, 2, 0], [1, 2, 5], 3, true])", ""},
        },
        sensor_from_value);
}

// The type tag picks the kind of address, and the tag decides which members are then looked for.
TEST(SensorAddressReader, TaggedForms) {
    // Members that the chosen kind does not use, such as extra, are ignored.
    EXPECT_EQ(*sensor_address_from_value(parse(R"({"type": "S88", "module": 2, "port": 16, "extra": true})")),
              SensorAddress::s88(2, 16));
    EXPECT_EQ(*sensor_address_from_value(parse(R"(["Wio", 3, 7])")), SensorAddress::wio(3, 7));
    // The tag may come last and the members in any order, since they are matched by name: address
    // 1 and input 2 give rbus(1, 2).
    EXPECT_EQ(*sensor_address_from_value(parse(R"({"input": 2, "address": 1, "type": "RBus"})")),
              SensorAddress::rbus(1, 2));
    EXPECT_EQ(*sensor_address_from_value(parse(R"({"type": "RS", "module": 9, "input": 8})")), SensorAddress::rs(9, 8));
    // Lengths leave out the tag: ["RS", 1] is reported as length 1 and ["S88", 1, 2, 3] as length
    // 3. A node has to fit in 8 bits, so 300 is beyond the limit of 255. An array with nothing in
    // it lacks the tag itself and is therefore reported as a missing type.
    check_errors(
        {
            {R"({"type": "Wio", "node": 300, "pin": 1})", "invalid value: integer `300`, expected u8"},
            {R"({"type": "Wio", "node": 1.5, "pin": 1})", "invalid type: floating point `1.5`, expected u8"},
            {R"({"type": "Wio", "pin": 1})", "missing field `node`"},
            {R"({"type": "Wio", "node": 1})", "missing field `pin`"},
            {R"({"type": "rbus", "address": 1, "input": 2})",
             "unknown variant `rbus`, expected one of `Wio`, `RBus`, `S88`, `RS`"},
            {R"({"type": 1, "address": 1, "input": 2})", "invalid type: integer `1`, expected variant identifier"},
            {R"({"module": 1, "port": 2})", "missing field `type`"},
            {R"("RS")", "invalid type: string \"RS\", expected internally tagged enum SensorAddress"},
            {"[]", "missing field `type`"},
            {R"(["RS", 1])", "invalid length 1, expected struct variant SensorAddress::Rs with 2 elements"},
            {R"(["RBus"])", "invalid length 0, expected struct variant SensorAddress::RBus with 2 elements"},
            {R"(["S88", 1, 2, 3])", "invalid length 3, expected 2 elements in sequence"},
        },
        sensor_address_from_value);
}

// The entities are stored as a map whose JSON keys are ids written as strings.
TEST(TrackEntitiesReader, KeysAreIdsAndTheRecordIdStays) {
    // The spliced id 9 overrides the 1 in the base text, and the map key is 7. The entry is found
    // under 7 while the record keeps 9, so the reader neither compares nor aligns the two.
    auto tracks = read_track_entities(parse(R"({"7": )" + track_with(R"("id": 9)") + "}"));
    ASSERT_TRUE(tracks) << tracks.error();
    ASSERT_TRUE(tracks->contains(7));
    EXPECT_EQ(tracks->at(7).id, 9u);
    // Keys are 32-bit unsigned numbers: 4294967295 is the largest, and one more is refused by
    // range. A key that reads as a number but does not fit gets the integer message, whereas
    // letters, an empty key or a space on either side get the message about a number in quotes.
    check_errors(
        {
            {"{}", ""},
            {R"({"0": [0, [1, 1], [2, 2]], "4294967295": [1, [1, 1], [2, 2]]})", ""},
            {R"({"4294967296": [0, [1, 1], [2, 2]]})", "invalid value: integer `4294967296`, expected u32"},
            {R"({"-1": [0, [1, 1], [2, 2]]})", "invalid value: integer `-1`, expected u32"},
            {R"({"x": [0, [1, 1], [2, 2]]})", "invalid value: expected key to be a number in quotes"},
            {R"({"": [0, [1, 1], [2, 2]]})", "invalid value: expected key to be a number in quotes"},
            {R"({" 1": [0, [1, 1], [2, 2]]})", "invalid value: expected key to be a number in quotes"},
            {R"({"1 ": [0, [1, 1], [2, 2]]})", "invalid value: expected key to be a number in quotes"},
            {"[]", "invalid type: sequence, expected a map"},
        },
        read_connectivity_entities);
    // Leading zeros and fractions are refused (their wording follows the number rules).
    for (const char* key : {"01", "1.0"}) {
        // The check prints no input of its own, so the trace tells which key was accepted by
        // mistake.
        SCOPED_TRACE(key);
        EXPECT_FALSE(read_connectivity_entities(parse(std::string(R"({")") + key + R"(": [0, [1, 1], [2, 2]]})")));
    }
}

}  // namespace
}  // namespace velmora
