#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace velmora {

// Why reopening the most recent project at start failed, kept for the interface, which asks
// for it once when it starts.
struct AutoReopenError {
    struct Failure {
        std::string path;
        std::string error;
    };

    void put(Failure failure) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(failure);
    }
    // The failure, leaving the slot empty.
    std::optional<Failure> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(failure_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<Failure> failure_;
};

}  // namespace velmora
