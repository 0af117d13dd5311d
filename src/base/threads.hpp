#pragma once

#include <chrono>
#include <functional>
#include <string_view>

namespace velmora {

// Sleeps the whole duration on the monotonic clock, also when a signal interrupts it.
void sleep_on_monotonic_clock(std::chrono::milliseconds duration);

// Ends the process at once, without unwinding, after printing the message on standard error.
[[noreturn]] void fatal_error(std::string_view message);

// Starts a detached thread; a thread that cannot be created ends the process.
void spawn_detached(std::function<void()> body);

}  // namespace velmora
