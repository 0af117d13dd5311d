#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "model/network_types.hpp"
#include "model/infrastructure.hpp"

namespace velmora {

// A track path of a route that automatic operation cannot have a train run over: the track
// stands on another path, and nothing on it can give a setting the path needs.
struct UnsettablePath {
    TrackID track_id = 0;
    PathID path_id = 0;
    std::string role;  // the first setting, by role order, that no actuator of the track plays
    bool operator==(const UnsettablePath&) const = default;
};

// Which paths can be set, answered from the roles the actuators of each track play, gathered
// once. A turnout without a motor keeps its path whatever is ordered, so a route that needs its
// other path would take the train off that route; the path it stands on may be used.
class SettablePaths {
public:
    explicit SettablePaths(const Infrastructure& infra);

    // Nothing when the track stands on the path already or every setting of the path has an
    // actuator of its role on the track; an unknown path counts as settable (it needs nothing).
    std::optional<UnsettablePath> unsettable(TrackID track, PathID path) const;
    // The first step of the route, in travel order, whose path cannot be set.
    std::optional<UnsettablePath> first_unsettable(const Route& route) const;

private:
    const Infrastructure& infra_;
    std::unordered_map<TrackID, std::unordered_set<std::string>> roles_;
};

}  // namespace velmora
