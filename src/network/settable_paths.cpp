/*
 * Decides whether the tracks along a route can be brought onto the paths it needs. The constructor
 * gathers the actuator roles of each track once, so actuators added later are not seen, while
 * active paths are read afresh on every question. first_unsettable puts each step to unsettable
 * and stops at the first refusal.
 */
#include "network/settable_paths.hpp"

#include <algorithm>
#include <vector>

namespace velmora {

SettablePaths::SettablePaths(const Infrastructure& infra) : infra_(infra) {
    for (const auto& [_, actuator] : infra.actuators.entities) roles_[actuator.track_id].insert(actuator.role);
}

std::optional<UnsettablePath> SettablePaths::unsettable(TrackID track, PathID path) const {
    const TrackPath* found = find_path(infra_.catalogue, path);
    if (found == nullptr || found->required_settings.empty()) return std::nullopt;
    const TrackInstance* placed = infra_.tracks.find(track);
    // Tested before the roles, so a turnout without actuators still passes on the path it stands
    // on.
    if (placed != nullptr && placed->active_path_id == path) return std::nullopt;
    const auto roles = roles_.find(track);
    std::vector<std::string> missing;
    for (const auto& [role, _] : found->required_settings) {
        if (roles == roles_.end() || !roles->second.contains(role)) missing.push_back(role);
    }
    if (missing.empty()) return std::nullopt;
    // Taking the smallest name makes the answer independent of the order the settings are visited
    // in.
    return UnsettablePath{track, path, *std::ranges::min_element(missing)};
}

std::optional<UnsettablePath> SettablePaths::first_unsettable(const Route& route) const {
    for (const RouteStep& step : route.path) {
        if (auto found = unsettable(step.track_id, step.path_id)) return found;
    }
    return std::nullopt;
}

}  // namespace velmora
