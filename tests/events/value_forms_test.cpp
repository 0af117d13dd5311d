/*
 * Pins the exact JSON text that points, baseboards and speed limits turn into, and the way a
 * baseboard is read back from request arguments. Values go through JsonWriter by way of text_of,
 * so a change in number format, member order or null handling shows up as a string difference. The
 * speed limit test instead collects what a recording listener receives and turns that into text
 * afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "project/document/baseboard_values.hpp"
#include "fixtures/network_fixtures.hpp"
#include "platform/json_writer.hpp"
#include "events/speed_limit_values.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Whole doubles keep their decimal (5.0) and NaN or infinity comes out as null. Members appear in
// key order because nlohmann::json sorts them, which is why edge_margins precedes outline in the
// expected strings.
std::string text_of(const json& value) {
    std::string out;
    JsonWriter writer(out);
    writer.value(value);
    return out;
}

TEST(PointValue, NonFiniteCoordinateIsNull) {
    json object = json::object();
    write_point_field(object, "position", Point{std::numeric_limits<double>::quiet_NaN(), 2.0});
    EXPECT_EQ(text_of(object), R"({"position":{"x":null,"y":2.0}})");
}

TEST(BaseboardValue, Forms) {
    struct Case {
        std::string name;
        std::optional<Baseboard> board;
        std::string expected;
    };
    // The unset first and third edge margins must hold their places as null, since position ties a
    // margin to its edge. An unset template or margin is left out of the object altogether.
    Baseboard triangle{{{0, 0}, {10, 0}, {0, 10}}, std::nullopt, std::nullopt, {std::nullopt, 5.0, std::nullopt}};
    Baseboard with_template = triangle;
    // The positional values come out as origin (1, 2), width 100, depth 50, x_arm 20, y_arm 30 and
    // orientation 90. The orientation prints without a decimal, unlike the lengths.
    with_template.template_ = LTemplate{{1, 2}, 100, 50, 20, 30, 90};
    with_template.margin = 4.0;
    const std::vector<Case> cases{
        {"none", std::nullopt, "null"},
        {"no template, no margin",
         triangle,
         R"({"edge_margins":[null,5.0,null],"outline":[{"x":0.0,"y":0.0},{"x":10.0,"y":0.0},{"x":0.0,"y":10.0}]})"},
        {"L template and margin",
         with_template,
         R"({"edge_margins":[null,5.0,null],"margin":4.0,"outline":[{"x":0.0,"y":0.0},{"x":10.0,"y":0.0},{"x":0.0,"y":10.0}],"template":{"depth":50.0,"orientation":90,"origin":{"x":1.0,"y":2.0},"type":"L","width":100.0,"x_arm":20.0,"y_arm":30.0}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(baseboard_value(c.board)), c.expected) << c.name;
}

TEST(BaseboardArgument, AbsentOrNullIsNoProposalAndShapeErrorsAreReported) {
    EXPECT_EQ(baseboard_from_arguments(json::object(), "baseboard").value(), std::nullopt);
    EXPECT_EQ(baseboard_from_arguments(json{{"baseboard", nullptr}}, "baseboard").value(), std::nullopt);

    // The result has two layers: the outer one says whether reading succeeded, the inner one
    // whether a baseboard was given. An empty outline is still a proposal, unlike an absent or
    // null argument.
    const auto empty = baseboard_from_arguments(json::parse(R"({"baseboard":{"outline":[]}})"), "baseboard");
    ASSERT_TRUE(empty.has_value());
    ASSERT_TRUE(empty->has_value());
    EXPECT_TRUE((*empty)->outline.empty());
    EXPECT_FALSE((*empty)->template_);
    EXPECT_FALSE((*empty)->margin);
    EXPECT_TRUE((*empty)->edge_margins.empty());

    const auto null_margin = baseboard_from_arguments(json::parse(R"({"baseboard":{"outline":[[0,0]],"margin":null}})"), "baseboard");
    ASSERT_TRUE(null_margin.has_value());
    EXPECT_FALSE((**null_margin).margin);

    EXPECT_EQ(baseboard_from_arguments(json::parse(R"({"baseboard":{"margin":1}})"), "baseboard").error(),
              "missing field `outline`");
    const auto bad_variant =
        baseboard_from_arguments(json::parse(R"({"baseboard":{"outline":[],"template":{"type":"l"}}})"), "baseboard");
    ASSERT_FALSE(bad_variant.has_value());
    EXPECT_EQ(bad_variant.error(), "unknown variant `l`, expected one of `Rectangle`, `L`, `U`");
}

TEST(SpeedLimitValue, OnlyNonEmptyMapsArePublished) {
    Infrastructure infra;
    auto recorder = std::make_shared<fixture::RecordingListener>();
    infra.listener = recorder;
    infra.speed_limits.tracks[4] = 120.0;
    publish_speed_limits(infra);
    // Clearing the last map does not silence the event: the next publication carries {} so that
    // listeners learn the limits are gone.
    infra.speed_limits.tracks.clear();
    publish_speed_limits(infra);
    infra.speed_limits.diverging[10] = 40.0;
    infra.speed_limits.blocks[2] = std::numeric_limits<double>::infinity();
    publish_speed_limits(infra);
    std::vector<std::pair<std::string, std::string>> published;
    for (const auto& [path, value] : recorder->values) published.emplace_back(path, text_of(value));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"infra.speedLimits", R"({"tracks":{"4":120.0}})"},
        {"infra.speedLimits", "{}"},
        {"infra.speedLimits", R"({"blocks":{"2":null},"diverging":{"10":40.0}})"},
    };
    EXPECT_EQ(published, expected);
}

}  // namespace
}  // namespace velmora
