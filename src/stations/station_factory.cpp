/*
 * Turns a project's configuration into its live command station. rebuild_command_station drops the
 * old station, derives a setup from the first configured entry, lets the installed maker build the
 * driver and then replays the pin states the WIO board holds; simulation ends in a NullStation
 * instead. Callers take station_inputs before an edit and pass them to
 * rebuild_command_station_if_changed after it. The two locomotive lists ask the current station
 * for addresses and match the project's locomotives against them.
 */
#include "stations/station_factory.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include "model/project.hpp"
#include "stations/hardware_events.hpp"
#include "stations/wio/wio_server.hpp"

namespace velmora {

namespace {
std::mutex maker_mutex;
// Constructed on the first call, so it exists even when another file's static initialisation
// installs a maker. Callers hold maker_mutex.
StationDriverMaker& installed_maker() {
    static StationDriverMaker maker;
    return maker;
}
}  // namespace

void set_station_driver_maker(StationDriverMaker maker) {
    std::lock_guard lock(maker_mutex);
    installed_maker() = std::move(maker);
}

std::unique_ptr<CommandStation> make_station_driver(const StationSetup& setup) {
    StationDriverMaker maker;
    {
        std::lock_guard lock(maker_mutex);
        // Copied so that the maker runs outside the lock; one that called set_station_driver_maker
        // would otherwise deadlock.
        maker = installed_maker();
    }
    if (maker) {
        if (auto station = maker(setup)) return station;
    }
    return std::make_unique<NullStation>();
}

StationSetup station_setup(const HardwareConfig& hardware) {
    StationSetup setup;
    // Assigns only the base part; the periods keep their defaults from StationSetup.
    static_cast<CommandStationConfig&>(setup) =
        hardware.command_stations.empty() ? default_station_config() : hardware.command_stations.front();
    if (const HardwareEventSender* sender = hardware_event_sender()) setup.events = *sender;
    setup.created = std::chrono::steady_clock::now();
    return setup;
}

void rebuild_command_station(Project& project) {
    project.command_station.reset();
    if (project.simulation) {
        project.command_station = std::make_unique<NullStation>();
        return;
    }
    project.command_station = make_station_driver(station_setup(project.hardware));
    // The WIO nodes outlive projects and modes, and report a pin only when it changes.
    std::vector<std::pair<SensorAddress, bool>> states;
    for (const WioReportBoard::Report& report : wio_report_board()->reports()) states.emplace_back(report.address, report.active);
    apply_reported_states(project, states);
}

// The NullStation exists before the assignment destroys the old driver, while
// rebuild_command_station has to drop the old one first.
void leave_layout(Project& project) { project.command_station = std::make_unique<NullStation>(); }

StationInputs station_inputs(const Project& project) { return {project.simulation, project.hardware}; }

bool rebuild_command_station_if_changed(Project& project, const StationInputs& before) {
    if (station_inputs(project) == before) return false;
    rebuild_command_station(project);
    return true;
}

namespace {

// The project's locomotives whose address the test picks, by address and then by name.
template <class Picked>
std::vector<MissingLocomotive> locomotives_where(const Project& project, Picked&& picked) {
    std::vector<MissingLocomotive> found;
    for (std::uint32_t id : project.locomotives.sorted_ids()) {
        const Locomotive& locomotive = *project.locomotives.find(id);
        if (picked(locomotive.address)) found.push_back({locomotive.name, id, locomotive.address});
    }
    // The sort is stable, so locomotives equal in address and name stay in the order of
    // sorted_ids.
    std::stable_sort(found.begin(), found.end(), [](const MissingLocomotive& a, const MissingLocomotive& b) {
        if (a.address != b.address) return a.address < b.address;
        return a.name < b.name;
    });
    return found;
}

}  // namespace

std::vector<MissingLocomotive> missing_locomotives(const Project& project) {
    const auto known = project.command_station->known_locomotive_addresses();
    // No list means nothing is missing, but an empty list makes every locomotive missing; with
    // only 3 known, addresses 3 and 7 yield 7.
    if (!known) return {};
    return locomotives_where(project, [&](std::uint16_t address) { return !known->contains(address); });
}

std::vector<MissingLocomotive> uncontrolled_locomotives(const Project& project) {
    const auto taken = project.command_station->uncontrolled_locomotive_addresses();
    if (taken.empty()) return {};
    return locomotives_where(project, [&](std::uint16_t address) { return taken.contains(address); });
}

}  // namespace velmora
