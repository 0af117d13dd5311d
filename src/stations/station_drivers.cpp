/*
 * Builds the driver whose endpoint type the setup's kind holds, handing it the whole setup; a kind
 * that matches none of the three gives null, and make_station_driver then falls back to a
 * NullStation.
 */
#include "stations/station_drivers.hpp"

#include <variant>

#include "stations/ecos/ecos_station.hpp"
#include "stations/lenz/lenz_station.hpp"
#include "stations/z21/z21_station.hpp"

namespace velmora {

StationDriverMaker built_in_station_drivers() {
    return [](const StationSetup& setup) -> std::unique_ptr<CommandStation> {
        if (std::holds_alternative<Z21Endpoint>(setup.kind)) return std::make_unique<Z21Station>(setup);
        if (std::holds_alternative<EcosEndpoint>(setup.kind)) return std::make_unique<EcosStation>(setup);
        if (std::holds_alternative<LenzEndpoint>(setup.kind)) return std::make_unique<LenzStation>(setup);
        return nullptr;
    };
}

}  // namespace velmora
