/*
 * Tests the length of a flexible track's path and the default path laid between its two ports.
 * Nodes carry optional left and right handles, and a segment is shaped by the right handle of its
 * first node and the left handle of its second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "design/flexible_path.hpp"

namespace velmora {
namespace {

FlexNode node(Point position, std::optional<Point> left = std::nullopt, std::optional<Point> right = std::nullopt) {
    return FlexNode{position, left, right};
}

TEST(FlexLength, MeasuresEachSegmentWithThirtyChords) {
    struct Case {
        const char* name;
        std::vector<FlexNode> path;
        double length;
    };
    const Case cases[] = {
        {"straight without handles", {node({0, 0}), node({300, 0})}, 300.0},
        {"curve through both handles", {node({0, 0}, std::nullopt, Point{100, 0}), node({100, 100}, Point{0, 100})},
         167.5644},
        {"diagonal without handles", {node({0, 0}), node({100, 100})}, 141.4214},
        {"one node", {node({5, 5})}, 0.0},
        {"no node", {}, 0.0},
        // The outer handles of the end nodes shape no segment.
        {"outer handles", {node({0, 0}, Point{-50, 40}), node({300, 0}, std::nullopt, Point{400, 90})}, 300.0},
        {"two segments", {node({0, 0}), node({300, 0}), node({300, 400})}, 700.0},
        {"coincident nodes", {node({7, 7}), node({7, 7})}, 0.0},
    };
    // The expected lengths are given to four decimals, hence a tolerance of half the last digit.
    for (const Case& c : cases) EXPECT_NEAR(flex_length(c.path), c.length, 5e-5) << c.name;
}

// From (0, 0) to (900, 300) the handles fall at (300, 100) and (600, 200). They lie on the chord,
// so the curve is straight and its length is the chord's. A definition with one port, or with a
// port the catalogue lacks, gives no path.
TEST(DefaultFlexPath, PutsTwoNodesOnThePortsWithHandlesAtAThirdOfTheChord) {
    CatalogueTables catalogue;
    catalogue.ports[1] = TrackPort{1, "A", {0, 0}, 180.0};
    catalogue.ports[2] = TrackPort{2, "B", {900, 300}, 0.0};
    TrackDefinition flex;
    flex.ports = {1, 2};
    const auto path = default_flex_path(catalogue, flex);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 2u);
    EXPECT_EQ((*path)[0], node({0, 0}, std::nullopt, Point{300, 100}));
    EXPECT_EQ((*path)[1], node({900, 300}, Point{600, 200}, std::nullopt));
    EXPECT_NEAR(flex_length(*path), std::hypot(900.0, 300.0), 1e-9);

    TrackDefinition one_port;
    one_port.ports = {1};
    EXPECT_FALSE(default_flex_path(catalogue, one_port));
    TrackDefinition unknown_port;
    unknown_port.ports = {1, 77};
    EXPECT_FALSE(default_flex_path(catalogue, unknown_port));
}

}  // namespace
}  // namespace velmora
