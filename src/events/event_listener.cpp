/*
 * Turns model notifications into "project-update" events for the interface. A callback builds the
 * JSON value of what changed and pairs it with a dotted path, and emit_project_update wraps both
 * in one text payload for the emitter. Single entities are sent under a path ending in their id,
 * with null standing for removal, while lists and tables are sent whole and replace the earlier
 * value. The listener keeps no model state of its own, only the emitter.
 */
#include "events/event_listener.hpp"

#include <string>

#include "events/event_values.hpp"
#include "network/connectivity.hpp"
#include "platform/decimal_text.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

using nlohmann::json;

void emit_project_update(const EventEmitter& emit, std::string_view path, const json& value) {
    // Capturing by reference is enough, because the callback runs before this call returns.
    emit_project_update(emit, path, [&value](JsonWriter& writer) { writer.value(value); });
}

void emit_project_update(const EventEmitter& emit, std::string_view path,
                         const std::function<void(JsonWriter&)>& write_value) {
    // With an empty emitter the value is not even written: write_value is never called.
    if (!emit) return;
    std::string payload;
    JsonWriter writer(payload);
    writer.begin_object();
    writer.key("path");
    writer.string(path);
    writer.key("value");
    // The callback must write exactly one complete value here, since it fills the member whose key
    // was just written.
    write_value(writer);
    writer.end_object();
    // The object is closed before the text is moved away; the writer was built on this string and
    // must not be used afterwards.
    emit("project-update", std::move(payload));
}

// The prefix has to end in a dot, as the id is appended directly: "infra.blocks.entities." and 5
// give "infra.blocks.entities.5".
void UiProjectListener::send_entity(std::string_view prefix, std::uint32_t id, const json& value) const {
    std::string path(prefix);
    path += decimal_text(id);
    send(path, value);
}

void UiProjectListener::tracks_changed(std::vector<TrackInstance> updated, std::vector<TrackID> removed) {
    for (const auto& track : updated) send_entity("infra.tracks.entities.", track.id, track_value(track));
    // Removals follow updates, so an id present in both lists ends as null.
    for (TrackID id : removed) send_entity("infra.tracks.entities.", id, nullptr);
}

void UiProjectListener::locomotive_changed(LocomotiveView view) {
    send_entity("locomotives.entities.", view.locomotive.id, locomotive_view_value(view));
}

void UiProjectListener::locomotive_removed(LocomotiveID id) { send_entity("locomotives.entities.", id, nullptr); }

void UiProjectListener::sensor_changed(const Sensor& sensor, std::optional<std::vector<TrackSegment>> segments) {
    send_entity("infra.sensors.entities.", sensor.id, sensor_value(sensor));
    // Without segments no event is sent for them, so the interface keeps those it last received.
    if (segments) send_entity("sensorSegments.", sensor.id, segments_value(*segments));
}

void UiProjectListener::sensor_removed(SensorID id) {
    send_entity("infra.sensors.entities.", id, nullptr);
    // Segments live under a path of their own, so clearing the sensor entry alone would leave them
    // behind.
    send_entity("sensorSegments.", id, nullptr);
}

void UiProjectListener::block_changed(Block block) { send_entity("infra.blocks.entities.", block.id, block_value(block)); }

void UiProjectListener::block_removed(BlockID id) { send_entity("infra.blocks.entities.", id, nullptr); }

void UiProjectListener::actuator_changed(Actuator actuator) {
    send_entity("infra.actuators.entities.", actuator.id, actuator_value(actuator));
}

void UiProjectListener::actuator_removed(ActuatorID id) { send_entity("infra.actuators.entities.", id, nullptr); }

void UiProjectListener::connections_changed(std::vector<PortLink> links) { send("infra.connections", port_links_value(links)); }

void UiProjectListener::travel_queue_changed(std::vector<TravelRequest> queue) {
    // Started as an array so that an empty queue is sent as [] and not as null.
    json list = json::array();
    for (const auto& request : queue) list.push_back(travel_request_value(request));
    send("travels.queued", list);
}

void UiProjectListener::active_travels_changed(std::map<TrainID, Travel> travels) {
    send("travels.active.entities", active_travels_value(travels));
}

void UiProjectListener::active_travel_changed(TrainID train, Travel travel) {
    send_entity("travels.active.entities.", train, travel_value(travel));
}

void UiProjectListener::active_travel_removed(TrainID train) { send_entity("travels.active.entities.", train, nullptr); }

// Deliberately sends nothing; finished travels reach the interface as a whole list through
// finished_travels_changed.
void UiProjectListener::travel_finished(Travel) {}

void UiProjectListener::finished_travels_changed(std::vector<Travel> travels) {
    json list = json::array();
    for (const auto& travel : travels) list.push_back(travel_value(travel));
    send("travels.finished", list);
}

void UiProjectListener::routes_changed(std::vector<Route> routes) { send("infra.routes.entities", route_table_value(routes)); }

void UiProjectListener::connectivity_issues_changed(std::vector<ConnectivityIssue> issues) {
    // Uses the writer form, which keeps members in written order, where a json object would sort
    // them by key.
    emit_project_update(emit_, "infra.connectivityIssues",
                        [&issues](JsonWriter& writer) { write_connectivity_issues(writer, issues); });
}

void UiProjectListener::execution_mode_changed(bool simulation) { send("mode", execution_mode_name(simulation)); }

void UiProjectListener::interaction_mode_changed(InteractionMode mode) { send("interaction_mode", interaction_mode_name(mode)); }

// Path and value pass through unchanged, so the caller supplies the full dotted path.
void UiProjectListener::value_changed(std::string path, json value) { send(path, value); }

}  // namespace velmora
