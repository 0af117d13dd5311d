/*
 * A mutex guards the schedule and the stop flag; a restart moves the deadline and wakes the worker
 * thread, which sleeps until it passes and then runs the callback unlocked. The first restart
 * creates that thread. Destruction drops a pending deadline but waits for a callback already
 * running.
 */
#include "platform/restartable_timer.hpp"

#include <utility>

namespace velmora {

RestartableTimer::RestartableTimer(std::chrono::milliseconds delay, std::function<void()> fire)
    : fire_(std::move(fire)), schedule_(delay) {}

RestartableTimer::~RestartableTimer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RestartableTimer::restart() {
    {
        std::lock_guard lock(mutex_);
        schedule_.restart(std::chrono::steady_clock::now());
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void RestartableTimer::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!schedule_.deadline()) {
            changed_.wait(lock);
            continue;
        }
        const auto deadline = *schedule_.deadline();
        changed_.wait_until(lock, deadline);
        // With a 500 ms delay and restarts at 0 and 300, the second wakes the loop early and
        // nothing is due until 800.
        if (stopping_ || !schedule_.take_due(std::chrono::steady_clock::now())) continue;
        // The timer may be restarted while it fires; that restart fires again later.
        lock.unlock();
        fire_();
        lock.lock();
    }
}

}  // namespace velmora
