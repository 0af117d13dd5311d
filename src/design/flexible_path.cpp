/*
 * Measures a chain of Bezier nodes and builds a starting chain for a piece. flex_length adds up
 * segment_length over neighbouring nodes, which in turn samples bezier_point; default_flex_path
 * produces nodes in the same form, so its result can be measured directly.
 */
#include "design/flexible_path.hpp"

#include <cmath>

namespace velmora {
namespace {

// Chords cut across bends, so the sum never exceeds the curve's true length; changing this count
// changes the measured length of curved tracks.
constexpr int chords_per_segment = 30;

Point bezier_point(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double t) {
    const double u = 1.0 - t;
    const double a = u * u * u;
    const double b = 3.0 * u * u * t;
    const double c = 3.0 * u * t * t;
    const double d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

double segment_length(const FlexNode& start, const FlexNode& end) {
    const Point& p0 = start.position;
    const Point& p1 = start.right_handle.value_or(p0);
    const Point& p3 = end.position;
    const Point& p2 = end.left_handle.value_or(p3);
    double length = 0.0;
    Point previous = p0;
    for (int j = 1; j <= chords_per_segment; ++j) {
        const Point next = bezier_point(p0, p1, p2, p3, static_cast<double>(j) / chords_per_segment);
        const double dx = next.x - previous.x;
        const double dy = next.y - previous.y;
        length += std::sqrt(dx * dx + dy * dy);
        previous = next;
    }
    return length;
}

Point third_of_the_way(const Point& from, const Point& to) {
    return {from.x + (to.x - from.x) / 3.0, from.y + (to.y - from.y) / 3.0};
}

}  // namespace

double flex_length(const std::vector<FlexNode>& path) {
    double total = 0.0;
    for (std::size_t i = 1; i < path.size(); ++i) total += segment_length(path[i - 1], path[i]);
    return total;
}

std::optional<std::vector<FlexNode>> default_flex_path(const CatalogueTables& catalogue,
                                                       const TrackDefinition& definition) {
    if (definition.ports.size() < 2) return std::nullopt;
    const TrackPort* first = find_port(catalogue, definition.ports[0]);
    const TrackPort* second = find_port(catalogue, definition.ports[1]);
    if (first == nullptr || second == nullptr) return std::nullopt;
    const Point a = first->position;
    const Point b = second->position;
    // Handles at the thirds make the segment straight and evenly paced: ports at (0, 0) and (300,
    // 0) get handles at 100 and 200, and flex_length gives 300, up to rounding.
    return std::vector<FlexNode>{
        FlexNode{a, std::nullopt, third_of_the_way(a, b)},
        FlexNode{b, third_of_the_way(b, a), std::nullopt},
    };
}

}  // namespace velmora
