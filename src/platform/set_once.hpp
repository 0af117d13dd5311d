#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace velmora {

// A process-wide slot that is filled at most once: a value offered to a filled slot is
// discarded. Reading is lock-free once the slot is filled.
template <typename T>
class SetOnce {
public:
    // True when this call filled the slot.
    bool set(T value) {
        std::lock_guard lock(mutex_);
        if (filled_.load(std::memory_order_relaxed)) return false;
        value_.emplace(std::move(value));
        filled_.store(true, std::memory_order_release);
        return true;
    }

    // The value, or null while the slot is empty. The value never changes once set.
    const T* get() const {
        if (!filled_.load(std::memory_order_acquire)) return nullptr;
        return &*value_;
    }

private:
    std::mutex mutex_;
    std::atomic<bool> filled_{false};
    std::optional<T> value_;
};

}  // namespace velmora
