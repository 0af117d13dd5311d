#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/infrastructure.hpp"
#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"
#include "trains/train_extent.hpp"

namespace velmora {

// A train's front follows at most this many paths in one step, so that no distance, however
// large, keeps the walk going under the project lock.
inline constexpr std::size_t trajectory_path_limit = 1'000;

struct Trajectory {
    std::vector<TrackSpan> swept;           // pieces passed, oriented the way the front moved
    std::optional<std::string> derailment;  // why the front could not go on
};

// Moves the front of the train by `distance` mm of real length (negative backwards) across port
// links and turnouts. On a failure the front goes back to where it was, except at an
// unconnected end, where it stops on that end.
Trajectory follow_trajectory(Train& train, const Infrastructure& infra, double distance);

// In sensor mode the front may not enter a block before that block is reserved for the train and
// its sensors report it: the distance is cut to stop on the boundary of the first block that is
// not.
double sensor_mode_distance(const Train& train, const Infrastructure& infra, double distance);

struct ExtentMove {
    std::vector<TrackSpan> swept;
    double sweep_sign = 0.0;
};

// Brings the extent up to date after the front moved over `pieces`, by extending it at the end
// that leads and trimming it at the other.
ExtentMove update_extent_after_move(Train& train, const Infrastructure& infra, const std::vector<TrackSpan>& pieces,
                                    const std::vector<VehicleLength>& lengths);

}  // namespace velmora
