#include "stations/lenz/lenz_frames.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>

namespace velmora {

namespace {

std::optional<std::size_t> find_prefix(const ByteString& buffer) {
    for (std::size_t i = 0; i + 1 < buffer.size(); ++i) {
        if (buffer[i] == lenz_prefix_lead &&
            (buffer[i + 1] == lenz_answer_prefix || buffer[i + 1] == lenz_broadcast_prefix)) {
            return i;
        }
    }
    return std::nullopt;
}

// F2 01 aa x with a right check byte: the one answer that may come without a prefix.
bool bare_interface_address_at(const ByteString& buffer, std::size_t i, std::size_t end) {
    return i + 4 <= end && buffer[i] == 0xF2 && buffer[i + 1] == 0x01 && (buffer[i + 2] ^ buffer[i + 3]) == 0xF3;
}

// Takes the bare answers in buffer[0, end); returns where the last one ended (0 for none).
std::size_t take_bare_answers(const ByteString& buffer, std::size_t end, std::vector<LenzFrame>& frames) {
    std::size_t taken_to = 0;
    std::size_t i = 0;
    while (i < end) {
        if (bare_interface_address_at(buffer, i, end)) {
            frames.push_back({ByteString(buffer.begin() + static_cast<std::ptrdiff_t>(i),
                                         buffer.begin() + static_cast<std::ptrdiff_t>(i + 4)),
                              false});
            i += 4;
            taken_to = i;
        } else {
            ++i;
        }
    }
    return taken_to;
}

// With no prefix in sight, keeps only a tail that may still grow into a message: an F2 01 (or a
// last F2) near the end, or a last FF that may be half a prefix.
void keep_possible_start(ByteString& buffer, std::size_t bare_end) {
    const std::size_t size = buffer.size();
    const std::size_t from = std::max(size >= 3 ? size - 3 : 0, bare_end);
    for (std::size_t i = from; i < size; ++i) {
        if (buffer[i] == 0xF2 && (i + 1 == size || buffer[i + 1] == 0x01)) {
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    if (size > 0 && buffer.back() == lenz_prefix_lead) {
        buffer.erase(buffer.begin(), buffer.end() - 1);
        return;
    }
    buffer.clear();
}

}  // namespace

std::vector<LenzFrame> extract_lenz_frames(ByteString& buffer) {
    std::vector<LenzFrame> frames;
    while (true) {
        const auto prefix = buffer.size() >= 2 ? find_prefix(buffer) : std::nullopt;
        if (!prefix) {
            const std::size_t bare_end = buffer.size() >= 4 ? take_bare_answers(buffer, buffer.size(), frames) : 0;
            keep_possible_start(buffer, bare_end);
            return frames;
        }
        take_bare_answers(buffer, *prefix, frames);
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*prefix));
        if (buffer.size() <= 2) return frames;
        const std::size_t data = buffer[2] & 0x0F;
        if (buffer.size() < data + 4) return frames;
        const std::span<const std::uint8_t> body(buffer.data() + 2, data + 1);
        if (xpressnet_check(body) == buffer[data + 3]) {
            frames.push_back({ByteString(buffer.begin() + 2, buffer.begin() + static_cast<std::ptrdiff_t>(data + 4)),
                              buffer[1] == lenz_broadcast_prefix});
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(data + 4));
        } else {
            buffer.erase(buffer.begin());
        }
    }
}

}  // namespace velmora
