#pragma once

// The baseboard outline: checked, normalised (corners on 0.1 mm, counter-clockwise) and
// installed with the terrain refitted to it.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "model/project.hpp"

namespace velmora {

inline constexpr std::size_t min_baseboard_corners = 3;
inline constexpr std::size_t max_baseboard_corners = 64;

// What installing a proposal changes: the normalised baseboard (none for a removal) and, when the
// project has a terrain and keeps a baseboard, the terrain fitted to the new outline.
struct BaseboardChange {
    std::optional<Baseboard> baseboard;
    std::optional<Terrain> terrain;
};

// Checks a proposal (none removes the baseboard) and returns what installing it changes, or the
// first error key. Reads only the project's terrain and changes nothing.
std::expected<BaseboardChange, std::string> validate_baseboard(const Project& project,
                                                               std::optional<Baseboard> proposal);

// Installs the change: the baseboard is replaced (or removed) and published as "baseboard"; a
// fitted terrain replaces the current one and is published only when it differs from it.
void baseboard_to_json(Project& project, BaseboardChange change);

// Whether the closed outline crosses, touches or folds back on itself; exact comparisons.
bool outline_self_intersects(const std::vector<Point>& corners);

// Twice the signed area: the sum of x(k) y(k+1) - x(k+1) y(k) over every edge; -0 for no corners.
double outline_shoelace_sum(const std::vector<Point>& corners);

// The edge margins once the corner order has been reversed: new entry k is old entry
// (n - 2 - k) mod n, so that every edge keeps its own margin.
std::vector<std::optional<double>> reverse_edge_margins(const std::vector<std::optional<double>>& margins);

// A new grid on the old one's lines and cell size spanning the outline's bounding box, holding the
// old heights and flags where the two overlap. The stored cell size is checked before anything is
// divided by it ("terrain.error.invalid_cell_size"); more than 1,000,000 samples fail with
// "terrain.error.too_large".
std::expected<Terrain, std::string> fit_terrain(const Terrain& terrain, const std::vector<Point>& outline);

}  // namespace velmora
