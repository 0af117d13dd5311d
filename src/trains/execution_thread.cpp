#include "trains/execution_thread.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/thread_name.hpp"
#include "trains/execution_manager.hpp"

namespace velmora {

namespace {
constexpr auto tick_pause = std::chrono::milliseconds(50);
}

void execution_thread_main(ProjectHandle project) {
    ExecutionManager manager(std::chrono::steady_clock::now());
    for (;;) {
        const MonotonicTime now = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(project->mutex);
            manager.tick(project->project, now);
        }
        // sleep_for resumes after a signal with the time that remains.
        std::this_thread::sleep_for(tick_pause);
    }
}

void start_execution_thread(ProjectHandle project) {
    try {
        std::thread thread([project = std::move(project)]() mutable {
            name_current_thread("execution");
            execution_thread_main(std::move(project));
        });
        thread.detach();
    } catch (const std::system_error&) {
        // Without it no order ever reaches the layout and no train moves: not a state to run on.
        std::fputs("cannot start the execution thread\n", stderr);
        std::abort();
    }
}

}  // namespace velmora
