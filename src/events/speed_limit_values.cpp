/*
 * Builds the speed limit table as JSON and publishes it through the infrastructure's notifier.
 */
#include "events/speed_limit_values.hpp"

#include <string>

#include "events/event_values.hpp"
#include "platform/decimal_text.hpp"

namespace velmora {

namespace {

template <class Map>
void add_limit_map(nlohmann::json& value, const char* name, const Map& map) {
    // An empty map adds no member, so a table without limits becomes {}. A track 7 limited to 40
    // becomes {"tracks": {"7": 40.0}}.
    if (map.empty()) return;
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [id, limit] : map) object[decimal_text(id)] = number_value(limit);
    value[name] = std::move(object);
}

}  // namespace

nlohmann::json speed_limits_value(const SpeedLimits& limits) {
    nlohmann::json value = nlohmann::json::object();
    add_limit_map(value, "tracks", limits.tracks);
    add_limit_map(value, "blocks", limits.blocks);
    add_limit_map(value, "diverging", limits.diverging);
    return value;
}

// Sends the table whole rather than a difference, so a removed limit shows by its absence.
void publish_speed_limits(const Infrastructure& infra) {
    infra.notify().value_changed("infra.speedLimits", speed_limits_value(infra.speed_limits));
}

}  // namespace velmora
