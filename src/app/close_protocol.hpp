#pragma once

// Closing safely: a clean project closes at once; a project with unsaved changes is held open
// while the page asks the user, and when the page does not take the request within two
// seconds the program asks with a native dialog itself. Every way out ends in
// exit_after_cleanup.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/shell.hpp"
#include "services/app_services.hpp"
#include "services/close_request.hpp"

namespace velmora {

inline constexpr std::chrono::seconds close_watch_delay{2};

// How the close protocol waits and starts its watch threads; the tests run them at once.
struct CloseSeams {
    std::function<void(std::chrono::milliseconds)> sleep;  // on the monotonic clock
    std::function<void(std::function<void()>)> spawn;      // a detached thread
};
CloseSeams system_close_seams();

// The close button's branch of the window-event handler, on the main thread. True when the
// close is held back.
bool handle_close_requested(const AppHandle& app, const CloseSeams& seams);

// The watch of request `id`, on its own thread.
void close_watch(const AppHandle& app, std::uint64_t id, const CloseSeams& seams);

}  // namespace velmora
