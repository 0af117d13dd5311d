/*
 * Checks the hash against fixed reference values and shows that the way input is fed makes no
 * difference: whole, split between update and update_byte, or as a 64-bit integer.
 */
#include "platform/siphash.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Reference values of SipHash-1-3 with both keys zero.
struct Vector {
    std::string bytes;
    std::uint64_t hash;
};

std::vector<Vector> reference_vectors() {
    std::string counting;
    // Bytes 0 to 63 fill exactly eight blocks and start with a null byte, which must count as
    // input.
    for (int i = 0; i < 64; ++i) counting.push_back(static_cast<char>(i));
    return {
        {"a", 0x407448d2b89b1813ULL},
        {"abc", 0xc03bc3a0042630f2ULL},
        {"abcdefgh", 0x3f7b849c0b8e35eaULL},          // exactly one block
        {"abcdefghijklmno", 0x1fd27a29b0e9dc7aULL},   // a block and seven bytes
        {"abcdefghijklmnop", 0x94f60d3d29e6a312ULL},  // two blocks
        {"The quick brown fox jumps over the lazy dog", 0x8df676d3d00c451eULL},
        {counting, 0x75e05fd5bbc870c6ULL},
    };
}

TEST(SipHash13, MatchesTheReferenceValuesWithZeroKeys) {
    for (const auto& v : reference_vectors()) {
        SCOPED_TRACE(v.bytes.size());
        EXPECT_EQ(siphash13(v.bytes), v.hash);
    }
}

TEST(SipHash13, GivesTheSameValueHoweverTheInputIsSplit) {
    for (const auto& v : reference_vectors()) {
        for (std::size_t cut = 0; cut <= v.bytes.size(); ++cut) {
            SipHash13 h;
            h.update(std::string_view(v.bytes).substr(0, cut));
            // For "abc" and a cut of 1, update takes "a" and update_byte takes "b" and "c"; a cut
            // of 0 begins with an empty update.
            for (std::size_t i = cut; i < v.bytes.size(); ++i) h.update_byte(static_cast<std::uint8_t>(v.bytes[i]));
            EXPECT_EQ(h.finish(), v.hash) << "cut at " << cut;
        }
    }
}

TEST(SipHash13, FeedsIntegersLittleEndian) {
    SipHash13 h;
    // The lowest byte, 0x61, is fed first.
    h.update_u64_le(0x6867666564636261ULL);  // "abcdefgh"
    EXPECT_EQ(h.finish(), 0x3f7b849c0b8e35eaULL);
}

}  // namespace
}  // namespace velmora
