/*
 * Pins the accepted forms and the exact refusal texts of the readers that turn a parsed JSON tree
 * into points, baseboards and baseboard templates. A record may come as an object read by name or
 * as an array read by position, and a refusal carries one message string. Reading nests: a
 * baseboard reads its outline by the point rules and its template by the tagged variant rules, and
 * an inner refusal surfaces as the error of the whole. Null is a success without a value for a
 * baseboard or a template, which is why those results hold an optional.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/document/baseboard_reader.hpp"
#include "project/document/baseboard_values.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;

TEST(PointReader, FormsAndRefusals) {
    EXPECT_EQ(*point_from_value(R"([10, 20])"_json), (Point{10, 20}));
    EXPECT_EQ(*point_from_value(R"({"x": 10, "y": 20, "z": 5})"_json), (Point{10, 20}));
    // The integer 18446744073709551615 is 2^64 - 1, which a double cannot hold; both sides round
    // to 2^64, so the comparison still holds.
    EXPECT_EQ(*point_from_value(R"({"x": -1.25, "y": 18446744073709551615})"_json), (Point{-1.25, 18446744073709551615.0}));
    struct Case {
        json value;
        std::string error;
    };
    // A short array is refused with the number of elements it has, a long one with its full
    // length, so `[1, 2, 3]` gives 3. In an object x is asked for before y, so `{}` names only
    // `x`. Numbers in quotes are not converted.
    const std::vector<Case> cases = {
        {R"([10])"_json, "invalid length 1, expected struct Point with 2 elements"},
        {R"([])"_json, "invalid length 0, expected struct Point with 2 elements"},
        {R"([1, 2, 3])"_json, "invalid length 3, expected fewer elements in array"},
        {R"({"y": 2})"_json, "missing field `x`"},
        {R"({})"_json, "missing field `x`"},
        {R"({"x": 1})"_json, "missing field `y`"},
        {R"({"x": "1", "y": 2})"_json, "invalid type: string \"1\", expected f64"},
        {R"({"x": null, "y": 2})"_json, "invalid type: null, expected f64"},
        {R"([1, true])"_json, "invalid type: boolean `true`, expected f64"},
        {json("1,2"), "invalid type: string \"1,2\", expected struct Point"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = point_from_value(c.value);
        // A fatal assertion keeps error() from being read on a result that holds a value; it also
        // ends the test, so later cases do not run.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(BaseboardReader, ReadsTheMembersAndTheirDefaults) {
    // Null reads as success with no baseboard: the result is true and the optional inside it is
    // empty.
    auto none = baseboard_from_value(json(nullptr));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    auto empty = baseboard_from_value(R"({"outline": []})"_json);
    ASSERT_TRUE(empty && *empty) << empty.error();
    EXPECT_EQ(**empty, Baseboard{});

    // Both point forms may be mixed in one outline, a null edge margin becomes an empty optional
    // at its index, and the unknown `extra` is ignored.
    auto full = baseboard_from_value(R"({"outline": [[0, 0], {"x": 100, "y": 0}, [100, 50]],
        "template": {"type": "Rectangle", "origin": [0, 0], "width": 100, "depth": 50},
        "margin": 5, "edge_margins": [null, 5, 2.5], "extra": 1})"_json);
    ASSERT_TRUE(full && *full) << full.error();
    const Baseboard& b = **full;
    EXPECT_EQ(b.outline, (std::vector<Point>{{0, 0}, {100, 0}, {100, 50}}));
    EXPECT_EQ(b.template_, BaseboardTemplate(RectangleTemplate{{0, 0}, 100, 50}));
    // Comparing an optional with a plain number is false when the optional is empty, so this also
    // proves the margin was set.
    EXPECT_EQ(b.margin, 5.0);
    EXPECT_EQ(b.edge_margins, (std::vector<std::optional<double>>{std::nullopt, 5.0, 2.5}));

    auto nulls = baseboard_from_value(R"({"outline": [], "template": null, "margin": null})"_json);
    ASSERT_TRUE(nulls && *nulls);
    EXPECT_FALSE((*nulls)->template_);
    EXPECT_FALSE((*nulls)->margin);

    // From the outside in, the brackets are the baseboard, its outline and one point; the three
    // members after the outline take their defaults.
    auto array = baseboard_from_value(R"([[[1, 2]]])"_json);
    ASSERT_TRUE(array && *array) << array.error();
    EXPECT_EQ((*array)->outline, (std::vector<Point>{{1, 2}}));
}

TEST(BaseboardReader, Refusals) {
    struct Case {
        json value;
        std::string error;
    };
    // `edge_margins` may be left out but not be null, though its elements may be. The array form
    // has four places, and only a missing outline makes it too short.
    const std::vector<Case> cases = {
        {R"({})"_json, "missing field `outline`"},
        {R"({"margin": 1})"_json, "missing field `outline`"},
        {R"([])"_json, "invalid length 0, expected struct Baseboard with 4 elements"},
        {R"([[], null, null, [], 1])"_json, "invalid length 5, expected fewer elements in array"},
        {json(true), "invalid type: boolean `true`, expected struct Baseboard"},
        {R"({"outline": {}})"_json, "invalid type: map, expected a sequence"},
        {R"({"outline": [[1]]})"_json, "invalid length 1, expected struct Point with 2 elements"},
        {R"({"outline": [], "margin": "5"})"_json, "invalid type: string \"5\", expected f64"},
        {R"({"outline": [], "edge_margins": null})"_json, "invalid type: null, expected a sequence"},
        {R"({"outline": [], "edge_margins": [null, "x"]})"_json, "invalid type: string \"x\", expected f64"},
        {R"({"outline": [], "template": 1})"_json,
         "invalid type: integer `1`, expected internally tagged enum BaseboardTemplate"},
        // "edge_margins" < "margin" < "outline" < "template" in byte order.
        {R"({"outline": 1, "template": 2, "margin": "m"})"_json, "invalid type: string \"m\", expected f64"},
        {R"({"outline": 1, "template": 2})"_json, "invalid type: integer `1`, expected a sequence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = baseboard_from_value(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(BaseboardTemplateReader, Variants) {
    EXPECT_EQ(*baseboard_template_from_value(json(nullptr)), std::nullopt);
    EXPECT_EQ(*read_baseboard_template(R"({"type": "L", "origin": {"x": 1, "y": 2}, "width": 10, "depth": 20,
                                            "x_arm": 3, "y_arm": 4, "orientation": 90})"_json),
              BaseboardTemplate(LTemplate{{1, 2}, 10, 20, 3, 4, 90}));
    // In the array form the tag comes first and the variant's fields follow in order.
    EXPECT_EQ(*read_baseboard_template(R"(["U", [0, 0], 10, 20, 3, 4, 270])"_json),
              BaseboardTemplate(UTemplate{{0, 0}, 10, 20, 3, 4, 270}));
    EXPECT_EQ(*read_baseboard_template(R"({"width": 1, "depth": 2, "type": "Rectangle", "origin": [0, 0]})"_json),
              BaseboardTemplate(RectangleTemplate{{0, 0}, 1, 2}));

    struct Case {
        json value;
        std::string error;
    };
    // Array lengths leave out the tag: `["Rectangle", [0, 0], 1]` has three elements but is
    // reported as length 2. An orientation of 65536 is a whole number beyond the u16 limit of
    // 65535, so it is an invalid value, while 90.5 is an invalid type.
    const std::vector<Case> cases = {
        {json("L"), "invalid type: string \"L\", expected internally tagged enum BaseboardTemplate"},
        {R"({"type": "l"})"_json, "unknown variant `l`, expected one of `Rectangle`, `L`, `U`"},
        {R"({"origin": [0, 0]})"_json, "missing field `type`"},
        {R"([])"_json, "missing field `type`"},
        {R"({"type": 1})"_json, "invalid type: integer `1`, expected variant identifier"},
        {R"({"type": "Rectangle"})"_json, "missing field `origin`"},
        {R"({"type": "Rectangle", "origin": [0, 0]})"_json, "missing field `width`"},
        {R"({"type": "Rectangle", "origin": [0, 0], "width": 1})"_json, "missing field `depth`"},
        {R"({"type": "L", "origin": [0, 0], "width": 1, "depth": 1, "x_arm": 1, "y_arm": 1})"_json,
         "missing field `orientation`"},
        {R"({"type": "L", "origin": [0, 0], "width": 1, "depth": 1, "x_arm": 1, "y_arm": 1, "orientation": 90.5})"_json,
         "invalid type: floating point `90.5`, expected u16"},
        {R"({"type": "U", "origin": [0, 0], "width": 1, "depth": 1, "arm": 1, "base": 1, "orientation": 65536})"_json,
         "invalid value: integer `65536`, expected u16"},
        {R"({"type": "U", "origin": [0, 0], "width": 1, "depth": 1, "base": 1, "orientation": 0})"_json,
         "missing field `arm`"},
        {R"(["Rectangle", [0, 0], 1])"_json,
         "invalid length 2, expected struct variant BaseboardTemplate::Rectangle with 3 elements"},
        {R"(["L", [0, 0]])"_json, "invalid length 1, expected struct variant BaseboardTemplate::L with 6 elements"},
        {R"(["Rectangle", [0, 0], 1, 2, 3])"_json, "invalid length 4, expected 3 elements in sequence"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = baseboard_template_from_value(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

}  // namespace
}  // namespace velmora
