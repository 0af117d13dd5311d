/*
 * Decides whether stretches of track touch and which way a train passes a sensor. The direction is
 * sought first in what the trains swept during the step, then in what they covered at one end of
 * it, and the first span that meets the sensor settles the answer.
 */
#include "trains/train_detection.hpp"

#include <algorithm>

#include "network/blocks.hpp"
#include "network/sensors.hpp"

namespace velmora {

bool spans_meet(const TrackSpan& a, const TrackSpan& b) {
    if (a.track_id != b.track_id) return false;
    if (a.path_id != b.path_id) return true;
    // Spans may run either way, so their ends are ordered first; 300 to 100 and 300 to 500 meet at
    // 300.
    return std::min(a.from, a.to) <= std::max(b.from, b.to) && std::min(b.from, b.to) <= std::max(a.from, a.to);
}

bool any_spans_meet(const std::vector<TrackSpan>& a, const std::vector<TrackSpan>& b) {
    for (const TrackSpan& x : a) {
        for (const TrackSpan& y : b) {
            if (spans_meet(x, y)) return true;
        }
    }
    return false;
}

std::optional<double> sensor_trigger_direction(const Infrastructure& infra, SensorID sensor_id,
                                               const std::vector<TrackSpan>& sensor_spans,
                                               const std::vector<MotionRecord>& records, bool after) {
    const Sensor* sensor = infra.sensors.find(sensor_id);
    if (sensor == nullptr || !sensor->block_id || sensor_spans.empty()) return std::nullopt;

    // The outer optional is empty when the search must go on; an empty inner one ends it, for a
    // span that meets the sensor but has no known direction in the block.
    auto judge = [&](const TrackSpan& candidate, double multiplier) -> std::optional<std::optional<double>> {
        if (candidate.to == candidate.from) return std::nullopt;
        const double m = (candidate.to > candidate.from ? 1.0 : -1.0) * multiplier;
        if (m == 0.0) return std::nullopt;
        const bool meets = std::any_of(sensor_spans.begin(), sensor_spans.end(),
                                       [&](const TrackSpan& s) { return spans_meet(s, candidate); });
        if (!meets) return std::nullopt;
        const auto along = direction_in_block(infra, *sensor->block_id, candidate.track_id, candidate.path_id);
        if (!along) return std::optional<double>{};
        return std::optional<double>{m * *along};
    };

    for (const MotionRecord& record : records) {
        for (const TrackSpan& span : record.swept) {
            if (auto found = judge(span, 1.0)) return *found;
        }
    }
    // Covered spans point the way the train faces, so the sweep sign turns them into the way it
    // moves; a sign of 0 rules the record out.
    for (const MotionRecord& record : records) {
        for (const TrackSpan& span : after ? record.covered_after : record.covered_before) {
            if (auto found = judge(span, record.sweep_sign)) return *found;
        }
    }
    return std::nullopt;
}

}  // namespace velmora
