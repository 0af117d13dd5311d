#pragma once

#include <vector>

#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"

namespace velmora {

// The track spans a train covers: nothing when it is off the network, its cached extent when
// there is one, else one zero-length span at its front position.
//
// Until train operation traces and caches extents itself, the cache is whatever was stored on the
// train, so a train that has not been traced is seen only at its front position.
std::vector<TrackSpan> extent_or_position(const Train& train);

// Sum over the spans of |to - from| x factor.
double covered_length(const std::vector<TrackSpan>& spans);

}  // namespace velmora
