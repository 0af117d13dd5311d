#pragma once

#include <cstdint>
#include <vector>

#include "stations/xpressnet/xpressnet_messages.hpp"

namespace velmora {

// What the interface puts before a frame: FF FE for an answer to our last message, FF FD for a
// broadcast. We send every frame behind FF FE.
inline constexpr std::uint8_t lenz_prefix_lead = 0xFF;
inline constexpr std::uint8_t lenz_answer_prefix = 0xFE;
inline constexpr std::uint8_t lenz_broadcast_prefix = 0xFD;

struct LenzFrame {
    ByteString bytes;  // one XpressNet frame, check byte included, prefix removed
    bool broadcast = false;
    bool operator==(const LenzFrame&) const = default;
};

// Takes every whole frame out of the bytes received so far, in order, and leaves in `buffer`
// only what may still begin one. Bytes that belong to no frame are dropped one at a time until
// the next prefix; an interface address answer may also come without a prefix.
std::vector<LenzFrame> extract_lenz_frames(ByteString& buffer);

}  // namespace velmora
