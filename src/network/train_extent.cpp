#include "network/train_extent.hpp"

namespace velmora {

std::vector<TrackSpan> extent_or_position(const Train& train) {
    if (train.status.kind == TrainStatus::Kind::OffNetwork) return {};
    if (!train.extent.empty()) return train.extent;
    const NetworkPosition& front = train.position;
    return {TrackSpan{front.track_id, front.path_id, front.abscissa, front.abscissa, 1.0}};
}

}  // namespace velmora
