#include "platform/base64.hpp"

#include <array>
#include <cstring>

#include <fmt/format.h>

namespace velmora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

constexpr std::array<std::uint8_t, 256> make_decode_table() {
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table) v = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr auto kDecode = make_decode_table();

// The two symbols of every twelve bits: half the lookups of one symbol at a time, in a table
// small enough to stay in the cache through megabytes of terrain.
constexpr auto kSymbolPairs = [] {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
    return pairs;
}();

std::string invalid_symbol(unsigned char byte, std::size_t offset) {
    return fmt::format("Invalid symbol {}, offset {}.", byte, offset);
}

}  // namespace

std::size_t base64_length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

char* base64_encode_to(char* p, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* in = bytes.data();
    const std::uint8_t* const whole_end = in + bytes.size() / 3 * 3;
    for (; in != whole_end; in += 3, p += 4) {
        const std::uint32_t n = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        std::memcpy(p, kSymbolPairs[n >> 12].data(), 2);
        std::memcpy(p + 2, kSymbolPairs[n & 4095].data(), 2);
    }
    const std::size_t rest = bytes.size() % 3;
    if (rest > 0) {
        const std::uint32_t n = (std::uint32_t{in[0]} << 16) | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0u);
        p[0] = kAlphabet[(n >> 18) & 63];
        p[1] = kAlphabet[(n >> 12) & 63];
        p[2] = rest == 2 ? kAlphabet[(n >> 6) & 63] : kPad;
        p[3] = kPad;
        p += 4;
    }
    return p;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    // Terrain grids of megabytes go through here on every undo snapshot: one allocation, no
    // per-symbol appends.
    std::string out;
    const std::size_t length = base64_length(bytes.size());
    // The returned length, not the one handed in: libstdc++ 12 may hand in a larger one.
    out.resize_and_overwrite(length, [&](char* p, std::size_t) {
        base64_encode_to(p, bytes);
        return length;
    });
    return out;
}

std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const std::size_t rem = size % 4;

    // A stray byte at the end (a newline, say) is named before the length is.
    if (rem == 1) {
        const unsigned char last = in[size - 1];
        if (last != kPad && kDecode[last] == kInvalid) return std::unexpected(invalid_symbol(last, size - 1));
    }

    // Every group but the last is complete and holds no padding.
    std::size_t body = size - rem;
    if (rem == 0 && body >= 4) body -= 4;

    std::vector<std::uint8_t> out;
    out.reserve(size / 4 * 3 + 3);
    for (std::size_t i = 0; i < body; i += 4) {
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint8_t v = kDecode[in[i + k]];
            if (v == kInvalid) return std::unexpected(invalid_symbol(in[i + k], i + k));
            n = (n << 6) | v;
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
    }

    // The last group: up to four symbols, padding only after the second.
    std::uint8_t symbols[4] = {0, 0, 0, 0};
    std::size_t count = 0;
    std::size_t padding = 0;
    std::size_t first_pad = 0;
    unsigned char last_symbol = 0;
    for (std::size_t i = body; i < size; ++i) {
        const unsigned char c = in[i];
        const std::size_t index = i - body;
        if (c == kPad) {
            if (index < 2) return std::unexpected(invalid_symbol(c, i));
            if (padding == 0) first_pad = i;
            ++padding;
            continue;
        }
        if (padding > 0) return std::unexpected(invalid_symbol(kPad, first_pad));
        const std::uint8_t v = kDecode[c];
        if (v == kInvalid) return std::unexpected(invalid_symbol(c, i));
        last_symbol = c;
        symbols[count++] = v;
    }
    if (size > 0 && count < 2) return std::unexpected(fmt::format("Invalid input length: {}", body + count));
    if ((padding + count) % 4 != 0) return std::unexpected(std::string("Invalid padding"));

    const std::size_t tail_bytes = count * 6 / 8;
    std::uint32_t n = (std::uint32_t{symbols[0]} << 26) | (std::uint32_t{symbols[1]} << 20) |
                      (std::uint32_t{symbols[2]} << 14) | (std::uint32_t{symbols[3]} << 8);
    const std::uint32_t unused = tail_bytes == 0 ? ~std::uint32_t{0} : ~std::uint32_t{0} >> (tail_bytes * 8);
    if ((n & unused) != 0) {
        return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.", last_symbol, body + count - 1));
    }
    for (std::size_t k = 0; k < tail_bytes; ++k) {
        out.push_back(static_cast<std::uint8_t>(n >> 24));
        n <<= 8;
    }
    return out;
}

}  // namespace velmora
