/*
 * Tests how a proposed baseboard is checked and normalised, how the terrain is refitted to its
 * outline, and how the outcome is installed and published. validate_baseboard leaves the project
 * as it is and returns either an error key or a change, which holds the new baseboard and, when
 * the grid has to differ, a new terrain. baseboard_to_json then writes that change into the
 * project and publishes it. The fit_terrain tests call the refit directly, mostly on grids whose
 * heights equal their own index, so that a copied sample reveals its source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "design/baseboard.hpp"
#include "design/terrain.hpp"
#include "fixtures/network_fixtures.hpp"

namespace velmora {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Template, margin and edge margins keep their defaults; a test that needs them sets them on the
// returned value.
Baseboard board(std::vector<Point> outline) {
    Baseboard b;
    b.outline = std::move(outline);
    return b;
}

// The corners run counter-clockwise, so validation has no reason to reverse them.
std::vector<Point> square(double side = 100.0) { return {{0, 0}, {side, 0}, {side, side}, {0, side}}; }

// Corners lie counter-clockwise on a circle of radius 1000, rounded to whole millimetres. With 64
// of them neighbours are still about 98 mm apart, so the rounding cannot merge corners and the
// count alone decides the result.
std::vector<Point> polygon(std::size_t corners) {
    std::vector<Point> outline;
    for (std::size_t k = 0; k < corners; ++k) {
        const double angle = 2.0 * 3.141592653589793 * double(k) / double(corners);
        outline.push_back({std::round(1000.0 * std::cos(angle)), std::round(1000.0 * std::sin(angle))});
    }
    return outline;
}

// Turns the outcome into one comparable string, where empty means accepted. The fresh project has
// no terrain, so no refit can add an error of its own.
std::string validation_error(Baseboard proposal) {
    const Project project = Project::make_new();
    auto change = validate_baseboard(project, std::move(proposal));
    return change ? "" : change.error();
}

TEST(ValidateBaseboard, Refusals) {
    struct Case {
        const char* name;
        Baseboard proposal;
        std::string error;  // empty: accepted
    };
    // Builds a proposal from an outline and lets the callback change it before it is returned,
    // which lets a table row set up a template or margins in one expression.
    const auto with = [](std::vector<Point> outline, auto edit) {
        Baseboard b = board(std::move(outline));
        edit(b);
        return b;
    };
    // The inner lambda may hold t by reference because it runs inside this same call, before t
    // goes out of scope.
    const auto tmpl = [&](BaseboardTemplate t) { return with(square(), [&](Baseboard& b) { b.template_ = t; }); };
    const auto margins = [&](std::optional<double> margin, std::vector<std::optional<double>> edges) {
        return with(square(), [&](Baseboard& b) {
            b.margin = margin;
            b.edge_margins = edges;
        });
    };
    // Some rows fix the order of the checks: two corners with a bad template report the corners,
    // and a margin of -1 with a list of one edge margin reports the list. The collinear triangle
    // has no area but reports self-intersection, so that check precedes the one for area. For the
    // U, two arms of 50 use up the depth of 100 at 90 degrees, but leave 100 of the width of 200
    // at 0 degrees. A corner at 0.04 rounds to 0 and falls onto its neighbour.
    const std::vector<Case> cases = {
        {"3 corners", board({{0, 0}, {10, 0}, {0, 10}}), ""},
        {"64 corners", board(polygon(64)), ""},
        {"2 corners", board({{0, 0}, {10, 0}}), "baseboard.error.corners"},
        {"65 corners", board(polygon(65)), "baseboard.error.corners"},
        {"the count before a bad template",
         with({{0, 0}, {10, 0}}, [](Baseboard& b) { b.template_ = RectangleTemplate{{0, 0}, 0, 0}; }),
         "baseboard.error.corners"},
        {"a corner at NaN", board({{nan, 0}, {10, 0}, {0, 10}}), "baseboard.error.invalid"},
        {"a rectangle of width 0", tmpl(RectangleTemplate{{0, 0}, 0, 10}), "baseboard.error.invalid"},
        {"a rectangle with an infinite origin",
         tmpl(RectangleTemplate{{std::numeric_limits<double>::infinity(), 0}, 10, 10}), "baseboard.error.invalid"},
        {"an L", tmpl(LTemplate{{0, 0}, 100, 80, 20, 30, 270}), ""},
        {"an L whose y arm is the width", tmpl(LTemplate{{0, 0}, 100, 80, 20, 100, 0}), "baseboard.error.invalid"},
        {"an L whose x arm is the depth", tmpl(LTemplate{{0, 0}, 100, 80, 80, 30, 0}), "baseboard.error.invalid"},
        {"an L at 45 degrees", tmpl(LTemplate{{0, 0}, 100, 80, 20, 30, 45}), "baseboard.error.invalid"},
        {"a U at 90 whose arms fill the depth", tmpl(UTemplate{{0, 0}, 200, 100, 50, 20, 90}),
         "baseboard.error.invalid"},
        {"the same U at 0", tmpl(UTemplate{{0, 0}, 200, 100, 50, 20, 0}), ""},
        {"a U at 180 whose base fills the depth", tmpl(UTemplate{{0, 0}, 200, 100, 50, 100, 180}),
         "baseboard.error.invalid"},
        {"a margin of -0", margins(-0.0, {}), ""},
        {"a margin of -0.1", margins(-0.1, {}), "baseboard.error.invalid_margin"},
        {"an infinite margin", margins(std::numeric_limits<double>::infinity(), {}),
         "baseboard.error.invalid_margin"},
        {"an edge margin of NaN", margins(std::nullopt, {1.0, nan, std::nullopt, 2.0}),
         "baseboard.error.invalid_margin"},
        {"three edge margins for four edges", margins(std::nullopt, {1.0, 2.0, 3.0}), "baseboard.error.invalid"},
        {"the margin list before the margins", margins(-1.0, {1.0}), "baseboard.error.invalid"},
        {"corners that round together", board({{0, 0}, {0.04, 0}, {10, 10}, {0, 10}}), "baseboard.error.degenerate"},
        {"corners exactly 1 mm apart", board({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), ""},
        {"the closing edge below 1 mm", board({{0, 0}, {10, 0}, {10, 10}, {0, 0.9}}), "baseboard.error.degenerate"},
        {"a bow-tie", board({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), "baseboard.error.self_intersecting"},
        {"a collinear triangle", board({{0, 0}, {10, 0}, {20, 0}}), "baseboard.error.self_intersecting"},
        {"two corners at one place", board({{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}),
         "baseboard.error.self_intersecting"},
        {"an edge touching another corner", board({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}),
         "baseboard.error.self_intersecting"},
        {"a corner in the middle of a straight edge", board({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}), ""},
        {"a sliver of 0.5 mm2", board({{0, 0}, {10, 0}, {5, 0.1}}), "baseboard.error.degenerate"},
    };
    // The row's name is printed on failure, since the error string alone would not tell which of
    // the many equal results went wrong.
    for (const Case& c : cases) EXPECT_EQ(validation_error(c.proposal), c.error) << c.name;
}

TEST(ValidateBaseboard, NormalisesCornersAndMargins) {
    const Project project = Project::make_new();
    Baseboard proposal = board({{0.04, 0.05}, {100, 0}, {100, 50.25}, {0, 50}});
    proposal.margin = 5.0;
    proposal.template_ = RectangleTemplate{{0.04, 0}, 100, 50};
    auto change = validate_baseboard(project, proposal);
    ASSERT_TRUE(change);
    ASSERT_TRUE(change->baseboard);
    EXPECT_EQ(change->baseboard->outline, (std::vector<Point>{{0, 0.1}, {100, 0}, {100, 50.3}, {0, 50}}));
    // A proposal without edge margins gets a list of four empty entries, one for each edge, so
    // index i is valid for edge i.
    EXPECT_EQ(change->baseboard->edge_margins, std::vector<std::optional<double>>(4));
    EXPECT_EQ(change->baseboard->template_, proposal.template_);  // as received
    EXPECT_EQ(change->baseboard->margin, 5.0);
    EXPECT_FALSE(change->terrain);
}

// Edge i runs from corner i to the next one, so margins cannot simply be reversed along with the
// corners. The edge from (10, 10) to (10, 0) had margin 3 as edge 2; after the reversal it is edge
// 0. The closing edge between the last and first corner stays last and keeps 4.
TEST(ValidateBaseboard, AClockwiseOutlineIsReversedAndEveryEdgeKeepsItsMargin) {
    const Project project = Project::make_new();
    Baseboard proposal = board({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    proposal.edge_margins = {1.0, 2.0, 3.0, 4.0};
    auto change = validate_baseboard(project, proposal);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->baseboard->outline, (std::vector<Point>{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(change->baseboard->edge_margins, (std::vector<std::optional<double>>{3.0, 2.0, 1.0, 4.0}));
    EXPECT_GT(outline_shoelace_sum(change->baseboard->outline), 0.0);
}

TEST(OutlineHelpers, ShoelaceAndReversedMargins) {
    // The sum of an empty outline carries a minus sign. Comparing with 0.0 would not show this,
    // because -0.0 and 0.0 compare equal.
    EXPECT_TRUE(std::signbit(outline_shoelace_sum({})));
    // The sum is twice the area: a square of side 10 gives 200, not 100. Its sign gives the
    // direction, positive for counter-clockwise.
    EXPECT_EQ(outline_shoelace_sum(square(10)), 200.0);
    // All entries but the last swap ends, and the last belongs to the closing edge and stays.
    // Empty entries move like the others.
    EXPECT_EQ(reverse_edge_margins({1.0, std::nullopt, 3.0}), (std::vector<std::optional<double>>{std::nullopt, 1.0, 3.0}));
    EXPECT_FALSE(outline_self_intersects(square()));
}

TEST(ValidateBaseboard, RemovalNeedsNoTerrain) {
    Project project = Project::make_new();
    auto removal = validate_baseboard(project, std::nullopt);
    ASSERT_TRUE(removal);
    EXPECT_FALSE(removal->baseboard);
    EXPECT_FALSE(removal->terrain);
    // Even the smallest grid used here, two by two samples, is enough to make the removal fail: a
    // terrain cannot remain without a baseboard.
    project.scenery.terrain = *terrain_new(2, 2, {0, 0}, 10);
    EXPECT_EQ(validate_baseboard(project, std::nullopt).error(), "baseboard.error.terrain_needs_it");
}

// Each height is its row-major index, row * cols + column, so a value tells which sample it came
// from. Heights are 16-bit, so a grid of more than 32768 samples would no longer have distinct
// values.
Terrain numbered_grid(Point origin, double cell, std::uint32_t cols, std::uint32_t rows) {
    Terrain t = *terrain_new(cols, rows, origin, cell);
    for (std::size_t i = 0; i < t.heights.size(); ++i) t.heights[i] = static_cast<std::int16_t>(i);
    return t;
}

TEST(FitTerrain, KeepsTheOldGridLinesAndTheSharedHeights) {
    const Terrain old = numbered_grid({0, 0}, 10, 11, 11);
    // The outline lies between grid lines, so the grid grows outwards to the next ones: x from 25
    // to 75 becomes 20 to 80, and y from 5 to 55 becomes 0 to 60. At a cell of 10 that gives seven
    // samples each way.
    auto fitted = fit_terrain(old, {{25, 5}, {75, 5}, {75, 55}, {25, 55}});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->origin, (Point{20, 0}));
    EXPECT_EQ(fitted->cols, 7u);
    EXPECT_EQ(fitted->rows, 7u);
    for (std::uint32_t r = 0; r < 7; ++r) {
        for (std::uint32_t c = 0; c < 7; ++c) {
            // The new origin is two cells to the right of the old one in the same row, so new
            // column c is old column c + 2. The old row width of 11 applies to the source, the new
            // width of 7 to the target.
            const std::size_t source = std::size_t{r} * 11 + (c + 2);
            const std::int16_t expected = c + 2 < 11 ? static_cast<std::int16_t>(source) : 0;
            EXPECT_EQ(fitted->heights[r * 7 + c], expected) << c << "," << r;
        }
    }
    // Edges that lie exactly on grid lines add no further line: 20 to 70 takes six samples.
    auto on_lines = fit_terrain(old, {{20, 0}, {70, 0}, {70, 50}, {20, 50}});
    ASSERT_TRUE(on_lines);
    EXPECT_EQ(on_lines->cols, 6u);
    EXPECT_EQ(on_lines->rows, 6u);
}

TEST(FitTerrain, FlagsFollowTheirSamplesAndAMaskIsMadeOnlyForThem) {
    Terrain old = numbered_grid({0, 0}, 10, 4, 4);
    // This refit does cut the grid down to three by three, but with no flags set the mask stays
    // empty instead of being filled with false.
    auto plain = fit_terrain(old, {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->free.empty());
    old.free.assign(16 + 7, false);  // as read: up to seven flags beyond the grid
    // Row 2, column 3 of a grid four wide is index 11. The new grid starts one cell further in
    // both ways and is five wide, so the flag must arrive at 1 * 5 + 2 = 7.
    old.free[2 * 4 + 3] = true;
    old.free[20] = true;  // beyond the samples: never copied
    auto fitted = fit_terrain(old, {{10, 10}, {50, 10}, {50, 30}, {10, 30}});
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->free.size(), std::size_t{fitted->cols} * fitted->rows);
    EXPECT_EQ(std::count(fitted->free.begin(), fitted->free.end(), true), 1);
    EXPECT_TRUE(fitted->free[1 * fitted->cols + 2]);  // old (3, 2) at new (2, 1)
}

TEST(FitTerrain, AStoredCellSizeThatCannotBeDividedByFailsFirst) {
    // Besides values that break the division, 1 and 250 are refused too, so the size must also lie
    // within a range.
    for (double cell : {0.0, -10.0, nan, std::numeric_limits<double>::infinity(), 1.0, 250.0}) {
        Terrain old = numbered_grid({0, 0}, 10, 4, 4);
        // The size is replaced after the grid has been built with 10, so that fit_terrain is the
        // one to meet it and not terrain_new.
        old.cell_size = cell;
        // Far enough away that the counts alone would also be refused.
        EXPECT_EQ(fit_terrain(old, {{0, 0}, {1e9, 0}, {1e9, 1e9}}), std::unexpected("terrain.error.invalid_cell_size"))
            << cell;
    }
}

TEST(FitTerrain, LimitsAndFarAwayOutlines) {
    const Terrain old = numbered_grid({0, 0}, 10, 4, 4);
    // At a cell of 10 the edge at 10001 reaches out to 10010, which would take 1002 samples along
    // each side.
    EXPECT_EQ(fit_terrain(old, {{0, 0}, {10001, 0}, {10001, 10001}, {0, 10001}}), std::unexpected("terrain.error.too_large"));
    // The count for 1e300 fits no integer type, so the limit has to hold before any conversion to
    // one.
    EXPECT_EQ(fit_terrain(old, {{0, 0}, {1e300, 0}, {1e300, 1e300}}), std::unexpected("terrain.error.too_large"));
    // The distance from the old grid is about 1e14 cells, beyond 32 bits, while the new grid has
    // just four by four samples. Nothing overlaps, so all heights are 0. Doubles near 1e15 are
    // still 0.125 apart, which keeps the added 30 exact.
    auto far = fit_terrain(old, {{1e15, 1e15}, {1e15 + 30, 1e15}, {1e15 + 30, 1e15 + 30}});
    ASSERT_TRUE(far);
    EXPECT_EQ(far->origin, (Point{1e15, 1e15}));
    EXPECT_EQ(far->heights, std::vector<std::int16_t>(16, 0));
    auto before = fit_terrain(old, {{-1e15, -1e15}, {-1e15 + 30, -1e15}, {-1e15 + 30, -1e15 + 30}});
    ASSERT_TRUE(before);
    EXPECT_EQ(before->heights, std::vector<std::int16_t>(16, 0));
}

// Random grids and outlines: every sample of a refit holds the old sample at its own place on
// the old grid lines, or 0 outside it, and nothing outside the old grid is read.
TEST(FitTerrain, ARefitHoldsTheOldSampleAtEachPlace) {
    // The fixed seed makes the generator deliver the same sequence on every run, so a failing
    // round can be repeated.
    std::mt19937 random(104);
    std::uniform_real_distribution<double> coordinate(-300.0, 300.0);
    for (int round = 0; round < 200; ++round) {
        // Cells run from 2 to 31, and the grids below have 2 to 13 samples per side.
        const double cell = 2.0 + random() % 30;
        const Point origin{std::round(coordinate(random) * 10) / 10, std::round(coordinate(random) * 10) / 10};
        Terrain old = numbered_grid(origin, cell, 2 + random() % 12, 2 + random() % 12);
        if (random() % 2) {
            // A grid has at least four samples, so taking off up to two cannot wrap the unsigned
            // size.
            old.free.assign(old.heights.size() - random() % 3, false);  // possibly shorter than the grid
            for (std::size_t i = 0; i < old.free.size(); ++i) old.free[i] = random() % 4 == 0;
        }
        std::vector<Point> outline;
        const Point a{coordinate(random), coordinate(random)};
        // The second corner lies at least 1 mm further in both directions, so the rectangle is
        // never degenerate and runs counter-clockwise.
        const Point b{a.x + 1 + std::fabs(coordinate(random)), a.y + 1 + std::fabs(coordinate(random))};
        outline = {a, {b.x, a.y}, b, {a.x, b.y}};
        auto fitted = fit_terrain(old, outline);
        ASSERT_TRUE(fitted) << fitted.error();
        for (std::uint32_t r = 0; r < fitted->rows; ++r) {
            for (std::uint32_t c = 0; c < fitted->cols; ++c) {
                // Both origins lie on the same grid lines, so the quotient is whole apart from
                // floating-point error, which the rounding removes.
                const double sc = std::round((fitted->origin.x + c * cell - old.origin.x) / cell);
                const double sr = std::round((fitted->origin.y + r * cell - old.origin.y) / cell);
                // The bounds are tested on doubles, before the conversion to an unsigned index,
                // because a negative position has no valid conversion.
                const bool inside = sc >= 0 && sr >= 0 && sc < old.cols && sr < old.rows;
                const std::size_t index = inside ? std::size_t(sr) * old.cols + std::size_t(sc) : 0;
                const std::size_t target = std::size_t{r} * fitted->cols + c;
                EXPECT_EQ(fitted->heights[target], inside ? old.heights[index] : 0);
                // A sample past the end of a short mask counts as not flagged.
                const bool flag = inside && index < old.free.size() && old.free[index];
                // The new mask is empty when no flag was carried over, so its size is tested
                // before the element is read.
                EXPECT_EQ(target < fitted->free.size() && fitted->free[target], flag);
            }
        }
    }
}

TEST(BaseboardToJson, InstallsAndPublishesTheTerrainOnlyWhenItChanged) {
    Project project = Project::make_new();
    project.scenery.terrain = numbered_grid({0, 0}, 10, 11, 11);
    auto rec = fixture::record(project.infra);
    const Baseboard proposal = board({{25, 5}, {75, 5}, {75, 55}, {25, 55}});

    // Validation publishes nothing: the two values counted below both come from baseboard_to_json,
    // the baseboard first and the terrain second.
    auto change = validate_baseboard(project, proposal);
    ASSERT_TRUE(change);
    ASSERT_TRUE(change->terrain);
    baseboard_to_json(project, *change);
    ASSERT_EQ(rec->values.size(), 2u);
    EXPECT_EQ(rec->values[0].first, "baseboard");
    EXPECT_EQ(rec->values[0].second["outline"].size(), 4u);
    EXPECT_EQ(rec->values[1].first, "scenery.terrain");
    EXPECT_EQ(project.scenery.terrain->cols, 7u);
    EXPECT_EQ(project.baseboard, change->baseboard);

    // The installed grid already has the extent this outline needs, so the second round adds just
    // one value, the baseboard.
    auto again = validate_baseboard(project, proposal);
    ASSERT_TRUE(again);
    baseboard_to_json(project, *again);
    ASSERT_EQ(rec->values.size(), 3u);
    EXPECT_EQ(rec->values[2].first, "baseboard");
}

TEST(BaseboardToJson, ARemovalPublishesNull) {
    Project project = Project::make_new();
    project.baseboard = board(square());
    auto rec = fixture::record(project.infra);
    // The result is dereferenced unchecked, which holds because a new project has no terrain to
    // block the removal.
    baseboard_to_json(project, *validate_baseboard(project, std::nullopt));
    EXPECT_FALSE(project.baseboard);
    ASSERT_EQ(rec->values.size(), 1u);
    EXPECT_EQ(rec->values[0], std::pair(std::string("baseboard"), nlohmann::json(nullptr)));
}

}  // namespace
}  // namespace velmora
