/*
 * Hashes a byte stream in 64-bit little-endian blocks: the update calls gather loose bytes in a
 * tail, each full block is mixed into four state words, and finishing folds in the leftover bytes
 * and the length. The result depends on the keys and the bytes, not on how the input was split
 * between calls.
 */
#include "platform/siphash.hpp"

#include <bit>

namespace velmora {

namespace {

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
};

std::uint64_t load_le(const char* p) {
    std::uint64_t v = 0;
    // Goes from the last byte down so that p[0] ends in the lowest bits whatever the host's byte
    // order: 01 02 and six zero bytes give 0x0201.
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}

}  // namespace

SipHash13::SipHash13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHash13::compress(std::uint64_t block) {
    State s{v0_, v1_, v2_, v3_};
    s.v3 ^= block;
    s.round();
    s.v0 ^= block;
    v0_ = s.v0;
    v1_ = s.v1;
    v2_ = s.v2;
    v3_ = s.v3;
}

void SipHash13::update_byte(std::uint8_t byte) {
    tail_ |= static_cast<std::uint64_t>(byte) << (8 * tail_bytes_);
    ++length_;
    if (++tail_bytes_ == 8) {
        compress(tail_);
        tail_ = 0;
        tail_bytes_ = 0;
    }
}

void SipHash13::update(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    // Whole blocks may bypass the tail only while it is empty, so a part-filled one is completed
    // first.
    while (n > 0 && tail_bytes_ != 0) {
        update_byte(static_cast<std::uint8_t>(*p++));
        --n;
    }
    // Whole blocks straight from the input, the common case for a long text.
    for (; n >= 8; p += 8, n -= 8) {
        compress(load_le(p));
        length_ += 8;
    }
    for (; n > 0; --n) update_byte(static_cast<std::uint8_t>(*p++));
}

void SipHash13::update_u64_le(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) update_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t SipHash13::finish() const {
    // The tail holds at most seven bytes here, which leaves the top byte for the length modulo
    // 256: after 11 bytes, three sit in the low 24 bits and 0x0b on top.
    const std::uint64_t last = tail_ | (length_ << 56);
    // Works on a copy, so more bytes can be fed afterwards and the hash taken again.
    State s{v0_, v1_, v2_, v3_};
    s.v3 ^= last;
    s.round();
    s.v0 ^= last;
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
    SipHash13 hash(k0, k1);
    hash.update(bytes);
    return hash.finish();
}

}  // namespace velmora
