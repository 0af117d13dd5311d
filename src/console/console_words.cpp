#include "console/console_words.hpp"

#include <array>
#include <cmath>

#include "platform/decimal_float.hpp"

namespace velmora {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

std::string join_console_words(std::span<const std::string_view> words, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) joined += separator;
        joined += words[i];
    }
    return joined;
}

std::optional<double> parse_console_decimal(std::string_view word) {
    // The shared reader also takes the names of the non-finite values, which a console number
    // must never become: a number starts with a digit or a point after its sign.
    std::string_view body = word;
    if (body.starts_with('+') || body.starts_with('-')) body.remove_prefix(1);
    if (body.empty() || !(body.front() == '.' || (body.front() >= '0' && body.front() <= '9'))) return std::nullopt;
    const auto value = parse_decimal_float(word);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string console_fixed_text(double value) {
    // The largest double has 309 digits before the point.
    std::array<char, 400> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    return std::string(digits.data(), result.ptr);
}

}  // namespace velmora
