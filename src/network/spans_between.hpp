#pragma once

#include <optional>
#include <span>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"

namespace velmora {

// The stretch of plain track (pieces with a single path) from one network position to another,
// walked in whichever direction suits best. With an allowed list, the first walk that stays on
// those tracks is preferred, even when it is the longer one. Nothing when either position is on
// a multi-path piece or no walk reaches the second position.
std::optional<std::vector<TrackSegment>> spans_between(const Infrastructure& infra, const NetworkPosition& from,
                                                       const NetworkPosition& to,
                                                       std::optional<std::span<const TrackID>> allowed = std::nullopt);

}  // namespace velmora
