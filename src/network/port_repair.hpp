#pragma once

// Repair of connection ends and block boundaries that name a port their track's piece lacks,
// each mapped by position onto the piece's ports.

#include <cstddef>
#include <expected>
#include <string>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"

namespace velmora {

// Per track: the used ports (connection ends and block boundaries) sorted ascending; one that
// the piece lacks maps to the piece's port at the same position, unless the piece has fewer
// ports than the track uses, or a connection of the track already ends on that port (two
// connections cannot share one port). Fails with "Definition not found for {vendor}
// {reference}" on a track without a piece.
std::expected<PortRemapTable, std::string> positional_port_remaps(const Infrastructure& infra);

// Rewrites the mapped connection ends and block boundaries in place and gives the number of
// connection ends changed; boundaries are not counted. Nothing is rebuilt or published.
std::size_t apply_port_remaps(Infrastructure& infra, const PortRemapTable& remaps);

}  // namespace velmora
