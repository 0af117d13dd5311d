#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/i18n_message.hpp"
#include "model/hardware_config.hpp"

namespace velmora {

// The content check of a station list that the page sends: at least one station, distinct ids,
// a usable host and port for Z21 and ECoS, a serial port and an XpressNet address in range for
// Lenz. Each station is checked completely before the next; the first refusal is the answer,
// a message whose parameters are all texts.
std::optional<I18nMessage> validate_hardware_config(const std::vector<CommandStationConfig>& stations);

// A locomotive address the station that the configuration drives cannot carry: 0 (every decoder
// obeys it) or beyond its range. The refusal names the address, the station kind and the range.
std::optional<I18nMessage> check_locomotive_address(const HardwareConfig& hardware, std::uint16_t address);

// A function number the station that the configuration drives cannot switch; the refusal
// names the function, the station kind and its highest function.
std::optional<I18nMessage> check_locomotive_function(const HardwareConfig& hardware, std::uint8_t index);

struct NamedAddress {
    std::string name;
    std::uint16_t address = 0;
};
// The same check for a new configuration against the project's locomotives: the refusal names
// every locomotive out of range, as "name (address)" separated by commas.
std::optional<I18nMessage> check_locomotive_addresses(const std::vector<CommandStationConfig>& stations,
                                                      const std::vector<NamedAddress>& locomotives);

}  // namespace velmora
