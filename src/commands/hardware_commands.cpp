// Hardware commands: the command-station configuration and what the driven station reports.
#include <map>
#include <string>
#include <vector>

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "commands/reply_text.hpp"
#include "events/hardware_values.hpp"
#include "events/station_values.hpp"
#include "model/command_station.hpp"
#include "model/project.hpp"
#include "platform/serial_ports.hpp"
#include "project/document/hardware_reader.hpp"
#include "project/document/hardware_writer.hpp"
#include "project/history.hpp"
#include "stations/hardware_validation.hpp"
#include "stations/station_factory.hpp"

namespace velmora {
namespace {

using nlohmann::json;

// Copies the configuration under the lock and writes the JSON from that copy after unlocking, so
// building the text does not hold the project. The three getters below that ask the station follow
// the same pattern.
CommandResult get_hardware_config(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    HardwareConfig hardware = shared.project.hardware;
    lock.unlock();
    return written_reply([&](JsonWriter& w) { write_json(w, hardware); });
}

CommandResult get_station_statuses(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // The station is asked under the lock because update_hardware_config rebuilds it under the
    // same lock. Plain auto gives this function a local of its own to read once the lock is
    // released.
    auto statuses = shared.project.command_station->station_statuses();
    lock.unlock();
    return station_statuses_value(statuses);
}

CommandResult get_track_powers(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    auto powers = shared.project.command_station->track_powers();
    lock.unlock();
    return track_powers_value(powers);
}

CommandResult get_station_details(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    auto details = shared.project.command_station->station_details();
    lock.unlock();
    // Only the Lenz interface has details to give.
    return station_details_map_value(details);
}

CommandResult get_missing_locomotives(SharedProject& shared) {
    std::unique_lock lock(shared.mutex);
    // Worked out from the whole project at each call, so it has to finish before the unlock; only
    // the resulting list is used afterwards.
    std::vector<MissingLocomotive> missing = missing_locomotives(shared.project);
    lock.unlock();
    return missing_locomotives_value(missing);
}

// Pairs each locomotive's name with its address for check_locomotive_addresses, in the order of
// the sorted ids, so the same project gives the check the same list. The caller holds the project
// lock.
std::vector<NamedAddress> named_addresses(const Project& project) {
    std::vector<NamedAddress> out;
    for (LocomotiveID id : project.locomotives.sorted_ids()) {
        // The id comes from the same table under the same lock, so the lookup finds a record and
        // can be dereferenced directly.
        const Locomotive& locomotive = *project.locomotives.find(id);
        out.push_back({locomotive.name, locomotive.address});
    }
    return out;
}

// Sending back the configuration the page already shows changes nothing: no undo step, and the
// running station keeps its connection.
CommandResult update_hardware_config(const AppHandle& app, SharedProject& shared, HardwareConfig config) {
    // This check needs only the argument, so it runs before the lock is taken. The optional holds
    // the refusal: a value means failure, an empty one means the check passed.
    if (auto refused = validate_hardware_config(config.command_stations)) {
        return std::unexpected(CommandError(std::move(*refused)));
    }
    std::lock_guard lock(shared.mutex);
    Project& project = shared.project;
    // This comes before the address check, so sending back an unchanged configuration succeeds
    // even when that check would refuse it.
    if (project.hardware.command_stations == config.command_stations) return nullptr;
    // Refused rather than warned: a locomotive the new station cannot carry would be driven as
    // another one, or not at all, and the refusal names what to change first.
    if (auto refused = check_locomotive_addresses(config.command_stations, named_addresses(project))) {
        return std::unexpected(CommandError(std::move(*refused)));
    }
    // Recorded after both refusals, so a refused configuration adds no undo step, and before the
    // assignment, so the step holds the old configuration.
    record_history(app, project, "history.update_hardware");
    project.hardware = std::move(config);
    // The rebuild is given only the project, so the new configuration has to be stored first.
    rebuild_command_station(project);
    // Reads the stored configuration, because config was moved from by the assignment above.
    project.infra.notify().value_changed("hardware", hardware_config_value(project.hardware));
    mark_project_changed(app, project);
    return nullptr;
}

// The station's own report of the power reaches the page through the execution loop.
CommandResult set_track_power(SharedProject& shared, bool on) {
    // Held across the call so that the station cannot be rebuilt while it is being used. No
    // history is recorded and the project is not marked changed: switching the power is not an
    // edit.
    std::lock_guard lock(shared.mutex);
    shared.project.command_station->set_track_power(on);
    return nullptr;
}

// Needs neither the project nor its lock: the ports are listed afresh at each call, and each
// becomes an object with a path and a description.
CommandResult list_serial_ports_reply() {
    const std::vector<SerialPortInfo> ports = list_serial_ports();
    return array_reply(ports, [](JsonWriter& w, const SerialPortInfo& port) {
        w.begin_object();
        w.key("path");
        w.string(port.path);
        w.key("description");
        w.optional_string(port.description);
        w.end_object();
    });
}

}  // namespace

// The descriptors after the handler stand in the order of the handler's parameters, so a parameter
// added or moved there has to be added or moved here too.
void register_hardware_commands(CommandTable& table) {
    add_command(table, "get_hardware_config", Runs::Direct, get_hardware_config, state<SharedProject>("state"));
    add_command(table, "get_missing_locomotives", Runs::Direct, get_missing_locomotives, state<SharedProject>("state"));
    add_command(table, "get_station_details", Runs::Direct, get_station_details, state<SharedProject>("state"));
    add_command(table, "get_station_statuses", Runs::Direct, get_station_statuses, state<SharedProject>("state"));
    add_command(table, "get_track_powers", Runs::Direct, get_track_powers, state<SharedProject>("state"));
    add_command(table, "list_serial_ports", Runs::Direct, list_serial_ports_reply);
    add_command(table, "set_track_power", Runs::Direct, set_track_power, state<SharedProject>("state"),
                arg("on", read_bool));
    add_command(table, "update_hardware_config", Runs::Direct, update_hardware_config, app_handle(),
                state<SharedProject>("state"), arg("config", hardware_config_from_value));
}

}  // namespace velmora
