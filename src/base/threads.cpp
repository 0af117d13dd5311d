#include "base/threads.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace velmora {

void sleep_on_monotonic_clock(std::chrono::milliseconds duration) {
    // sleep_until on the steady clock goes back to sleep after a signal by itself.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + duration);
}

[[noreturn]] void fatal_error(std::string_view message) {
    std::string line = "fatal error: " + std::string(message) + "\n";
    (void)::write(2, line.data(), line.size());
    std::abort();
}

void spawn_detached(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error&) {
        fatal_error("failed to spawn thread");
    }
}

}  // namespace velmora
