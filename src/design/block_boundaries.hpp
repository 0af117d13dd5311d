#pragma once

// Moving a block's boundaries: the block takes its new ends at once, and its sensors follow
// them when a path joins the new ends, so that a sensor which lay at an end of the block still
// lies at that end.

#include <optional>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"

namespace velmora {

// The length of a track path: a flexible track's own length, else the catalogue's.
std::optional<double> track_path_length(const Infrastructure& infra, TrackID track, PathID path);

// Where a boundary port lies on the network: on the first step of `steps` on its track whose
// path touches it, else on the first path of the piece that does; at 0 where the path begins
// there, else at its length.
std::optional<NetworkPosition> port_network_position(const Infrastructure& infra, PortReference port,
                                                     const std::vector<PathStep>& steps);

// Whether a position lies within 0.5 mm of the port's end of its path, raw or trimmed.
bool position_at_port(const Infrastructure& infra, const NetworkPosition& position, PortReference port);

// Stores the new boundaries (published at once), then moves the block's sensors onto them.
// Nothing is recomputed: the caller rebuilds the derived tables. False for an unknown block.
bool move_block_boundaries(Infrastructure& infra, BlockID block, PortReference from, PortReference to);

}  // namespace velmora
