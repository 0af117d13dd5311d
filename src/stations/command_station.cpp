/*
 * Holds one process-wide maker behind a mutex and builds stations through it, with a NullStation
 * when no maker is set or it returns null.
 */
#include "stations/command_station.hpp"

#include <mutex>
#include <utility>

namespace velmora {

namespace {
std::mutex maker_mutex;
StationDriverMaker& installed_maker() {
    static StationDriverMaker maker;
    return maker;
}
}  // namespace

void set_station_driver_maker(StationDriverMaker maker) {
    std::lock_guard lock(maker_mutex);
    installed_maker() = std::move(maker);
}

std::unique_ptr<CommandStation> make_station_driver(const CommandStationConfig& config) {
    StationDriverMaker maker;
    {
        // Copied under the lock but called after it, so a maker that itself calls
        // set_station_driver_maker does not deadlock.
        std::lock_guard lock(maker_mutex);
        maker = installed_maker();
    }
    if (maker) {
        if (auto station = maker(config)) return station;
    }
    return std::make_unique<NullStation>();
}

}  // namespace velmora
