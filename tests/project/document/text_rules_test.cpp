// The rules every text reader shares, through the readers of a few small records: forms,
// member kinds, numbers, keyed tables, unit and tagged variants, nesting, and the words and
// places of the refusals.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "project/document/project_text_reader.hpp"
#include "project/document/text_rules.hpp"

namespace velmora {
namespace {

// The refusal of a whole-text read, or an empty text when the read succeeds.
template <class Reader>
std::string refusal_of(std::string_view text, Reader reader) {
    // Keeps the message and drops the place, so the table below can state words alone; line and
    // column have their own test.
    auto value = read_whole_text(text, reader);
    return value ? std::string() : value.error().message;
}

struct Case {
    std::string text;
    std::function<std::string(std::string_view)> read;
    std::string refusal;  // empty: accepted
};

// The readers return different value types, which a single table could not hold. Wrapping each one
// in a function from text to refusal gives them a common type, and the reader is copied into the
// lambda so that the wrapper can outlive this call.
template <class Reader>
std::function<std::string(std::string_view)> with(Reader reader) {
    return [reader](std::string_view text) { return refusal_of(text, reader); };
}

const std::string level = R"({"id": 2, "name": "Upper", "altitude": 80})";

TEST(TextRules, EveryRuleAcceptsAndRefusesWithItsWords) {
    // Both members are required. The value of an unknown member is skipped but still has to be
    // correct JSON, which is why `tru` fails. A repeated member is refused even when both values
    // are equal. In [1, 2, 3] the record is complete after two elements, so the third is reported
    // as trailing characters and not as a wrong length.
    const auto point = with(point_from_text);
    // Only id is required: [4] is accepted with defaults in the other ten positions, while []
    // lacks even that. An optional member such as cruise_speed takes null as unset; a defaulted
    // one such as position or name may be absent, but must hold a proper value when it is there.
    const auto train = with(train_from_text);
    // Carries the number rules. 4294967296 is 2^32, still an integer but beyond u32, so its value
    // is refused; 18446744073709551616 is 2^64, too big for any 64-bit integer, so it is read as
    // floating point and its type is refused. The same goes for -0, which becomes -0.0, and for
    // 2.0, whole as it is. The altitude takes integers but no numbers in quotes.
    const auto lvl = with(level_from_text);
    // A unit variant is a bare name or an object with that name and null. The object must close
    // right after its single entry, so a second member is refused before its name matters.
    const auto mode = with(execution_mode_from_text);
    const auto limits = with(speed_limits_from_text);
    // The tag may stand after the other members of an object, but must come first in an array.
    // Array lengths leave it out: ["Glb"] counts as 0 and ["Glb", "BB67000", 1] as 2. A bare
    // "Default" is refused although it names a variant, because the tag has to sit inside a
    // record.
    const auto representation = with(vehicle_representation_from_text);
    // Exactly three numbers, and no object form, unlike the records above.
    const auto camera = with(read_camera_vector_text);
    // Derailed carries a string and so cannot be a bare name; Stopped carries nothing and accepts
    // no value other than null.
    const auto status = with(train_status_from_text);
    const auto metadata_id = with(project_metadata_from_text);
    const std::vector<Case> cases = {
        // Whitespace and the whole-text rule.
        {" \t\n{\"x\": 1, \"y\": 2}\r\n", point, ""},
        {R"({"x": 1, "y": 2} x)", point, "trailing characters"},
        {R"({"x": 1, "y": 2} // comment)", point, "trailing characters"},
        // Object form: order, unknown members, repeats, absent members.
        {R"({"y": 2, "x": 1})", point, ""},
        {R"({"x": 1, "y": 2, "z": {"a": [1, {"b": null}], "c": "\u00e9"}})", point, ""},
        {R"({"x": 1, "y": 2, "z": tru})", point, "expected ident"},
        {R"({"x": 1, "x": 1, "y": 2})", point, "duplicate field `x`"},
        {R"({"x": 1})", point, "missing field `y`"},
        {R"({"name": "n"})", lvl, "missing field `id`"},
        // Array form: positions, defaults at the end, too many elements.
        {"[1, 2]", point, ""},
        {"[1]", point, "invalid length 1, expected struct Point with 2 elements"},
        {"[1, 2, 3]", point, "trailing characters"},
        {"[1, 2, ]", point, "trailing comma"},
        {"[4]", train, ""},
        {"[]", train, "invalid length 0, expected struct Train with 11 elements"},
        {R"([2, "Upper"])", lvl, "invalid length 2, expected struct Level with 3 elements"},
        // Other kinds where a record stands.
        {"5", point, "invalid type: integer `5`, expected struct Point"},
        {"null", point, "invalid type: null, expected struct Point"},
        {R"("p")", point, "invalid type: string \"p\", expected struct Point"},
        {"true", point, "invalid type: boolean `true`, expected struct Point"},
        // Null: nothing for an optional member, refused for a defaulted one.
        {R"({"id": 1, "cruise_speed": null})", train, ""},
        {R"({"id": 1, "position": null})", train, "invalid type: null, expected struct NetworkPosition"},
        {R"({"id": 1, "name": null})", train, "invalid type: null, expected a string"},
        // Numbers.
        {R"({"id": 2.0, "name": "n", "altitude": 1})", lvl, "invalid type: floating point `2.0`, expected u32"},
        {R"({"id": -1, "name": "n", "altitude": 1})", lvl, "invalid value: integer `-1`, expected u32"},
        {R"({"id": 4294967296, "name": "n", "altitude": 1})", lvl,
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"id": -0, "name": "n", "altitude": 1})", lvl, "invalid type: floating point `-0.0`, expected u32"},
        {R"({"id": 18446744073709551616, "name": "n", "altitude": 1})", lvl,
         "invalid type: floating point `1.8446744073709552e19`, expected u32"},
        {R"({"id": 1, "name": "n", "altitude": "80"})", lvl, "invalid type: string \"80\", expected f64"},
        {R"({"id": 1, "name": "n", "altitude": 1e999})", lvl, "number out of range"},
        {R"({"id": 1, "name": "n", "altitude": 01})", lvl, "invalid number"},
        {R"({"id": 1, "name": 5, "altitude": 1})", lvl, "invalid type: integer `5`, expected a string"},
        {R"({"id": 1, "forward_direction": "yes"})", train, "invalid type: string \"yes\", expected a boolean"},
        {R"({"id": 1, "composition": {}})", train, "invalid type: map, expected a sequence"},
        // A fixed triple.
        {"[1, 2, 3]", camera, ""},
        {"[1, 2]", camera, "invalid length 2, expected an array of length 3"},
        {"[1, 2, 3, 4]", camera, "trailing characters"},
        {R"({"0": 1})", camera, "invalid type: map, expected an array of length 3"},
        // Keyed tables.
        {R"({"tracks": {"12": 30}})", limits, ""},
        {R"({"tracks": {"07": 30}})", limits, "invalid number"},
        {R"({"tracks": {"x": 30}})", limits, "invalid value: expected key to be a number in quotes"},
        {R"({"tracks": {"": 30}})", limits, "invalid value: expected key to be a number in quotes"},
        {R"({"tracks": {"\u0031": 30}})", limits, "invalid value: expected key to be a number in quotes"},
        {R"({"tracks": {"12a": 30}})", limits, "expected `\"`"},
        {R"({"tracks": {"12 ": 30}})", limits, "expected `\"`"},
        {R"({"tracks": {"-1": 30}})", limits, "invalid value: integer `-1`, expected u32"},
        {R"({"tracks": {"4294967296": 30}})", limits, "invalid value: integer `4294967296`, expected u32"},
        {R"({"tracks": {"1.5": 30}})", limits, "invalid type: floating point `1.5`, expected u32"},
        {R"({"tracks": {"12": null}})", limits, "invalid type: null, expected f64"},
        {R"({"tracks": []})", limits, "invalid type: sequence, expected a map"},
        {R"({"tracks": null})", limits, "invalid type: null, expected a map"},
        // Unit variants.
        {R"("Normal")", mode, ""},
        {R"({"Normal": null})", mode, ""},
        {R"( { "Mixed" : null } )", mode, ""},
        {R"("normal")", mode, "unknown variant `normal`, expected one of `Mixed`, `Normal`, `Simulation`"},
        {R"({"Normal": 1})", mode, "invalid type: integer `1`, expected unit"},
        {R"({"Normal": null, "x": 1})", mode, "expected value"},
        {"{}", mode, "expected value"},
        {R"({1: null})", mode, "invalid type: integer `1`, expected variant identifier"},
        {R"({"Normal": null)", mode, "EOF while parsing an object"},
        {"5", mode, "expected value"},
        {"null", mode, "expected value"},
        {"[\"Normal\"]", mode, "expected value"},
        {"", mode, "EOF while parsing a value"},
        // A variant carrying a value.
        {R"({"Derailed": "bump"})", status, ""},
        {R"("Derailed")", status, "invalid type: unit variant, expected newtype variant"},
        {R"({"Derailed": 5})", status, "invalid type: integer `5`, expected a string"},
        {R"({"Stopped": "x"})", status, "invalid type: string \"x\", expected unit"},
        // Internally tagged records.
        {R"({"type": "Glb", "model": "BB67000"})", representation, ""},
        {R"({"model": "BB67000", "type": "Glb"})", representation, ""},
        {R"(["Glb", "BB67000"])", representation, ""},
        {R"({"type": "Glb", "model": "m", "extra": [1, 2]})", representation, ""},
        {R"({"color": "#fff"})", representation, "missing field `type`"},
        {"[]", representation, "missing field `type`"},
        {R"({"type": "Glb", "type": "Glb", "model": "m"})", representation, "duplicate field `type`"},
        {R"({"type": "Glb", "model": "a", "model": "b"})", representation, "duplicate field `model`"},
        {R"({"type": "Glb"})", representation, "missing field `model`"},
        {R"({"type": 5, "model": "m"})", representation, "invalid type: integer `5`, expected variant identifier"},
        {R"({"type": "glb"})", representation, "unknown variant `glb`, expected `Default` or `Glb`"},
        {R"(["Glb", "BB67000", 1])", representation, "invalid length 2, expected 1 element in sequence"},
        {R"(["Glb"])", representation,
         "invalid length 0, expected struct variant VehicleRepresentation::Glb with 1 element"},
        {R"("Default")", representation,
         "invalid type: string \"Default\", expected internally tagged enum VehicleRepresentation"},
        {R"({"type": "Glb", "model": "m", "x": [})", representation, "expected value"},
        // Syntax of the text itself.
        {R"({"x": 1)", point, "EOF while parsing an object"},
        {"[1", point, "EOF while parsing a list"},
        {R"({"x" 1})", point, "expected `:`"},
        {R"({"x": 1 "y": 2})", point, "expected `,` or `}`"},
        {R"({"x": 1, "y": 2,})", point, "trailing comma"},
        {R"({x: 1})", point, "key must be a string"},
        {R"({"x": 1, "y": 2, "z": "\q"})", point, "invalid escape"},
        {R"({"id": "a)", metadata_id, "EOF while parsing a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An accepted text gives an empty refusal, so this one comparison covers both outcomes.
        EXPECT_EQ(c.read(c.text), c.refusal);
    }
}

TEST(TextRules, NestingReads127LevelsAndRefusesThe128th) {
    // A point (one level) with an unknown member nested `levels - 1` deep.
    auto nested = [](int levels) {
        std::string inner;
        // The point's own brace is the first level, so nested(127) writes 126 brackets and
        // nested(128) writes 127. Nesting counts even inside a member that is skipped.
        for (int i = 1; i < levels; ++i) inner += "[";
        for (int i = 1; i < levels; ++i) inner += "]";
        return R"({"x": 1, "y": 2, "skip": )" + inner + "}";
    };
    EXPECT_EQ(refusal_of(nested(127), point_from_text), "");
    EXPECT_EQ(refusal_of(nested(128), point_from_text), "recursion limit exceeded");
}

TEST(TextRules, RefusalsNameTheLineAndColumnWhereTheyWereFound) {
    auto value = read_whole_text("{\n  \"x\": 1,\n  \"x\": 2}", point_from_text);
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().to_string(), "duplicate field `x` at line 3 column 5");
    auto cut = read_whole_text("{\"x\": 1,\n\"y\"", point_from_text);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().to_string(), "EOF while parsing an object at line 2 column 3");
}

