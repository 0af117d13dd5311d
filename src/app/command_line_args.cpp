#include "app/command_line_args.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

bool iequals(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> parse_decimal_float(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (iequals(body, "inf") || iequals(body, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (iequals(body, "nan")) {
        return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    }

    // digits [. digits] [e [sign] digits], with at least one digit in the mantissa
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    long long first_significant = -1;  // position of the first non-zero digit, counted from the point
    long long int_digits = 0;
    while (i < body.size() && is_digit(body[i])) {
        if (first_significant < 0 && body[i] != '0') first_significant = int_digits;
        ++int_digits;
        ++i;
        ++mantissa_digits;
    }
    long long frac_pos = 0;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && is_digit(body[i])) {
            if (first_significant < 0 && body[i] != '0') first_significant = int_digits + frac_pos;
            ++frac_pos;
            ++i;
            ++mantissa_digits;
        }
    }
    if (mantissa_digits == 0) return std::nullopt;
    long long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            exp_negative = body[i] == '-';
            ++i;
        }
        std::size_t exp_digits = 0;
        while (i < body.size() && is_digit(body[i])) {
            // Capped far above any digit count an argument can hold, so the sign of the
            // magnitude below stays right.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (body[i] - '0');
            ++i;
            ++exp_digits;
        }
        if (exp_digits == 0) return std::nullopt;
        if (exp_negative) exponent = -exponent;
    }
    if (i != body.size()) return std::nullopt;

    double value = 0.0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinity and too small becomes zero, as decimal readers round.
        long long magnitude = first_significant < 0 ? 0 : int_digits - first_significant + exponent;
        value = first_significant >= 0 && magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

WindowSizeOptions parse_window_size_args(std::span<const std::string> args) {
    WindowSizeOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!is_valid_utf8(arg)) continue;
        std::optional<double>* target = nullptr;
        if (arg == "-w" || arg == "--width") target = &options.width;
        if (arg == "-h" || arg == "--height") target = &options.height;
        if (!target || i + 1 >= args.size()) continue;
        ++i;
        if (auto value = parse_decimal_float(args[i])) *target = value;
    }
    return options;
}

bool automation_requested(std::span<const std::string> args, const char* env_value) {
    if (env_value && std::string_view(env_value) == "1") return true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--automation") return true;
    }
    return false;
}

}  // namespace velmora
