/*
 * Declares the notifications through which model changes go out, and an implementation that drops
 * them all. Infrastructure holds one listener behind a shared pointer, starts with the dropping
 * one and hands it out through notify(). Changed objects travel whole and removals as bare ids.
 * The operations are pure virtual, so a new one needs an override in each concrete listener, the
 * dropping one included, or that class can no longer be created.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/infrastructure_types.hpp"
#include "model/network_types.hpp"
#include "model/rolling_stock.hpp"
#include "model/travel_records.hpp"
#include "model/view_state.hpp"

namespace velmora {

// How every change of the model reaches whoever shows it. Operations may be called from any
// thread; each takes its arguments over, so callers hand in copies, never references into the model.
class ProjectListener {
public:
    // Virtual, so that deleting a listener through a base pointer runs the destructor of the
    // implementation.
    virtual ~ProjectListener() = default;
    // One call can carry both halves of a change: with track 7 moved and track 9 deleted,
    // `updated` holds 7 whole and `removed` holds just the id 9.
    virtual void tracks_changed(std::vector<TrackInstance> updated, std::vector<TrackID> removed) = 0;
    virtual void locomotive_changed(LocomotiveView view) = 0;
    virtual void locomotive_removed(LocomotiveID id) = 0;
    // The sensor comes by reference, so an implementation that keeps it beyond the call has to
    // copy it.
    virtual void sensor_changed(const Sensor& sensor, std::optional<std::vector<TrackSegment>> segments) = 0;
    virtual void sensor_removed(SensorID id) = 0;
    virtual void block_changed(Block block) = 0;
    virtual void block_removed(BlockID id) = 0;
    virtual void actuator_changed(Actuator actuator) = 0;
    virtual void actuator_removed(ActuatorID id) = 0;
    virtual void connections_changed(std::vector<PortLink> links) = 0;
    virtual void travel_queue_changed(std::vector<TravelRequest> queue) = 0;
    // The map iterates in ascending train id; the two operations after it concern one train each.
    virtual void active_travels_changed(std::map<TrainID, Travel> travels) = 0;
    virtual void active_travel_changed(TrainID train, Travel travel) = 0;
    virtual void active_travel_removed(TrainID train) = 0;
    virtual void travel_finished(Travel travel) = 0;
    virtual void finished_travels_changed(std::vector<Travel> travels) = 0;
    virtual void routes_changed(std::vector<Route> routes) = 0;
    virtual void connectivity_issues_changed(std::vector<ConnectivityIssue> issues) = 0;
    // True stands for Simulation and false for Normal, as in Project::simulation.
    virtual void execution_mode_changed(bool simulation) = 0;
    virtual void interaction_mode_changed(InteractionMode mode) = 0;
    // The value travels as JSON, so the compiler checks neither its shape nor the path.
    virtual void value_changed(std::string path, nlohmann::json value) = 0;
};

// Installed in every project that is not (yet) the open one, so that nothing is published while
// a project is being built or read.
class NoopProjectListener final : public ProjectListener {
public:
    // Only the bodies are empty: arguments taken by value are still built and destroyed on each
    // call.
    void tracks_changed(std::vector<TrackInstance>, std::vector<TrackID>) override {}
    void locomotive_changed(LocomotiveView) override {}
    void locomotive_removed(LocomotiveID) override {}
    void sensor_changed(const Sensor&, std::optional<std::vector<TrackSegment>>) override {}
    void sensor_removed(SensorID) override {}
    void block_changed(Block) override {}
    void block_removed(BlockID) override {}
    void actuator_changed(Actuator) override {}
    void actuator_removed(ActuatorID) override {}
    void connections_changed(std::vector<PortLink>) override {}
    void travel_queue_changed(std::vector<TravelRequest>) override {}
    void active_travels_changed(std::map<TrainID, Travel>) override {}
    void active_travel_changed(TrainID, Travel) override {}
    void active_travel_removed(TrainID) override {}
    void travel_finished(Travel) override {}
    void finished_travels_changed(std::vector<Travel>) override {}
    void routes_changed(std::vector<Route>) override {}
    void connectivity_issues_changed(std::vector<ConnectivityIssue>) override {}
    void execution_mode_changed(bool) override {}
    void interaction_mode_changed(InteractionMode) override {}
    void value_changed(std::string, nlohmann::json) override {}
};

}  // namespace velmora
