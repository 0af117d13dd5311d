/*
 * Checks the helpers that take a typed line apart: comparing names, splitting at white space, and
 * reading and printing numbers. They work on bytes in UTF-8, folding ASCII letters only but
 * knowing Unicode white space. The number tables put accepted and refused words side by side, with
 * an empty optional for a refusal.
 */
#include "console/console_words.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/utf8.hpp"

namespace velmora {
namespace {

TEST(ConsoleWordsTest, NamesFoldOnlyAsciiLettersAndKeepTheirByteLength) {
    EXPECT_TRUE(equals_ignoring_ascii_case("YARD", "yard"));
    EXPECT_TRUE(equals_ignoring_ascii_case("", ""));
    EXPECT_FALSE(equals_ignoring_ascii_case("Y\xc3\xa0rd", "Y\xc3\x80RD"));  // Yàrd, YÀRD
    EXPECT_FALSE(equals_ignoring_ascii_case("yard", "yard "));
    // The two bytes, 0x5b and 0x7b, differ by 0x20 just as a capital and its small letter do, so
    // folding by that bit alone would make them equal.
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{"));  // 0x5b is no letter
}

TEST(ConsoleWordsTest, WordsSplitAtRunsOfUnicodeWhiteSpace) {
    using Words = std::vector<std::string_view>;
    // The separators are two spaces, a tab, a no-break space and an ideographic space. The literal
    // is broken before the 2 because a hex escape would take that digit in.
    EXPECT_EQ(split_white_space("get  block\tYard\xc2\xa0" "2\xe3\x80\x80occupied"),
              (Words{"get", "block", "Yard", "2", "occupied"}));
    EXPECT_EQ(split_white_space(" \t "), Words{});
    EXPECT_EQ(split_white_space("a\xff b"), (Words{"a\xff", "b"}));  // a stray byte is text
    // Only the end is cut, here a line end, a space and U+2000; the spaces between the words stay.
    EXPECT_EQ(trim_white_space_end("loco 3 at 4 mm/s\n \xe2\x80\x80"), "loco 3 at 4 mm/s");
}

TEST(ConsoleWordsTest, UnsignedArgumentsTakeOnePlusAndFitTheirWidth) {
    struct Row {
        std::string_view word;
        std::optional<std::uint8_t> u8;
        std::optional<std::uint16_t> u16;
    };
    // Each word is read at two widths: 256 is too large for 8 bits but fits 16, and 65536 fits
    // neither. Leading zeros are allowed, a second plus or any space is not.
    const Row rows[] = {
        {"0", 0, 0},         {"255", 255, 255},    {"256", std::nullopt, 256}, {"+7", 7, 7},
        {"007", 7, 7},       {"65536", std::nullopt, std::nullopt},           {"++7", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},        {"+", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},          {"7x", std::nullopt, std::nullopt},
        {" 7", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.word));
        EXPECT_EQ(parse_console_unsigned<std::uint8_t>(row.word), row.u8);
        EXPECT_EQ(parse_console_unsigned<std::uint16_t>(row.word), row.u16);
    }
    EXPECT_EQ(parse_console_unsigned<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    // This variant gives 0 for a word that is no number, so a caller cannot tell it from a typed
    // 0.
    EXPECT_EQ(console_unsigned_or_zero<std::uint32_t>("x"), 0u);
}

TEST(ConsoleWordsTest, DecimalsAreFiniteNumbersInTheUsualForm) {
    struct Row {
        std::string_view word;
        std::optional<double> value;
    };
    // "1e999" has a valid form but exceeds the range of a double, so it is refused like "inf". The
    // row "-0" shows only that the word is accepted, as -0.0 and 0.0 compare equal.
    const Row rows[] = {
        {"120", 120.0},   {"-40", -40.0},   {"+2.5", 2.5},         {".5", 0.5},          {"5.", 5.0},
        {"1e3", 1000.0},  {"1E-1", 0.1},    {"-0", -0.0},          {"inf", std::nullopt}, {"-nan", std::nullopt},
        {"infinity", std::nullopt},          {"1e999", std::nullopt}, {"0x10", std::nullopt}, {"", std::nullopt},
        {"+", std::nullopt}, {"1e", std::nullopt}, {"fast", std::nullopt}, {"1,5", std::nullopt}, {"--1", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.word));
        EXPECT_EQ(parse_console_decimal(row.word), row.value);
    }
}

TEST(ConsoleWordsTest, SpeedsEchoInTheShortestFormWithoutAnExponent) {
    EXPECT_EQ(console_fixed_text(120.0), "120");
    EXPECT_EQ(console_fixed_text(0.5), "0.5");
    EXPECT_EQ(console_fixed_text(-40.0), "-40");
    // The value has 22 digits, more than a 64-bit integer can hold, so the text cannot be made by
    // way of one.
    EXPECT_EQ(console_fixed_text(1e21), "1000000000000000000000");
    EXPECT_EQ(console_fixed_text(1e-7), "0.0000001");
    // The shortest digits that read back as the same double, not the longer exact value of its
    // binary form.
    EXPECT_EQ(console_fixed_text(0.1), "0.1");
}

}  // namespace
}  // namespace velmora
