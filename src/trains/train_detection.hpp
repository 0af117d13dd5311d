#pragma once

#include <optional>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"
#include "trains/train_motion.hpp"

namespace velmora {

// Two stretches meet when they lie on the same track, on different paths of it (the paths of a
// turnout share its body), or on the same path with overlapping closed intervals.
bool spans_meet(const TrackSpan& a, const TrackSpan& b);
bool any_spans_meet(const std::vector<TrackSpan>& a, const std::vector<TrackSpan>& b);

// Which way a train passes the sensor, relative to the sensor's block: +1 from the block's start
// boundary towards its end boundary, -1 against it; nothing when no moving train meets it.
// `after` chooses the spans covered at the end of the step rather than at its start.
std::optional<double> sensor_trigger_direction(const Infrastructure& infra, SensorID sensor,
                                               const std::vector<TrackSpan>& sensor_spans,
                                               const std::vector<MotionRecord>& records, bool after);

}  // namespace velmora
