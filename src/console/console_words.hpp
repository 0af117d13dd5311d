#pragma once

// The small text rules every console command shares: words, names compared the way a person
// types them, and the number forms of arguments and answers.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// Same byte length, and equal once the ASCII letters are lower-cased; nothing else is folded.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The words joined with the separator.
std::string join_console_words(std::span<const std::string_view> words, std::string_view separator);

// Decimal digits with at most one leading "+", nothing else, within the type's range.
template <std::unsigned_integral T>
std::optional<T> parse_console_unsigned(std::string_view word) {
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    T value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// An unsigned argument that counts as 0 when it is not a number.
template <std::unsigned_integral T>
T console_unsigned_or_zero(std::string_view word) {
    return parse_console_unsigned<T>(word).value_or(T{0});
}

// A finite decimal number: optional sign, digits with an optional fraction and exponent. Words
// such as "inf" and "nan" are no numbers here, nor is anything too large for a double.
std::optional<double> parse_console_decimal(std::string_view word);

// The shortest decimal form that reads back to the same value, never with an exponent.
std::string console_fixed_text(double value);

}  // namespace velmora
