/*
 * Turns the state stored on a train into the spans it covers, and measures spans. The off-network
 * test comes first, so a cached extent left on such a train is ignored.
 */
#include "network/train_extent.hpp"

#include <cmath>

namespace velmora {

std::vector<TrackSpan> extent_or_position(const Train& train) {
    if (train.status.kind == TrainStatus::Kind::OffNetwork) return {};
    if (!train.extent.empty()) return train.extent;
    const NetworkPosition& front = train.position;
    return {TrackSpan{front.track_id, front.path_id, front.abscissa, front.abscissa, 1.0}};
}

double covered_length(const std::vector<TrackSpan>& spans) {
    double sum = 0.0;
    for (const TrackSpan& span : spans) sum += std::abs(span.to - span.from) * span.length_factor;
    return sum;
}

}  // namespace velmora
