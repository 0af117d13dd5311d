/*
 * Returns the current UTC time from a replaceable clock, or from the system clock while none is
 * set.
 */
#include "supervisor/utc_clock.hpp"

#include <chrono>
#include <mutex>

namespace velmora {
namespace {

std::mutex& clock_mutex() {
    static std::mutex m;
    return m;
}
UtcClock& clock_slot() {
    static UtcClock clock;
    return clock;
}

}  // namespace

UtcTime travel_utc_now() {
    {
        std::lock_guard lock(clock_mutex());
        // Runs with the mutex held, so a replacement clock must not call either function here.
        if (clock_slot()) return clock_slot()();
    }
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

void set_travel_utc_clock(UtcClock clock) {
    std::lock_guard lock(clock_mutex());
    clock_slot() = std::move(clock);
}

}  // namespace velmora
