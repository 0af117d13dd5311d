/*
 * Gathers the tables of a layout in one value, the saved entities first and then what is derived
 * or attached at run time.
 */
#pragma once

#include <memory>
#include <vector>

#include "catalogue/track_definition.hpp"
#include "network/network_types.hpp"
#include "project/entity_manager.hpp"
#include "project/infrastructure_types.hpp"
#include "project/project_listener.hpp"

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
    // Linking tracks looks pieces up here, so it must be built first.
    CatalogueTables catalogue;
    std::vector<UnknownTrackReference> unknown_track_references;
    NetworkTables network;

    // Dereferenced without a check: `listener` must not be null. Copies of the struct share one
    // listener.
    ProjectListener& notify() const { return *listener; }
};

}  // namespace velmora
