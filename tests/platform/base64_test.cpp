/*
 * Pins down the standard base64 alphabet with padding in both directions. Encoding must give one
 * exact text, and decoding must accept just that text and refuse other spellings with a fixed
 * message, so that each byte sequence has a single written form.
 */
#include "platform/base64.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "f" is 0x66: its first six bits make 25, "Z", and the last two, filled up with four zero bits,
// make 32, "g", followed by two padding signs.
TEST(Base64, EncodesWithPadding) {
    struct Case {
        Bytes bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{'f'}, "Zg=="},
        {{'f', 'o'}, "Zm8="},
        {{'f', 'o', 'o'}, "Zm9v"},
        {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
        {{0x0A, 0x00, 0xF6, 0xFF, 0x00, 0x00, 0xFF, 0x7F}, "CgD2/wAA/38="},  // samples 10, -10, 0, 32767
        {{0x01, 0x02}, "AQI="},
        {{0xFB, 0xFF}, "+/8="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64_encode(c.bytes), c.text);
        const auto decoded = base64_decode(c.text);
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_EQ(*decoded, c.bytes);
    }
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
    Bytes bytes;
    for (int n = 0; n < 300; ++n) {
        const auto text = base64_encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        const auto back = base64_decode(text);
        ASSERT_TRUE(back.has_value()) << back.error();
        EXPECT_EQ(*back, bytes);
        // Adding a byte per round tests the lengths 0 to 299. As 7 is odd, n * 7 + 3 takes all 256
        // byte values before it repeats; the cast wraps, so n = 37 gives 262 and stores 6.
        bytes.push_back(static_cast<std::uint8_t>(n * 7 + 3));
    }
}

// Bad symbols are reported before a bad length, with the byte's decimal value and its offset from
// 0. In "Zh==" the "h" stands for 33, binary 100001, whose low four bits belong to no byte and
// must be zero; its byte value is 104.
TEST(Base64, RefusesAllButTheCanonicalForm) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        // outside the alphabet, with the byte value and its offset
        {"Zm9v$mFy", "Invalid symbol 36, offset 4."},
        {"Zm9vYmF\n", "Invalid symbol 10, offset 7."},
        {"Zm9vYmFy\n", "Invalid symbol 10, offset 8."},  // named before the length
        {"Zm-v", "Invalid symbol 45, offset 2."},       // URL-safe alphabet
        {"Zm9v Zm9v", "Invalid symbol 32, offset 4."},
        {"Zm\xc3\xa9", "Invalid symbol 195, offset 2."},
        // "=" where none may stand
        {"Zg==Zm9v", "Invalid symbol 61, offset 2."},
        {"Z===", "Invalid symbol 61, offset 1."},
        {"====", "Invalid symbol 61, offset 0."},
        {"Zm9v=", "Invalid symbol 61, offset 4."},
        {"Zg=a", "Invalid symbol 61, offset 2."},
        {"Zm9vZg===", "Invalid symbol 61, offset 6."},
        // one symbol left over
        {"Z", "Invalid input length: 1"},
        {"Zm9vY", "Invalid input length: 5"},
        // unused bits of the last symbol set
        {"Zh==", "Invalid last symbol 104, offset 1."},
        {"Zm9=", "Invalid last symbol 57, offset 2."},
        {"/x==", "Invalid last symbol 120, offset 1."},
        {"CgD2/wAA/39=", "Invalid last symbol 57, offset 10."},
        // padding missing or short
        {"Zg", "Invalid padding"},
        {"Zg=", "Invalid padding"},
        {"Zm8", "Invalid padding"},
        {"Zm9vZg", "Invalid padding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = base64_decode(c.text);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), c.message);
    }
}

}  // namespace
}  // namespace velmora
