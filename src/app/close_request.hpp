#pragma once

#include <atomic>
#include <cstdint>

namespace velmora {

// The close requests sent to the interface and the last one it acknowledged.
struct CloseRequests {
    std::atomic<std::uint64_t> next_id{0};
    std::atomic<std::uint64_t> acknowledged{0};
};

}  // namespace velmora
