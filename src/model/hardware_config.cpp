#include "model/hardware_config.hpp"

#include <cstdlib>

namespace velmora {

std::string default_station_host() {
    // Overridable for set-ups whose station is not at the factory address.
    if (const char* host = std::getenv("VELMORA_DEFAULT_STATION_HOST"); host != nullptr && *host != '\0') {
        return host;
    }
    return "192.168.0.111";
}

CommandStationConfig default_station_config() {
    return CommandStationConfig{"z21", Z21Endpoint{default_station_host(), default_z21_port}};
}

HardwareConfig default_hardware_config() { return HardwareConfig{{default_station_config()}}; }

}  // namespace velmora
