#include <gtest/gtest.h>

#include "platform/unicode_space.hpp"

namespace velmora {
namespace {

TEST(TrimUnicodeSpace, EveryWhiteSpaceAtBothEndsAndNothingInside) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  word  ", "word"},
        {"\t\n\v\f\r word \u0085", "word"},
        {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000word\u3000", "word"},
        {"two  words", "two  words"},
        {" \u00a0 ", ""},
        {"", ""},
        {"\u200bword\u200b", "\u200bword\u200b"},  // a zero-width space is no white space
        {"caf\u00e9 ", "caf\u00e9"},
        {"\xff word \xff", "\xff word \xff"},  // bytes that start no sequence are text
    };
    for (const auto& [given, trimmed] : cases) EXPECT_EQ(trim_unicode_space(given), trimmed) << given;
}

}  // namespace
}  // namespace velmora
