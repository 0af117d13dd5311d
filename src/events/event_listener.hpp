#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/project_listener.hpp"

namespace velmora {

class JsonWriter;

// Sends one event with its payload text to every web view of the application. It only enqueues:
// the shell delivers events in order on the main thread.
using EventEmitter = std::function<void(std::string_view event, std::string payload)>;

// Writes {"path", "value"} as compact text and emits it as "project-update". A failure of the
// emitter is not the model's concern: the interface catches up on the next event for the path.
void emit_project_update(const EventEmitter& emit, std::string_view path, const nlohmann::json& value);
// The same with a value whose members keep the order in which write_value writes them.
void emit_project_update(const EventEmitter& emit, std::string_view path,
                         const std::function<void(JsonWriter&)>& write_value);

// Turns every change of the model into "project-update" events with a dotted path and a value.
class UiProjectListener final : public ProjectListener {
public:
    explicit UiProjectListener(EventEmitter emit) : emit_(std::move(emit)) {}

    void tracks_changed(std::vector<TrackInstance> updated, std::vector<TrackID> removed) override;
    void locomotive_changed(LocomotiveView view) override;
    void locomotive_removed(LocomotiveID id) override;
    void sensor_changed(const Sensor& sensor, std::optional<std::vector<TrackSegment>> segments) override;
    void sensor_removed(SensorID id) override;
    void block_changed(Block block) override;
    void block_removed(BlockID id) override;
    void actuator_changed(Actuator actuator) override;
    void actuator_removed(ActuatorID id) override;
    void connections_changed(std::vector<PortLink> links) override;
    void travel_queue_changed(std::vector<TravelRequest> queue) override;
    void active_travels_changed(std::map<TrainID, Travel> travels) override;
    void active_travel_changed(TrainID train, Travel travel) override;
    void active_travel_removed(TrainID train) override;
    void travel_finished(Travel travel) override;
    void finished_travels_changed(std::vector<Travel> travels) override;
    void routes_changed(std::vector<Route> routes) override;
    void connectivity_issues_changed(std::vector<ConnectivityIssue> issues) override;
    void execution_mode_changed(bool simulation) override;
    void interaction_mode_changed(InteractionMode mode) override;
    void value_changed(std::string path, nlohmann::json value) override;

private:
    void send(std::string_view path, const nlohmann::json& value) const { emit_project_update(emit_, path, value); }
    void send_entity(std::string_view prefix, std::uint32_t id, const nlohmann::json& value) const;

    EventEmitter emit_;
};

}  // namespace velmora
