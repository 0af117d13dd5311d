#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora {

// SipHash-1-3 (one compression round per block, three finalisation rounds), fed in pieces.
// Used to tell whether a text changed, not to protect anything: the keys may well be zero.
class SipHash13 {
public:
    explicit SipHash13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

    void update(std::string_view bytes);
    void update_byte(std::uint8_t byte);
    void update_u64_le(std::uint64_t value);
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t block);

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;      // the bytes not yet in a whole block, little-endian
    std::size_t tail_bytes_ = 0;  // how many of them
    std::uint64_t length_ = 0;    // every byte fed so far
};

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace velmora