TEST(TextRules, KeyedTablesKeepTheLaterEntryAndNumbersTakeTheMemberWidth) {
    // A table keeps the last of two equal keys, here 20 for track 5, whereas a repeated member of
    // a record is refused. A table that is absent, such as diverging, stays empty.
    auto limits = read_whole_text(R"({"tracks": {"5": 10, "5": 20}, "blocks": {"3": 7}})", speed_limits_from_text);
    ASSERT_TRUE(limits) << limits.error().to_string();
    EXPECT_EQ(limits->tracks, (std::map<TrackID, double>{{5, 20.0}}));
    EXPECT_EQ(limits->blocks, (std::map<BlockID, double>{{3, 7.0}}));
    EXPECT_TRUE(limits->diverging.empty());
    for (const char* empty : {"{}", "[]", R"({"blocks": {}})"}) {
        auto none = read_whole_text(empty, speed_limits_from_text);
        ASSERT_TRUE(none);
        EXPECT_EQ(*none, SpeedLimits{});
    }
    // The altitude is written as the integer 80 and arrives as 80.0.
    auto whole = read_whole_text(level, level_from_text);
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, (Level{2, "Upper", 80.0}));
}

TEST(TextRules, OptionalStringIsNullOrAString) {
    // Null is a successful read holding no string, which the outer check tells apart from a
    // refusal.
    auto none = read_whole_text("null", read_optional_string);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, std::nullopt);
    // In the raw literal, \n is two characters that the reader turns into one line break; the
    // spaces around the quotes are ignored.
    auto text = read_whole_text(R"( "a\nb" )", read_optional_string);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::optional<std::string>("a\nb"));
    EXPECT_EQ(refusal_of("5", read_optional_string), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(refusal_of("{}", read_optional_string), "invalid type: map, expected a string");
}

}  // namespace
}  // namespace velmora
