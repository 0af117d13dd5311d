/*
 * Checks a proposed baseboard, brings it into a normal form and refits the terrain grid beneath
 * it. validate_baseboard works on its own copy and a const project, and returns the new board
 * together with any refitted terrain; baseboard_to_json then stores that result and sends the
 * notifications. A rejected proposal therefore leaves the project as it was. Accepted outlines are
 * rounded to tenths, have a non-negative shoelace sum and carry one margin slot per edge, where
 * edge k runs from corner k to the next and the last edge closes the outline.
 */
#include "design/baseboard.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>

#include "design/rounding.hpp"
#include "design/terrain.hpp"
#include "project/document/baseboard_values.hpp"
#include "project/document/terrain_reader.hpp"

namespace velmora {
namespace {

using Check = std::expected<void, std::string>;

// Errors are returned as keys, not as finished sentences.
std::unexpected<std::string> fail(std::string_view key) { return std::unexpected(std::string(key)); }

constexpr std::string_view invalid_error = "baseboard.error.invalid";
constexpr std::string_view degenerate_error = "baseboard.error.degenerate";
// Slack for the floating-point error of a box edge that lies on a grid line.
constexpr double grid_line_slack = 0.000001;

bool finite_point(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// The finite test is needed for infinity; NaN would already fail the comparison.
bool positive(double v) { return std::isfinite(v) && v > 0.0; }
bool valid_orientation(std::uint16_t degrees) {
    return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

bool template_valid(const RectangleTemplate& t) {
    return finite_point(t.origin) && positive(t.width) && positive(t.depth);
}

// Each arm must be strictly narrower than the side it is measured against, otherwise the notch of
// the L would vanish and leave a rectangle.
bool template_valid(const LTemplate& t) {
    return finite_point(t.origin) && positive(t.width) && positive(t.depth) && positive(t.x_arm) &&
           positive(t.y_arm) && t.y_arm < t.width && t.x_arm < t.depth && valid_orientation(t.orientation);
}

bool template_valid(const UTemplate& t) {
    if (!finite_point(t.origin) || !positive(t.width) || !positive(t.depth) || !positive(t.arm) || !positive(t.base)) {
        return false;
    }
    // The arms stand across the box's width when the base lies along y, across its depth otherwise.
    const bool base_along_y = t.orientation % 180 == 0;
    // The opening between the arms must stay wider than zero: at orientation 0 with width 3000, an
    // arm of 1000 passes (2000 < 3000) and one of 1500 fails (3000 < 3000).
    const double span = base_along_y ? t.width : t.depth;
    const double other = base_along_y ? t.depth : t.width;
    return 2.0 * t.arm < span && t.base < other && valid_orientation(t.orientation);
}

// Zero is allowed here, unlike for the template sizes.
bool valid_margin(double margin) { return std::isfinite(margin) && margin >= 0.0; }

Check check_margins(const Baseboard& baseboard) {
    if (baseboard.margin && !valid_margin(*baseboard.margin)) return fail("baseboard.error.invalid_margin");
    for (const auto& margin : baseboard.edge_margins) {
        if (margin && !valid_margin(*margin)) return fail("baseboard.error.invalid_margin");
    }
    return {};
}

// Refuses edges shorter than 1, the closing edge included. It has to see rounded corners, because
// rounding can pull two close corners onto the same point.
Check check_edges(const std::vector<Point>& corners) {
    const std::size_t n = corners.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Point& a = corners[k];
        const Point& b = corners[(k + 1) % n];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        if (std::sqrt(dx * dx + dy * dy) < 1.0) return fail(degenerate_error);
    }
    return {};
}

// Sign of (p - q) x (r - q) as the intersection test writes it.
double orient(const Point& p, const Point& q, const Point& r) {
    return (p.y - q.y) * (r.x - q.x) - (p.x - q.x) * (r.y - q.y);
}

// Proves that p lies on the segment only when p is already known to be on the line through a and
// b, which is how edges_meet uses it.
bool within_box(const Point& p, const Point& a, const Point& b) {
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

// A zero is opposite to nothing, so an end that merely touches the other line is left to the
// second test in edges_meet.
bool opposite(double u, double v) { return (u > 0.0 && v < 0.0) || (u < 0.0 && v > 0.0); }

// d1 and d2 tell on which side of line cd the points a and b lie, d3 and d4 the same for c and d
// against ab. Two opposite pairs mean a true crossing. A zero means an end lies on the other line,
// and it counts as a meeting only if it is within that segment.
bool edges_meet(const Point& a, const Point& b, const Point& c, const Point& d) {
    const double d1 = orient(a, c, d);
    const double d2 = orient(b, c, d);
    const double d3 = orient(c, a, b);
    const double d4 = orient(d, a, b);
    if (opposite(d1, d2) && opposite(d3, d4)) return true;
    return (d1 == 0.0 && within_box(a, c, d)) || (d2 == 0.0 && within_box(b, c, d)) ||
           (d3 == 0.0 && within_box(c, a, b)) || (d4 == 0.0 && within_box(d, a, b));
}

// True when the path a, b, c turns straight back at b: the three points are on one line and c lies
// on the same side of b as a. From (0,0) to (10,0) to (4,0) the dot product is 60, so it folds;
// going on to (20,0) gives -100, so it does not.
bool folds_back(const Point& a, const Point& b, const Point& c) {
    const double cross = (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y);
    const double dot = (a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y);
    return cross == 0.0 && dot > 0.0;
}

struct Box {
    double min_x, max_x, min_y, max_y;
};

// Needs at least one corner, since the first one seeds the box.
Box bounding_box(const std::vector<Point>& corners) {
    Box box{corners.front().x, corners.front().x, corners.front().y, corners.front().y};
    for (const Point& p : corners) {
        box.min_x = std::min(box.min_x, p.x);
        box.max_x = std::max(box.max_x, p.x);
        box.min_y = std::min(box.min_y, p.y);
        box.max_y = std::max(box.max_y, p.y);
    }
    return box;
}

// The number of samples along one axis, kept as a double: it is compared with the grid limit
// before it becomes an integer, however far the outline lies from the old grid.
double sample_count(double max, double first_line, double cell_size) {
    // Samples sit on grid lines, so there is one more than there are cells: from 0 to 1000 with
    // cells of 100 gives 11. The slack keeps a quotient such as 10.0000000001 from adding a
    // column, and the minimum of 2 leaves at least one cell.
    return std::max(2.0, std::ceil((max - first_line) / cell_size - grid_line_slack) + 1.0);
}

// The samples of the new grid whose source lies inside the old one along one axis: new index i
// reads old index i + shift, for i in [begin, end).
struct Overlap {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::int64_t shift = 0;
};

// Growing a grid of 11 columns to 14 by three on the low side gives shift -3: new indices 3 to 13
// read old indices 0 to 10.
Overlap overlap(double shift, std::uint32_t new_count, std::uint32_t old_count) {
    // A shift of a whole grid or more leaves nothing shared, and may not even fit an integer.
    if (!(shift > -double(new_count)) || !(shift < double(old_count))) return {};
    const auto s = static_cast<std::int64_t>(shift);
    const std::int64_t begin = std::max<std::int64_t>(0, -s);
    const std::int64_t end = std::min<std::int64_t>(new_count, std::int64_t{old_count} - s);
    if (begin >= end) return {};
    return {static_cast<std::uint64_t>(begin), static_cast<std::uint64_t>(end), s};
}

// Copies the shared area one row run at a time. Indices are checked against what the old grid
// really stores, so a mask shorter than the grid (or a grid that lost samples) is never overrun.
void copy_overlap(const Terrain& from, Terrain& to, const Overlap& cols, const Overlap& rows) {
    const std::uint64_t run = cols.end - cols.begin;
    for (std::uint64_t r = rows.begin; r < rows.end; ++r) {
        const auto source_row = static_cast<std::uint64_t>(static_cast<std::int64_t>(r) + rows.shift);
        // The addition is done in signed numbers because the shift may be negative; overlap
        // guarantees that the sum is not.
        const std::uint64_t source = source_row * from.cols + static_cast<std::uint64_t>(static_cast<std::int64_t>(cols.begin) + cols.shift);
        const std::uint64_t target = r * to.cols + cols.begin;
        if (source < from.heights.size()) {
            const std::uint64_t count = std::min(run, from.heights.size() - source);
            std::copy_n(from.heights.begin() + static_cast<std::ptrdiff_t>(source), count,
                        to.heights.begin() + static_cast<std::ptrdiff_t>(target));
        }
        // The mask has its own bound because it may be shorter than the heights, or empty.
        for (std::uint64_t i = 0; i < run && source + i < from.free.size(); ++i) {
            if (!from.free[source + i]) continue;
            // The new mask is created at the first set flag, so copying a mask without set flags
            // leaves the new one empty.
            if (to.free.empty()) to.free.assign(to.heights.size(), false);
            to.free[target + i] = true;
        }
    }
}

}  // namespace

// Gives twice the signed area; the sign tells the direction in which the corners run. Starting
// from -0.0 leaves the first term exactly as it is, since adding 0.0 would turn a negative zero
// into a positive one.
double outline_shoelace_sum(const std::vector<Point>& corners) {
    double sum = -0.0;
    const std::size_t n = corners.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Point& a = corners[k];
        const Point& b = corners[(k + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

bool outline_self_intersects(const std::vector<Point>& p) {
    const std::size_t n = p.size();
    if (n < 3) return false;
    // Neighbouring edges always share a corner, so edges_meet would report each such pair; they
    // are tested only for folding back. In a triangle this is the only test that applies.
    for (std::size_t k = 0; k < n; ++k) {
        if (folds_back(p[k], p[(k + 1) % n], p[(k + 2) % n])) return true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours across the closing corner
            // i + 1 needs no wrap because j starts at i + 2 and stays below n; only the end of
            // edge j can pass the last corner.
            if (edges_meet(p[i], p[i + 1], p[j], p[(j + 1) % n])) return true;
        }
    }
    return false;
}

// Matches margins to edges after the corners are reversed. New edge k joins old corners n-1-k and
// n-2-k, which is old edge n-2-k, and the closing edge keeps its place. With four edges the new
// order is 2, 1, 0, 3.
std::vector<std::optional<double>> reverse_edge_margins(const std::vector<std::optional<double>>& margins) {
    const std::size_t n = margins.size();
    std::vector<std::optional<double>> reversed(n);
    for (std::size_t k = 0; k < n; ++k) reversed[k] = margins[(2 * n - 2 - k) % n];
    return reversed;
}

// Builds a grid that covers the outline and stays in step with the old grid lines, so shared
// samples are copied without interpolation. Samples outside the old grid keep the values
// terrain_new gave them. The outline must not be empty.
std::expected<Terrain, std::string> fit_terrain(const Terrain& terrain, const std::vector<Point>& outline) {
    const double s = terrain.cell_size;
    if (!valid_terrain_cell_size(s)) return fail(terrain_invalid_cell_size_error);
    const Box box = bounding_box(outline);
    const double ox = terrain.origin.x;
    const double oy = terrain.origin.y;
    // Counts whole cells from the old origin and may be negative: with origin 0, cells of 100 and
    // an edge at -250 it is -3, so the grid starts at -300. The slack keeps an edge lying on a
    // line from slipping down a cell.
    const double c0 = std::floor((box.min_x - ox) / s + grid_line_slack);
    const double r0 = std::floor((box.min_y - oy) / s + grid_line_slack);
    const double x0 = ox + c0 * s;
    const double y0 = oy + r0 * s;
    const double cols = sample_count(box.max_x, x0, s);
    const double rows = sample_count(box.max_y, y0, s);
    // Compared as doubles, before the counts are narrowed to 32 bits. The negated form also
    // refuses a NaN product.
    if (!(cols * rows <= double(max_terrain_samples))) return fail(terrain_too_large_error);

    auto fitted = terrain_new(static_cast<std::uint32_t>(cols), static_cast<std::uint32_t>(rows), Point{x0, y0}, s);
    if (!fitted) return fitted;
    // The shift is taken from the origin the new grid really has, and rounded because the division
    // seldom gives an exact whole number.
    const double dc = std::round((fitted->origin.x - ox) / s);
    const double dr = std::round((fitted->origin.y - oy) / s);
    copy_overlap(terrain, *fitted, overlap(dc, fitted->cols, terrain.cols), overlap(dr, fitted->rows, terrain.rows));
    // Derived again from the old origin and the whole-cell shift, so the stored origin agrees with
    // the samples just copied.
    fitted->origin = Point{round_to_tenth(ox + dc * s), round_to_tenth(oy + dr * s)};
    return fitted;
}

std::expected<BaseboardChange, std::string> validate_baseboard(const Project& project,
                                                               std::optional<Baseboard> proposal) {
    // No proposal means removing the baseboard, which is refused while a terrain exists.
    if (!proposal) {
        if (project.scenery.terrain) return fail("baseboard.error.terrain_needs_it");
        return BaseboardChange{};
    }
    Baseboard& board = *proposal;
    const std::size_t n = board.outline.size();
    // Comes first because the later steps take for granted that there are corners.
    if (n < min_baseboard_corners || n > max_baseboard_corners) return fail("baseboard.error.corners");
    if (!std::ranges::all_of(board.outline, finite_point)) return fail(invalid_error);
    if (board.template_ && !std::visit([](const auto& t) { return template_valid(t); }, *board.template_)) {
        return fail(invalid_error);
    }
    // An empty list stands for no margin on any edge and is widened to one empty slot per edge;
    // any other length that differs from the corner count is an error.
    if (board.edge_margins.empty()) {
        board.edge_margins.assign(n, std::nullopt);
    } else if (board.edge_margins.size() != n) {
        return fail(invalid_error);
    }
    if (auto margins = check_margins(board); !margins) return std::unexpected(std::move(margins.error()));
    // Done before the geometric checks, so that they judge the corners that will be stored.
    for (Point& corner : board.outline) corner = Point{round_to_tenth(corner.x), round_to_tenth(corner.y)};
    if (auto edges = check_edges(board.outline); !edges) return std::unexpected(std::move(edges.error()));
    if (outline_self_intersects(board.outline)) return fail("baseboard.error.self_intersecting");
    const double sum = outline_shoelace_sum(board.outline);
    // The sum is twice the area, so this refuses outlines enclosing less than 1 square unit.
    if (std::fabs(sum) < 2.0) return fail(degenerate_error);
    // Brings every outline to the same direction. The margins have to follow, or they would end up
    // on other edges.
    if (sum < 0.0) {
        std::ranges::reverse(board.outline);
        board.edge_margins = reverse_edge_margins(board.edge_margins);
    }

    BaseboardChange change;
    if (project.scenery.terrain) {
        // Uses the final, rounded outline, and must run before the board is moved into the result.
        auto fitted = fit_terrain(*project.scenery.terrain, board.outline);
        if (!fitted) return std::unexpected(std::move(fitted.error()));
        change.terrain = std::move(*fitted);
    }
    change.baseboard = std::move(board);
    return change;
}

void baseboard_to_json(Project& project, BaseboardChange change) {
    project.baseboard = std::move(change.baseboard);
    project.infra.notify().value_changed("baseboard", baseboard_value(project.baseboard));
    // A change without a terrain leaves the present one in place; it does not remove it.
    if (!change.terrain) return;
    // An unchanged grid is neither stored nor handed on, so an edit that does not alter the
    // terrain reports only the baseboard.
    if (project.scenery.terrain && same_terrain(*change.terrain, *project.scenery.terrain)) return;
    project.scenery.terrain = std::move(change.terrain);
    terrain_to_json(project);
}

}  // namespace velmora
