#pragma once

#include <optional>
#include <vector>

#include "base/i18n_message.hpp"
#include "stations/hardware_config.hpp"

namespace velmora {

// The content check of a station list that the page sends: at least one station, distinct ids,
// a usable host and port for Z21 and ECoS, a serial port and an XpressNet address in range for
// Lenz. Each station is checked completely before the next; the first refusal is the answer,
// a message whose parameters are all texts.
std::optional<I18nMessage> validate_hardware_config(const std::vector<CommandStationConfig>& stations);

}  // namespace velmora
