#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/command_station.hpp"
#include "model/hardware_config.hpp"
#include "stations/hardware_events.hpp"

namespace velmora {

struct Project;

// What a driver is built from: its configuration entry (id and endpoint) and what every driver
// shares with its station thread from the start.
struct StationSetup : CommandStationConfig {
    // A copy of the process-wide sender, or none when start-up has not filled it yet: such a
    // driver still drives the layout but reports no sensors.
    std::optional<HardwareEventSender> events;
    std::chrono::milliseconds status_period{1000};   // keep-alive or status request
    std::chrono::milliseconds offline_after{3000};  // silence after which the station is Offline
    std::chrono::steady_clock::time_point created;
};

// Builds the real driver for one setup, or null for a kind that has no driver built in (a
// NullStation stands in). Start-up installs the drivers; tests install a recording maker so that
// no test ever starts a real driver.
using StationDriverMaker = std::function<std::unique_ptr<CommandStation>(const StationSetup&)>;

void set_station_driver_maker(StationDriverMaker maker);
// The installed maker's station, or a NullStation when it gives none.
std::unique_ptr<CommandStation> make_station_driver(const StationSetup& setup);

// The setup of the station the factory drives for a configuration: its first entry, or the
// built-in Z21 station when the list is empty. Later entries are never used.
StationSetup station_setup(const HardwareConfig& hardware);

// Replaces the project's command station: a NullStation in Simulation, otherwise the driver for
// the first configured station. The old station is dropped before the new one is built, so an
// exclusive serial port is free for its successor.
void rebuild_command_station(Project& project);

// Drops the project's station for a NullStation: a driver stops the locomotives it set moving
// and says goodbye to its station. The program does it before it ends.
void leave_layout(Project& project);

// What the station is built from. Equal inputs build an equal station.
struct StationInputs {
    bool simulation = true;
    HardwareConfig hardware;
    bool operator==(const StationInputs&) const = default;
};
StationInputs station_inputs(const Project& project);

// Rebuilds the station only when the project's execution mode or hardware configuration differs
// from `before`, so that restoring a snapshot keeps a live connection. True when it rebuilt.
bool rebuild_command_station_if_changed(Project& project, const StationInputs& before);

// The project's locomotives whose address is not in the station's own list, by address and then
// by name; empty while the station keeps no list.
std::vector<MissingLocomotive> missing_locomotives(const Project& project);

// The project's locomotives that another throttle has taken from the program, in the same order.
std::vector<MissingLocomotive> uncontrolled_locomotives(const Project& project);

}  // namespace velmora
