/*
 * Checks the readers for project metadata and the enums inside it: scale, length unit and speed
 * unit. Objects, arrays and bare strings go in as JSON trees, and each result is compared by value
 * or by its exact error text. The metadata reader fills absent optional members with defaults and
 * passes on the error of the member that failed. The last test feeds it the tree built by
 * parse_json instead of the library's own parser, because integers, floats and repeated names must
 * survive that step too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_reader.hpp"
#include "project/document/metadata_reader.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using nlohmann::literals::operator""_json;

TEST(ScaleReader, FormsAndRefusals) {
    // A case expects either a scale or an error: an empty `scale` selects the refusal branch in
    // the loop.
    struct Case {
        json value;
        std::optional<Scale> scale;
        std::string error;
    };
    // H0 with a zero is not HO with the letter; names are compared as written.
    const std::vector<Case> cases = {
        {json("HO"), Scale::HO, ""},
        {json("Z"), Scale::Z, ""},
        {R"({"N": null})"_json, Scale::N, ""},
        {json("H0"), std::nullopt, "unknown variant `H0`, expected one of `HO`, `N`, `Z`"},
        {R"({"N": 1})"_json, std::nullopt, "invalid type: integer `1`, expected unit"},
        {R"({})"_json, std::nullopt, "invalid value: map, expected map with a single key"},
        {json(3), std::nullopt, "invalid type: integer `3`, expected string or map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = scale_from_value(c.value);
        if (c.scale) {
            // gtest evaluates the streamed message only on failure, so error() is read only when
            // there is an error.
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(*r, *c.scale);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(UnitReaders, NamesAndVariantLists) {
    EXPECT_EQ(*length_unit_from_value(json("Inch")), LengthUnit::Inch);
    EXPECT_EQ(length_unit_from_value(json("mm")).error(), "unknown variant `mm`, expected one of `Mm`, `Inch`, `M`");
    EXPECT_EQ(*speed_unit_from_value(R"({"SpeedSteps": null})"_json), SpeedUnit::SpeedSteps);
    // Works on the bare name, without a JSON value around it, and refuses with the same variant
    // list as the tree reader.
    EXPECT_EQ(*deserialize_speed_unit("KmH"), SpeedUnit::KmH);
    EXPECT_EQ(speed_unit_from_value(json("kmh")).error(),
              "unknown variant `kmh`, expected one of `Percent`, `KmH`, `MpH`, `SpeedSteps`");
    EXPECT_EQ(deserialize_speed_unit("").error(),
              "unknown variant ``, expected one of `Percent`, `KmH`, `MpH`, `SpeedSteps`");
}

TEST(MetadataReader, ReadsAFullObject) {
    auto r = project_metadata_from_value(R"({
        "id": "p1", "name": "Yard", "scale": "N", "unit": "Inch", "speed_unit": "MpH",
        "auto_speed": 12, "diverging_speed": 40.5, "max_grade": null, "max_grade_change": 1,
        "min_flex_radius": 300, "last_saved": 1700000000000, "version": "1.8", "comment": "x"})"_json);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->id, "p1");
    EXPECT_EQ(r->name, "Yard");
    EXPECT_EQ(r->scale, Scale::N);
    EXPECT_EQ(r->unit, LengthUnit::Inch);
    EXPECT_EQ(r->speed_unit, SpeedUnit::MpH);
    EXPECT_EQ(r->auto_speed, 12.0);
    EXPECT_EQ(r->diverging_speed, 40.5);
    EXPECT_EQ(r->max_grade, std::nullopt);
    EXPECT_EQ(r->max_grade_change, 1.0);
    EXPECT_EQ(r->min_flex_radius, 300.0);
    // 1700000000000 is far beyond the u32 limit of 4294967295, so the value must stay 64 bits wide
    // all the way.
    EXPECT_EQ(r->last_saved, 1700000000000u);
    EXPECT_EQ(r->version, "1.8");
}

TEST(MetadataReader, DefaultsOfAMinimalObject) {
    auto r = project_metadata_from_value(R"({"id": "a", "name": "b", "scale": "HO", "unit": "Mm"})"_json);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->speed_unit, SpeedUnit::Percent);
    // An optional counts as true when it is set, whatever number it holds, so a stored 0 would
    // fail here as well.
    EXPECT_FALSE(r->auto_speed || r->diverging_speed || r->max_grade || r->max_grade_change || r->min_flex_radius ||
                 r->last_saved);
    EXPECT_EQ(r->version, "1.11");
    EXPECT_EQ(default_project_version(), "1.11");
}

TEST(MetadataReader, Refusals) {
    const std::string base = R"("id": "a", "name": "b", "scale": "HO", "unit": "Mm")";
    // Appends members to the four required ones. json::parse throws on malformed text, so a slip
    // in `extra` fails the test at once.
    auto with = [&](const std::string& extra) { return json::parse("{" + base + ", " + extra + "}"); };
    struct Case {
        json value;
        std::string error;
    };
    // `last_saved` is the eleventh place of the array and must be present, even as null: ten
    // elements are refused as length 10. Twelve is the full size, so thirteen elements are too
    // many. An explicit null does not stand for the default of `speed_unit` or `version`.
    const std::vector<Case> cases = {
        {R"({"id": "a", "name": "b", "scale": "HO"})"_json, "missing field `unit`"},
        {R"({"name": "b", "scale": "HO"})"_json, "missing field `id`"},
        {with(R"("last_saved": -5)"), "invalid value: integer `-5`, expected u64"},
        {with(R"("last_saved": 1.5)"), "invalid type: floating point `1.5`, expected u64"},
        {with(R"("auto_speed": "12")"), "invalid type: string \"12\", expected f64"},
        {with(R"("speed_unit": null)"), "invalid type: null, expected string or map"},
        {with(R"("version": null)"), "invalid type: null, expected a string"},
        // "auto_speed" comes before "last_saved" in byte order, "unit" after both.
        {R"({"id": "a", "name": "b", "scale": "HO", "unit": 1, "last_saved": -1, "auto_speed": true})"_json,
         "invalid type: boolean `true`, expected f64"},
        {R"(["a", "b", "HO", "Mm", "Percent", null, null, null, null, null])"_json,
         "invalid length 10, expected struct ProjectMetadata with 12 elements"},
        {R"(["a", "b", "HO"])"_json, "invalid length 3, expected struct ProjectMetadata with 12 elements"},
        {R"(["a", "b", "HO", "Mm", "Percent", null, null, null, null, null, null, "1.11", 0])"_json,
         "invalid length 13, expected fewer elements in array"},
        {json("meta"), "invalid type: string \"meta\", expected struct ProjectMetadata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        auto r = project_metadata_from_value(c.value);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(MetadataReader, ArrayFormNeedsLastSavedButNotTheDefaultedOptionals) {
    // The numbers 1 to 5 fill the five optional places in order, null fills `last_saved`, and only
    // the version at the end is left to its default.
    auto r = project_metadata_from_value(R"(["a", "b", "Z", "M", "KmH", 1, 2, 3, 4, 5, null])"_json);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->scale, Scale::Z);
    EXPECT_EQ(r->speed_unit, SpeedUnit::KmH);
    EXPECT_EQ(r->min_flex_radius, 5.0);
    EXPECT_EQ(r->last_saved, std::nullopt);
    EXPECT_EQ(r->version, "1.11");
}

TEST(MetadataReader, OnTheTreeOfOurOwnTokenizer) {
    // A repeated name keeps its last value; "1.0" stays a float and is no u64.
    auto tree = parse_json(R"({"id": "a", "name": "b", "scale": "N", "scale": "Z", "unit": "Mm", "last_saved": 1.0})");
    ASSERT_TRUE(tree);
    auto r = project_metadata_from_value(*tree);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "invalid type: floating point `1.0`, expected u64");
    // 18446744073709551615 is the largest u64. A detour through double would round it to 2^64, so
    // the check below holds only if the tree keeps it as an integer.
    tree = parse_json(R"({"id": "a", "name": "b", "scale": "N", "scale": "Z", "unit": "Mm", "last_saved": 18446744073709551615})");
    ASSERT_TRUE(tree);
    r = project_metadata_from_value(*tree);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->scale, Scale::Z);
    EXPECT_EQ(r->last_saved, 18446744073709551615u);
}

}  // namespace
}  // namespace velmora
