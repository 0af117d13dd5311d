#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/command_station.hpp"

namespace velmora {

// "[07, 00, 40, 00, 21, 81, A0]": how the drivers write bytes into log parameters.
std::string packet_text(std::span<const std::uint8_t> bytes);

// A station counts as there while it was heard from within `offline_after`: Connecting until
// the first message or the silence limit, then Online while messages keep coming within it,
// Offline otherwise.
ConnectionState station_connection_state(std::chrono::steady_clock::time_point now,
                                         std::chrono::steady_clock::time_point started,
                                         std::optional<std::chrono::steady_clock::time_point> last_message,
                                         std::chrono::steady_clock::duration offline_after);

}  // namespace velmora
