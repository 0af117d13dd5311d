// Sensor commands: the detectors laid on the network, their covered stretches, and a simulated
// report that travels the road of a real one.
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/logger.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "events/event_values.hpp"
#include "model/project.hpp"
#include "network/sensors.hpp"
#include "platform/decimal_text.hpp"
#include "project/document/infrastructure_writer.hpp"
#include "project/document/rolling_stock_reader.hpp"
#include "project/document/track_reader.hpp"
#include "project/history.hpp"
#include "stations/hardware_events.hpp"

namespace velmora {
namespace {

// One text for the three commands that refuse an unknown sensor, so the page sees the same words
// from update, delete and toggle.
constexpr std::string_view sensor_not_found = "Sensor not found";

// Copies the text into the error, so the view only has to live for the length of the call.
CommandResult refused(std::string_view text) { return std::unexpected(CommandError(std::string(text))); }

// What the page may set of a sensor; its id and state are the network's.
struct SensorPlacement {
    // Callers fill this by position as {address, inverted, from, to, block}. The two ends share
    // one type, so exchanging them here or in a call still compiles and swaps the ends of the
    // stretch.
    SensorAddress address;
    bool inverted = false;
    NetworkPosition from;
    NetworkPosition to;
    std::optional<BlockID> block;
};

// Overwrites all five settings, so an absent block clears the one the sensor had. Neither id nor
// state is written, which is how an update keeps both.
void place(Sensor& sensor, const SensorPlacement& placement) {
    sensor.address = placement.address;
    sensor.is_inverted = placement.inverted;
    sensor.from = placement.from;
    sensor.to = placement.to;
    sensor.block_id = placement.block;
}

CommandResult get_sensors(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // The ids are copied while locked; the JSON is built after the unlock, so other commands wait
    // only for the copy.
    std::vector<std::uint32_t> ids = shared.project.infra.sensors.sorted_ids();
    lock.unlock();
    return nlohmann::json(ids);
}

CommandResult get_sensor(SharedProject& shared, SensorID id) {
    std::unique_lock lock(shared.mutex);
    const Sensor* found = shared.project.infra.sensors.find(id);
    // An unknown id answers null here, not an error, unlike in the commands that change or toggle
    // a sensor. The lock's destructor releases the mutex on this early return.
    if (found == nullptr) return nullptr;
    // The pointer leads into the project and may dangle once the lock is gone, so the reply is
    // written from a copy.
    const Sensor sensor = *found;
    lock.unlock();
    return written_reply([&](JsonWriter& w) { write_json(w, sensor); });
}

CommandResult get_all_sensors(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    auto sensors = sorted_copies(shared.project.infra.sensors);
    lock.unlock();
    return array_reply(sensors, [](JsonWriter& w, const Sensor& sensor) { write_json(w, sensor); });
}

CommandResult get_all_sensor_segments(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    std::unordered_map<SensorID, std::vector<TrackSegment>> segments = shared.project.infra.network.sensor_segments;
    lock.unlock();
    // Starting from an object makes an empty table answer {} instead of null.
    nlohmann::json table = nlohmann::json::object();
    // JSON member names are strings, so each id becomes decimal text, and nlohmann::json sorts
    // them as text: 10 comes before 2. A sensor with no entry in sensor_segments gets no member.
    for (const auto& [sensor, covered] : segments) table[decimal_text(sensor)] = segments_value(covered);
    return table;
}

CommandResult create_sensor(const AppHandle& app, SharedProject& shared, SensorAddress address, bool inverted,
                            NetworkPosition from, NetworkPosition to, std::optional<BlockID> block) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // Recorded before the sensor goes in, so that the undo step holds the project without it.
    record_history(app, project, "history.add_sensor");
    Sensor sensor;
    place(sensor, {address, inverted, from, to, block});
    // The sensor is handed over with no id set; the id that add returns serves both the
    // publication and the reply.
    const SensorID id = project.infra.sensors.add(std::move(sensor));
    // Runs after the sensor is in the table and before the publication, so what is published
    // reflects the new placement.
    assign_sensors(project.infra);
    publish_sensor_with_segments(project.infra, id);
    mark_project_changed(app, project);
    return id;
}

CommandResult update_sensor(const AppHandle& app, SharedProject& shared, SensorID id, SensorAddress address,
                            bool inverted, NetworkPosition from, NetworkPosition to, std::optional<BlockID> block) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.update_sensor");
    Sensor* sensor = project.infra.sensors.find(id);
    if (sensor == nullptr) return refused(sensor_not_found);
    // The pointer from the lookup is still good: the lock is held and no sensor is added or
    // removed in between.
    place(*sensor, {address, inverted, from, to, block});
    assign_sensors(project.infra);
    publish_sensor_with_segments(project.infra, id);
    mark_project_changed(app, project);
    return nullptr;
}

