#pragma once

// The shape of a flexible track: a chain of cubic Bezier segments between nodes, measured the
// same way everywhere so that a drawn length never depends on who computed it.

#include <optional>
#include <vector>

#include "model/infrastructure_types.hpp"
#include "model/track_definition.hpp"

namespace velmora {

// Each segment is measured as 30 straight chords between the curve's points at t = k/30; the
// total is the sum over consecutive node pairs, 0 for fewer than two nodes. A missing handle
// puts that control point on its own node.
double flex_length(const std::vector<FlexNode>& path);

// Two nodes on the piece's first two ports, handles a third of the chord towards each other.
// Nothing when the piece has fewer than two ports or either is not in the catalogue.
std::optional<std::vector<FlexNode>> default_flex_path(const CatalogueTables& catalogue,
                                                       const TrackDefinition& definition);

}  // namespace velmora
