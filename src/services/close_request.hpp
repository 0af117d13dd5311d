#pragma once

#include <atomic>
#include <cstdint>

namespace velmora {

// The close requests sent to the interface and the last one it acknowledged.
struct CloseRequests {
    std::atomic<std::uint64_t> next_id{0};
    std::atomic<std::uint64_t> acknowledged{0};
};

// Raises the acknowledged number to `id` when it is larger; a concurrent raise is never lost.
inline void acknowledge_close(CloseRequests& requests, std::uint64_t id) {
    std::uint64_t current = requests.acknowledged.load();
    while (id > current && !requests.acknowledged.compare_exchange_weak(current, id)) {
    }
}

}  // namespace velmora
