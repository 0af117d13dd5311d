/*
 * Keeps the stored layout tables beside the run-time tables and the listener that hears of
 * changes; a copy of the struct shares that listener.
 */
#pragma once

#include <memory>
#include <vector>

#include "model/entity_manager.hpp"
#include "model/infrastructure_types.hpp"
#include "model/network_types.hpp"
#include "model/project_listener.hpp"
#include "model/track_definition.hpp"

namespace velmora {

struct Infrastructure {
    // Saved members, in document order.
    EntityManager<TrackInstance> tracks;
    EntityManager<Connectivity> connectivities;
    EntityManager<Block> blocks;
    EntityManager<Sensor> sensors;
    EntityManager<Actuator> actuators;
    SpeedLimits speed_limits;
    EntityManager<Level> levels;

    // Run-time members, never saved.
    std::shared_ptr<ProjectListener> listener = std::make_shared<NoopProjectListener>();
    CatalogueTables catalogue;
    std::vector<UnknownTrackReference> unknown_track_references;
    NetworkTables network;

    // The constness of the shared pointer does not reach its target, so a const layout can still
    // publish; `listener` must not be null here.
    ProjectListener& notify() const { return *listener; }
};

}  // namespace velmora
