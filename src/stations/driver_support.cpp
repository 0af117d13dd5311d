/*
 * Formats packet bytes for the log and derives a connection state from time stamps alone, keeping
 * nothing between calls.
 */
#include "stations/driver_support.hpp"

#include <algorithm>

namespace velmora {

std::string packet_text(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += ", ";
        // High nibble first: 0xA7 gives 'A' from 0xA7 >> 4 = 10, then '7' from the mask.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    text += ']';
    return text;
}

ConnectionState station_connection_state(std::chrono::steady_clock::time_point now,
                                         std::chrono::steady_clock::time_point started,
                                         std::optional<std::chrono::steady_clock::time_point> last_message,
                                         std::chrono::steady_clock::duration offline_after) {
    using Duration = std::chrono::steady_clock::duration;
    // Clamped at zero, so a time stamp later than `now` counts as heard just now.
    const auto since = [&](std::chrono::steady_clock::time_point then) { return std::max(now - then, Duration::zero()); };
    // The limit itself is already too late: with 3 s, a silence of exactly 3 s is Offline.
    if (!last_message) return since(started) < offline_after ? ConnectionState::Connecting : ConnectionState::Offline;
    return since(*last_message) < offline_after ? ConnectionState::Online : ConnectionState::Offline;
}

}  // namespace velmora