CommandResult delete_sensor(const AppHandle& app, SharedProject& shared, SensorID id) {
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    record_history(app, project, "history.delete_sensor");
    if (project.infra.sensors.find(id) == nullptr) return refused(sensor_not_found);
    // Removal goes by id, and the lookup above serves only the refusal, so no pointer to the
    // removed sensor is left behind.
    project.infra.sensors.remove(id);
    assign_sensors(project.infra);
    project.infra.notify().sensor_removed(id);
    mark_project_changed(app, project);
    return nullptr;
}

// Sends the raw value that turns the sensor's state over once the event thread applies it,
// inverted or not. The model itself is not touched here.
CommandResult toggle_sensor(const AppHandle&, SharedProject& shared, SharedEventTx& events, SensorID id) {
    std::lock_guard lock(shared.mutex);
    const Sensor* sensor = shared.project.infra.sensors.find(id);
    if (sensor == nullptr) return refused(sensor_not_found);
    // True exactly when state equals is_inverted. With state on and not inverted it sends false;
    // with state off and inverted it also sends false, which the inversion turns into on.
    const bool active = !(sensor->state != sensor->is_inverted);
    std::expected<void, std::string> sent;
    {
        // The event mutex is taken inside the project mutex. Code that needs both must keep this
        // order, or two threads can block each other. The inner scope frees the sender before any
        // logging.
        std::lock_guard send_lock(events.mutex);
        sent = events.tx.send(HardwareEvent{sensor->address, active, EventOrigin::Simulated});
    }
    // A failed send is logged with its cause, while the page gets a fixed text. No undo step or
    // change mark has to be taken back, as none was made.
    if (!sent) {
        log_error("log.backend.sim_sensor_failed", log_params_1("error", sent.error()), "Backend");
        return refused("Failed to send simulated sensor event");
    }
    // The sensor is still read through the project here, so the project lock must last past this
    // line.
    log_info("log.backend.sim_sensor_toggled", log_params_1("address", sensor_address_text(sensor->address)), "Backend");
    return nullptr;
}

}  // namespace

void register_sensor_commands(CommandTable& table) {
    const auto project = [] { return state<SharedProject>("state"); };
    add_command(table, "get_sensors", Runs::Direct, get_sensors, project());
    add_command(table, "get_sensor", Runs::Direct, get_sensor, project(), arg("id", read_u32));
    add_command(table, "get_all_sensors", Runs::Direct, get_all_sensors, project());
    add_command(table, "get_all_sensor_segments", Runs::Direct, get_all_sensor_segments, project());
    // After the handler, the sources follow its parameters in order. Both positions use the same
    // reader, so only their order tells the start from the end.
    add_command(table, "create_sensor", Runs::Direct, create_sensor, app_handle(), project(),
                arg("address", sensor_address_from_value), arg("isInverted", read_bool),
                arg("from", network_position_from_value), arg("to", network_position_from_value),
                optional_arg("blockId", read_u32));
    add_command(table, "update_sensor", Runs::Direct, update_sensor, app_handle(), project(), arg("id", read_u32),
                arg("address", sensor_address_from_value), arg("isInverted", read_bool),
                arg("from", network_position_from_value), arg("to", network_position_from_value),
                optional_arg("blockId", read_u32));
    add_command(table, "delete_sensor", Runs::Direct, delete_sensor, app_handle(), project(), arg("id", read_u32));
    // The handler ignores the app handle but still has a parameter for it, so the two must be
    // removed together.
    add_command(table, "toggle_sensor", Runs::Direct, toggle_sensor, app_handle(), project(), state<SharedEventTx>("eventTxState"),
                arg("id", read_u32));
}

}  // namespace velmora
