/*
 * Feeds small JSON values to the document readers and compares either the value read or the exact
 * text of the error. The scalar readers come first, then the compound ones built on member rules:
 * id-keyed maps, records, enums, tagged values and entity tables. Accepted input is checked
 * through the returned result, refused input through its message, so a change of wording breaks
 * these tests as surely as a change of behaviour. Several tables also pin which of two faults is
 * reported when a value has both, which depends on the order in which a reader looks at its input.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/document/read_rules.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;

// Folds both outcomes into one string so a table can expect acceptance and refusal in the same
// column. The error is fetched only when the result holds none of the wanted value; the marker for
// success matches no message expected in these tests.
template <class T>
std::string error_of(const ReadResult<T>& r) {
    return r ? std::string("<no error>") : r.error();
}

// Fixes how a value is named inside "invalid type" and "invalid value" messages. Scalars show
// their content, while sequences and maps give only their kind.
TEST(FoundValue, DescribesEveryKind) {
    struct Case {
        json value;
        std::string text;
    };
    // Non-negative integers parsed from text are held as unsigned and json(5) as signed, yet both
    // must read the same. Whole floating point numbers keep ".0", so 1.0 cannot be mistaken for
    // the integer 1. Plain notation holds up to 1e15 and down to 0.00001; 1e16 and 0.000001 switch
    // to an exponent. In strings, quotes, backslashes and control characters are escaped, but é
    // stays as it is.
    const std::vector<Case> cases = {
        {json(nullptr), "null"},
        {json(true), "boolean `true`"},
        {json(false), "boolean `false`"},
        {"5"_json, "integer `5`"},
        {"-5"_json, "integer `-5`"},
        {json(5), "integer `5`"},  // a non-negative number built as a signed integer
        {"18446744073709551615"_json, "integer `18446744073709551615`"},
        {"1.5"_json, "floating point `1.5`"},
        {"1.0"_json, "floating point `1.0`"},
        {"-0.0"_json, "floating point `-0.0`"},
        {"1e2"_json, "floating point `100.0`"},
        {"1e15"_json, "floating point `1000000000000000.0`"},
        {"1e16"_json, "floating point `1e16`"},
        {"1.5e300"_json, "floating point `1.5e300`"},
        {"0.00001"_json, "floating point `0.00001`"},
        {"0.000001"_json, "floating point `1e-6`"},
        {"1.5e-7"_json, "floating point `1.5e-7`"},
        {"123.456"_json, "floating point `123.456`"},
        {json("x"), "string \"x\""},
        {json("say \"hi\"\\\n\t\x01"), "string \"say \\\"hi\\\"\\\\\\n\\t\\u{1}\""},
        {json("é"), "string \"é\""},
        {"[]"_json, "sequence"},
        {"{}"_json, "map"},
    };
    for (const auto& c : cases) {
        // The dump names the failing row, since all rows share this one expectation.
        EXPECT_EQ(describe_value(c.value), c.text) << c.value.dump();
    }
}

// The number of allowed names picks the wording: a single name stands alone, two are joined by
// "or", and three follow "one of" with commas.
TEST(UnknownVariant, ListsTheNamesByCount) {
    constexpr std::string_view one[] = {"A"};
    constexpr std::string_view two[] = {"A", "B"};
    constexpr std::string_view three[] = {"A", "B", "C"};
    EXPECT_EQ(unknown_variant_error("x", one), "unknown variant `x`, expected `A`");
    EXPECT_EQ(unknown_variant_error("x", two), "unknown variant `x`, expected `A` or `B`");
    EXPECT_EQ(unknown_variant_error("x", three), "unknown variant `x`, expected one of `A`, `B`, `C`");
}

// Runs each value through seven readers. An integer outside the target range is an "invalid
// value", whereas a value of the wrong kind is an "invalid type"; 2.0 counts as the wrong kind for
// integer readers even though it is whole, while the f64 reader takes integers too.
TEST(Scalars, AcceptTheirKindsAndRefuseTheRest) {
    struct Case {
        json value;
        // Expected outcome per reader. Rows fill these by position, so a column added or moved
        // here must be added or moved in each row.
        std::string u8, u16, u32, u64, f64, text, boolean;
    };
    const std::string ok = "<no error>";
    // The integers step past one width at a time: 256 is too large for u8 only, 70000 for u8 and
    // u16 (limit 65535), and 4294967296 for u32 as well, leaving u64 to accept it. Minus one fails
    // all four unsigned readers but is a valid f64.
    const std::vector<Case> cases = {
        {"5"_json, ok, ok, ok, ok, ok, "invalid type: integer `5`, expected a string",
         "invalid type: integer `5`, expected a boolean"},
        {"-1"_json, "invalid value: integer `-1`, expected u8", "invalid value: integer `-1`, expected u16",
         "invalid value: integer `-1`, expected u32", "invalid value: integer `-1`, expected u64", ok,
         "invalid type: integer `-1`, expected a string", "invalid type: integer `-1`, expected a boolean"},
        {"256"_json, "invalid value: integer `256`, expected u8", ok, ok, ok, ok,
         "invalid type: integer `256`, expected a string", "invalid type: integer `256`, expected a boolean"},
        {"70000"_json, "invalid value: integer `70000`, expected u8", "invalid value: integer `70000`, expected u16", ok,
         ok, ok, "invalid type: integer `70000`, expected a string", "invalid type: integer `70000`, expected a boolean"},
        {"4294967296"_json, "invalid value: integer `4294967296`, expected u8",
         "invalid value: integer `4294967296`, expected u16", "invalid value: integer `4294967296`, expected u32", ok,
         ok, "invalid type: integer `4294967296`, expected a string",
         "invalid type: integer `4294967296`, expected a boolean"},
        {"1.5"_json, "invalid type: floating point `1.5`, expected u8", "invalid type: floating point `1.5`, expected u16",
         "invalid type: floating point `1.5`, expected u32", "invalid type: floating point `1.5`, expected u64", ok,
         "invalid type: floating point `1.5`, expected a string",
         "invalid type: floating point `1.5`, expected a boolean"},
        {"2.0"_json, "invalid type: floating point `2.0`, expected u8", "invalid type: floating point `2.0`, expected u16",
         "invalid type: floating point `2.0`, expected u32", "invalid type: floating point `2.0`, expected u64", ok,
         "invalid type: floating point `2.0`, expected a string",
         "invalid type: floating point `2.0`, expected a boolean"},
        {json("12"), "invalid type: string \"12\", expected u8", "invalid type: string \"12\", expected u16",
         "invalid type: string \"12\", expected u32", "invalid type: string \"12\", expected u64",
         "invalid type: string \"12\", expected f64", ok, "invalid type: string \"12\", expected a boolean"},
        {json(nullptr), "invalid type: null, expected u8", "invalid type: null, expected u16",
         "invalid type: null, expected u32", "invalid type: null, expected u64", "invalid type: null, expected f64",
         "invalid type: null, expected a string", "invalid type: null, expected a boolean"},
        {json(true), "invalid type: boolean `true`, expected u8", "invalid type: boolean `true`, expected u16",
         "invalid type: boolean `true`, expected u32", "invalid type: boolean `true`, expected u64",
         "invalid type: boolean `true`, expected f64", "invalid type: boolean `true`, expected a string", ok},
        {"[1]"_json, "invalid type: sequence, expected u8", "invalid type: sequence, expected u16",
         "invalid type: sequence, expected u32", "invalid type: sequence, expected u64",
         "invalid type: sequence, expected f64", "invalid type: sequence, expected a string",
         "invalid type: sequence, expected a boolean"},
        {"{}"_json, "invalid type: map, expected u8", "invalid type: map, expected u16", "invalid type: map, expected u32",
         "invalid type: map, expected u64", "invalid type: map, expected f64", "invalid type: map, expected a string",
         "invalid type: map, expected a boolean"},
    };
    for (const auto& c : cases) {
        // Adds the value to any failure below, as seven expectations share one row.
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(error_of(read_u8(c.value)), c.u8);
        EXPECT_EQ(error_of(read_u16(c.value)), c.u16);
        EXPECT_EQ(error_of(read_u32(c.value)), c.u32);
        EXPECT_EQ(error_of(read_u64(c.value)), c.u64);
        EXPECT_EQ(error_of(read_f64(c.value)), c.f64);
        EXPECT_EQ(error_of(read_string(c.value)), c.text);
        EXPECT_EQ(error_of(read_bool(c.value)), c.boolean);
    }
    // The table proves only that a value was accepted; these lines check what came out. The
    // largest 64-bit number must survive unrounded, which would fail if it passed through a
    // double.
    EXPECT_EQ(*read_u64("18446744073709551615"_json), std::numeric_limits<std::uint64_t>::max());
    // Both integer kinds are converted: 12 is held as unsigned, -3 as signed.
    EXPECT_EQ(*read_f64("12"_json), 12.0);
    EXPECT_EQ(*read_f64("-3"_json), -3.0);
}

// JSON text has no spelling for infinity or NaN, so the values are built in memory. They are of
// the right kind, hence "invalid value" and not "invalid type".
TEST(Scalars, NonFiniteNumbersNeverGetIn) {
    EXPECT_EQ(error_of(read_f64(json(std::numeric_limits<double>::infinity()))),
              "invalid value: floating point `inf`, expected f64");
    EXPECT_EQ(error_of(read_f64(json(std::numeric_limits<double>::quiet_NaN()))),
              "invalid value: floating point `NaN`, expected f64");
}

// Narrowing to 32 bits may lose precision but must not turn a finite number into infinity.
TEST(Scalars, F32RoundsToNearestAndRefusesOverflow) {
    EXPECT_EQ(*read_f32("0.1"_json), 0.1f);
    // 16777217 is 2^24 + 1, halfway between the neighbouring floats 16777216 and 16777218; the tie
    // goes to the even one, 16777216.
    EXPECT_EQ(*read_f32("16777217"_json), 16777216.0f);
    EXPECT_EQ(*read_f32("3.4028235e38"_json), std::numeric_limits<float>::max());
    // Just below the midpoint between the largest float and 2^128 still rounds down.
    EXPECT_EQ(*read_f32(json(0x1.fffffefffffffp127)), std::numeric_limits<float>::max());
    // The message shows the number as it was given, before any narrowing, with its sign.
    EXPECT_EQ(error_of(read_f32("1e39"_json)), "invalid value: floating point `1e39`, expected f32");
    EXPECT_EQ(error_of(read_f32("-1e39"_json)), "invalid value: floating point `-1e39`, expected f32");
    // Exactly the midpoint between the largest float and 2^128. Rounding to even would go up to
    // 2^128, which a float cannot hold, so the value is refused; the accepted value above lies one
    // double below it.
    EXPECT_EQ(error_of(read_f32(json(0x1.ffffffp127))), "invalid value: floating point `3.4028235677973366e38`, expected f32");
    EXPECT_EQ(error_of(read_f32(json("1"))), "invalid type: string \"1\", expected f32");
}

// Object keys are text, so an id has to be parsed out of its quotes. The rows separate three
// outcomes: text that is no number, a malformed number, and a proper number of the wrong kind or
// range.
TEST(IdKey, ReadsDecimalTextsAndRefusesTheRest) {
    const std::string not_a_key = "invalid value: expected key to be a number in quotes";
    struct Case {
        std::string key;
        // Empty for a refused key; only then is `error` compared.
        std::optional<std::uint32_t> id;
        std::string error;
    };
    // Trailing text matters only once the leading number is itself a usable id: "7a" is not a key,
    // but "1.5a" is already refused for being floating point. "0x1" likewise reads 0 and then
    // stumbles over the x. A leading zero as in "07", a lone minus and an unfinished fraction are
    // malformed numbers. "-0" counts as floating point, so it gets a type error and not id 0.
    const std::vector<Case> cases = {
        {"0", 0u, ""},
        {"7", 7u, ""},
        {"4294967295", 4294967295u, ""},
        {"", std::nullopt, not_a_key},
        {"a1", std::nullopt, not_a_key},
        {" 1", std::nullopt, not_a_key},
        {"+1", std::nullopt, not_a_key},
        {"7a", std::nullopt, not_a_key},
        {"12 ", std::nullopt, not_a_key},
        {"0x1", std::nullopt, not_a_key},
        {"-1", std::nullopt, "invalid value: integer `-1`, expected u32"},
        {"4294967296", std::nullopt, "invalid value: integer `4294967296`, expected u32"},
        {"1.5", std::nullopt, "invalid type: floating point `1.5`, expected u32"},
        {"1e3", std::nullopt, "invalid type: floating point `1000.0`, expected u32"},
        {"-0", std::nullopt, "invalid type: floating point `-0.0`, expected u32"},
        {"1.5a", std::nullopt, "invalid type: floating point `1.5`, expected u32"},
        {"07", std::nullopt, "invalid number"},
        {"-", std::nullopt, "invalid number"},
        {"1.", std::nullopt, "invalid number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto r = read_id_key(c.key);
        if (c.id) {
            // ASSERT leaves the test at once, which keeps the next line from dereferencing a
            // result that holds an error.
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(*r, *c.id);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.error);
        }
    }
    EXPECT_EQ(*read_u64_key("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    // One more than the u64 maximum no longer fits an integer kind and is taken as floating point,
    // so the message is about the type. For u32, 4294967296 still fits a wider integer and gives a
    // range error.
    EXPECT_EQ(read_u64_key("18446744073709551616").error(),
              "invalid type: floating point `1.8446744073709552e19`, expected u64");
}

// The map type is a template argument and the reader for the values is passed in, so the key rules
// are shared by all value types.
TEST(IdMap, LaterEqualKeyReplacesAndValuesAreRead) {
    auto r = read_id_map<std::map<std::uint32_t, std::string>>(R"({"2": "b", "10": "a"})"_json, read_string);
    ASSERT_TRUE(r);
    // JSON objects keep names in text order, where "10" comes before "2"; the resulting map is
    // ordered by number, and each value must still sit under its own key.
    EXPECT_EQ(*r, (std::map<std::uint32_t, std::string>{{2, "b"}, {10, "a"}}));
    EXPECT_EQ(error_of(read_id_map<std::map<std::uint32_t, std::string>>("[]"_json, read_string)),
              "invalid type: sequence, expected a map");
    // Keys and values are read entry by entry in name order: "1" (bad value) before "x" (bad key).
    EXPECT_EQ(error_of(read_id_map<std::map<std::uint32_t, std::string>>(R"({"x": "a", "1": 2})"_json, read_string)),
              "invalid type: integer `2`, expected a string");
}

// A small record with each member kind.
struct Sample {
    std::string name;
    // Has no initial value to fall back on: leaving the member out and giving null both end up
    // empty.
    std::optional<double> maybe;
    // Not zero, so a kept initial value can be told from one reset to zero.
    std::uint32_t count = 7;
    // Tells three inputs apart: a missing member keeps 3, null empties it, and a number replaces
    // it.
    std::optional<std::uint16_t> extra = 3;
    bool flag = false;
};

// Declares the rules for Sample once, for both the object and the array form. The order of the
// rules is the order of the array elements, so moving a line changes which position feeds which
// member.
ReadResult<Sample> read_sample(const json& v) {
    using namespace fields;
    // The fresh Sample supplies the initial values that defaulted members keep. The quoted shape
    // name is what error messages show after "expected".
    return read_record(v, RecordShape{"struct Sample"}, Sample{},  //
                       required("name", &Sample::name),            //
                       optional("maybe", &Sample::maybe),          //
                       defaulted("count", &Sample::count),         //
                       optional_defaulted("extra", &Sample::extra),
                       required("flag", &Sample::flag).with_alias("is_flag"));
}

// Reads the same record from objects and arrays. Unknown members are skipped, a member given under
// both its name and its alias is a duplicate reported under the main name, and null is an error
// for a defaulted member that is not optional.
TEST(Record, MemberKindsInBothForms) {
    struct Case {
        json value;
        std::string error;  // empty: read
        // These three are compared only when the row is accepted, so refused rows leave them out.
        std::optional<double> maybe{};
        std::uint32_t count = 7;
        std::optional<std::uint16_t> extra = 3;
    };
    // In the array form the reported length is the position where reading had to stop. ["a"] ends
    // before `maybe`, which may be null but not absent there, giving length 1. ["a", null] can go
    // on past `count` and `extra`, both defaulted, and stops at the required `flag`, giving length
    // 4. An element of the wrong type is reported before any length problem, as [1, null] shows.
    const std::vector<Case> cases = {
        {R"({"name": "a", "flag": true})"_json, "", std::nullopt, 7, 3},
        {R"({"name": "a", "flag": true, "maybe": null, "extra": null})"_json, "", std::nullopt, 7, std::nullopt},
        {R"({"name": "a", "is_flag": true, "maybe": 2, "count": 9, "extra": 4, "other": [1, {}]})"_json, "", 2.0, 9,
         4},
        {R"({"name": "a", "flag": true, "count": null})"_json, "invalid type: null, expected u32"},
        {R"({"flag": true})"_json, "missing field `name`"},
        {R"({})"_json, "missing field `name`"},
        {R"({"name": "a"})"_json, "missing field `flag`"},
        {R"({"flag": true, "is_flag": false, "name": "a"})"_json, "duplicate field `flag`"},
        // The first faulty member in name order decides, and faults come before missing members.
        {R"({"name": 1, "count": "x", "maybe": "y"})"_json, "invalid type: string \"x\", expected u32"},
        {R"({"name": 1, "maybe": "y"})"_json, "invalid type: string \"y\", expected f64"},
        {R"({"name": 1, "zzz": "ignored"})"_json, "invalid type: integer `1`, expected a string"},
        {R"({"maybe": "y"})"_json, "invalid type: string \"y\", expected f64"},
        {R"(["a", null, 1, null, false])"_json, "", std::nullopt, 1, std::nullopt},
        {R"(["a", 2.5, 1, 5, false])"_json, "", 2.5, 1, 5},
        {R"([])"_json, "invalid length 0, expected struct Sample with 5 elements"},
        {R"(["a"])"_json, "invalid length 1, expected struct Sample with 5 elements"},  // optional, not defaulted
        {R"(["a", null])"_json, "invalid length 4, expected struct Sample with 5 elements"},
        {R"(["a", null, 1, 2, true, 0])"_json, "invalid length 6, expected fewer elements in array"},
        {R"([1, null])"_json, "invalid type: integer `1`, expected a string"},
        {json(3), "invalid type: integer `3`, expected struct Sample"},
        {json("s"), "invalid type: string \"s\", expected struct Sample"},
        {json(nullptr), "invalid type: null, expected struct Sample"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = read_sample(c.value);
        // A refused row has no record to inspect, so the member checks are skipped.
        if (!c.error.empty()) {
            EXPECT_EQ(error_of(r), c.error);
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        // Holds for all accepted rows, which use the same name.
        EXPECT_EQ(r->name, "a");
        EXPECT_EQ(r->maybe, c.maybe);
        EXPECT_EQ(r->count, c.count);
        EXPECT_EQ(r->extra, c.extra);
    }
}

// Smallest possible record, shared by the singular-wording, tagged-body and entity-table tests.
struct Single {
    std::uint32_t only = 0;
};

// The wording must follow the count: "1 element" here, against "5 elements" for Sample.
TEST(Record, OneMemberIsSingular) {
    auto r = read_record("[]"_json, RecordShape{"struct Single"}, Single{}, fields::required("only", &Single::only));
    EXPECT_EQ(error_of(r), "invalid length 0, expected struct Single with 1 element");
}

// Enumerators start at zero without gaps and must stay in the order of the name list below,
// because a name is turned into its enumerator by position.
enum class Colour { Red, Green, Blue };
// Also the order in which error messages list the alternatives.
constexpr std::string_view colour_names[] = {"Red", "Green", "Blue"};

// A variant without data may be written as its name or as an object whose only key is the name and
// whose value is null.
TEST(UnitEnum, StringOrSingleKeyMap) {
    struct Case {
        json value;
        std::optional<Colour> colour;
        std::string error;
    };
    // Names are matched with their case, so "green" is unknown. The key is checked before its
    // value: {"Nope": 1} complains about the name, {"Blue": 1} about the value. An empty object
    // and one with two keys get the same error, before any name is looked up.
    const std::vector<Case> cases = {
        {json("Green"), Colour::Green, ""},
        {R"({"Blue": null})"_json, Colour::Blue, ""},
        {json("green"), std::nullopt, "unknown variant `green`, expected one of `Red`, `Green`, `Blue`"},
        {R"({"Blue": 1})"_json, std::nullopt, "invalid type: integer `1`, expected unit"},
        {R"({"Nope": 1})"_json, std::nullopt, "unknown variant `Nope`, expected one of `Red`, `Green`, `Blue`"},
        {R"({})"_json, std::nullopt, "invalid value: map, expected map with a single key"},
        {R"({"Red": null, "Blue": null})"_json, std::nullopt, "invalid value: map, expected map with a single key"},
        {json(1), std::nullopt, "invalid type: integer `1`, expected string or map"},
        {json(nullptr), std::nullopt, "invalid type: null, expected string or map"},
        {R"(["Red"])"_json, std::nullopt, "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // The enum type cannot be deduced from the arguments, so it is named; the list alone
        // decides which strings are valid.
        auto r = read_unit_enum<Colour>(c.value, colour_names);
        if (c.colour) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(*r, *c.colour);
        } else {
            EXPECT_EQ(error_of(r), c.error);
        }
    }
}

// Splitting finds the variant and hands back the remaining content as a body, without looking at
// that content. An object carries the tag under a key, an array as its first element.
TEST(Tagged, SplitsTheTagFromTheBody) {
    // Without further arguments the tag key is `type` and only names are accepted.
    const TagRule rule{"internally tagged enum Colour", colour_names};
    // Uses another key and also accepts the variant as a number.
    const TagRule indexed{"internally tagged enum Colour", colour_names, "kind", true};
    struct Case {
        json value;
        // Points at one of the two rules above, which outlive the table.
        const TagRule* rule;
        std::string error;  // empty: splits
        std::size_t variant = 0;
    };
    // With indices allowed, 3 is of the right kind but past the last of three names, so the error
    // gives the range. Minus one and 1.0 are not taken as indices at all and get the type error
    // instead.
    const std::vector<Case> cases = {
        {R"({"a": 1, "type": "Blue", "z": 2})"_json, &rule, "", 2},
        {R"(["Green", 1, 2])"_json, &rule, "", 1},
        {R"({"a": 1})"_json, &rule, "missing field `type`"},
        {R"([])"_json, &rule, "missing field `type`"},
        {R"({"type": 1})"_json, &rule, "invalid type: integer `1`, expected variant identifier"},
        {R"([null])"_json, &rule, "invalid type: null, expected variant identifier"},
        {R"({"type": "red"})"_json, &rule, "unknown variant `red`, expected one of `Red`, `Green`, `Blue`"},
        {json("Red"), &rule, "invalid type: string \"Red\", expected internally tagged enum Colour"},
        {json(nullptr), &rule, "invalid type: null, expected internally tagged enum Colour"},
        {R"({"kind": 1})"_json, &indexed, "", 1},
        {R"({"kind": 3})"_json, &indexed, "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {R"({"kind": -1})"_json, &indexed, "invalid type: integer `-1`, expected variant identifier"},
        {R"({"kind": 1.0})"_json, &indexed, "invalid type: floating point `1.0`, expected variant identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = split_tagged(c.value, *c.rule);
        if (!c.error.empty()) {
            EXPECT_EQ(error_of(r), c.error);
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->variant, c.variant);
        if (r->body.is_object()) {
            // The tag must not remain in the body, where a record reader would meet it as an extra
            // member.
            EXPECT_EQ(r->body.find(c.rule->tag), nullptr);
            // The other members have to survive: `a` is in the body exactly when it was in the
            // input.
            EXPECT_EQ(r->body.find("a") != nullptr, c.value.contains("a"));
        } else {
            // The accepted array is ["Green", 1, 2]: without its tag two elements remain, and
            // numbering starts again at the 1.
            EXPECT_EQ(r->body.size(), 2u);
            EXPECT_EQ(r->body.element(0), json(1));
        }
    }
}

// Lengths in a split body do not count the tag: ["Red", 1, 2] has length 2. Too many elements get
// a different wording here than in a plain record, while too few still name the record.
TEST(Tagged, BufferedBodyReportsOverlongAsSequence) {
    const TagRule rule{"internally tagged enum Colour", colour_names};
    const json long_body = R"(["Red", 1, 2])"_json;
    auto tagged = split_tagged(long_body, rule);
    ASSERT_TRUE(tagged);
    Single out;
    // Fills an existing object and returns just a status, unlike read_record, which returns the
    // record itself.
    auto status = read_members(out, tagged->body, RecordShape{"struct variant Colour::Red", true},
                               fields::required("only", &Single::only));
    EXPECT_EQ(status.error(), "invalid length 2, expected 1 element in sequence");
    const json no_body = R"(["Red"])"_json;
    auto empty = split_tagged(no_body, rule);
    status = read_members(out, empty->body, RecordShape{"struct variant Colour::Red", true},
                          fields::required("only", &Single::only));
    EXPECT_EQ(status.error(), "invalid length 0, expected struct variant Colour::Red with 1 element");
}

// A table consists of the next free id and the entities by id. With both missing, `next_id` is
// reported, and the array form expects it first too.
TEST(EntityTable, BothMembersRequiredNextIdFirst) {
    // Reads a single entity; the table reader calls it for the values under `entities`.
    auto reader = [](const json& v) -> ReadResult<Single> {
        return read_record(v, RecordShape{"struct Single"}, Single{}, fields::required("only", &Single::only));
    };
    EXPECT_EQ(error_of(read_entity_table<Single>("{}"_json, reader)), "missing field `next_id`");
    EXPECT_EQ(error_of(read_entity_table<Single>(R"({"next_id": 1})"_json, reader)), "missing field `entities`");
    // The lone element serves as `next_id`, so the count stops at 1. The name in the message is
    // fixed and does not depend on the entity type.
    EXPECT_EQ(error_of(read_entity_table<Single>(R"([1])"_json, reader)),
              "invalid length 1, expected struct EntityManager with 2 elements");
    EXPECT_EQ(error_of(read_entity_table<Single>("3"_json, reader)),
              "invalid type: integer `3`, expected struct EntityManager");
    auto table = read_entity_table<Single>(R"({"next_id": 4, "entities": {"3": {"only": 9}}})"_json, reader);
    ASSERT_TRUE(table) << table.error();
    // Taken from the document as given.
    EXPECT_EQ(table->next_id, 4u);
    // Lookup uses the numeric id parsed from the key "3". A missing id gives a null pointer, hence
    // the assertion before the next line follows it.
    ASSERT_NE(table->find(3), nullptr);
    EXPECT_EQ(table->find(3)->only, 9u);
}

}  // namespace
}  // namespace velmora
