#pragma once

// A timer that fires once after a quiet period: every restart moves the deadline, so a burst
// of restarts fires once, the delay after the last. One thread serves the timer for its life.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace velmora {

// The deadline arithmetic of the timer, apart from any clock or thread.
class DebounceSchedule {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    explicit DebounceSchedule(std::chrono::milliseconds delay) : delay_(delay) {}

    void restart(TimePoint now) { deadline_ = now + delay_; }
    // True once when the deadline has passed; it is then cleared.
    bool take_due(TimePoint now) {
        if (!deadline_ || now < *deadline_) return false;
        deadline_.reset();
        return true;
    }
    const std::optional<TimePoint>& deadline() const { return deadline_; }

private:
    std::chrono::milliseconds delay_;
    std::optional<TimePoint> deadline_;
};

class RestartableTimer {
public:
    RestartableTimer(std::chrono::milliseconds delay, std::function<void()> fire);
    ~RestartableTimer();
    RestartableTimer(const RestartableTimer&) = delete;
    RestartableTimer& operator=(const RestartableTimer&) = delete;

    // Any thread. Starts the timer's thread on first use.
    void restart();

private:
    void run();

    std::function<void()> fire_;
    std::mutex mutex_;
    std::condition_variable changed_;
    DebounceSchedule schedule_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmora
