#pragma once

#include <nlohmann/json.hpp>

#include "model/infrastructure.hpp"

namespace velmora {

// {"tracks", "blocks", "diverging"}, each only when its map has an entry, keyed by decimal id.
nlohmann::json speed_limits_value(const SpeedLimits& limits);

// Publishes the whole table as "infra.speedLimits" after a change of it.
void publish_speed_limits(const Infrastructure& infra);

}  // namespace velmora
