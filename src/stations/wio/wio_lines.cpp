/*
 * Turns the raw bytes of a connection into pin reports in two steps. WioLineAssembler::feed
 * collects bytes up to a line feed and hands out whole lines, keeping the unfinished rest for the
 * next call, so each connection needs its own assembler. parse_wio_line then passes a line through
 * printable_wio_line and reads its three fields by position.
 */
#include "stations/wio/wio_lines.hpp"

#include <algorithm>

namespace velmora {

namespace {

constexpr std::string_view report_prefix = "$0803";
constexpr std::size_t report_length = 11;

std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

// Two characters read as a number in base 16; a sign before a single digit is allowed too.
std::optional<std::uint8_t> hex_field(std::string_view field) {
    const auto low = hex_digit(field[1]);
    if (!low) return std::nullopt;
    if (field[0] == '+') return low;
    const auto high = hex_digit(field[0]);
    if (!high) return std::nullopt;
    // At most 15 * 16 + 15 = 255, so the cast loses nothing.
    return static_cast<std::uint8_t>(*high * 16 + *low);
}

}  // namespace

std::string printable_wio_line(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    std::string text(line);
    std::replace_if(
        text.begin(), text.end(),
        [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte > 0x7E;
        },
        '.');
    return text;
}

std::optional<WioReport> parse_wio_line(std::string_view line) {
    const std::string text = printable_wio_line(line);
    // Five characters of prefix and three fields of two make the 11, so the fixed offsets below
    // stay in range; anything after them is ignored. "$08030A1F01" gives node 10, pin 31, state 1.
    if (text.size() < report_length || !text.starts_with(report_prefix)) return std::nullopt;
    const std::string_view fields(text);
    const auto node = hex_field(fields.substr(5, 2));
    const auto pin = hex_field(fields.substr(7, 2));
    const auto state = hex_field(fields.substr(9, 2));
    if (!node || !pin || !state) return std::nullopt;
    return WioReport{*node, *pin, *state};
}

std::vector<std::string> WioLineAssembler::feed(std::span<const char> bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const auto end = std::find(bytes.begin(), bytes.end(), '\n');
        const bool complete = end != bytes.end();
        const auto piece = bytes.first(static_cast<std::size_t>(end - bytes.begin()) + (complete ? 1 : 0));
        bytes = bytes.subspan(piece.size());
        // The line feed itself does not count against the cap.
        const std::size_t content = piece.size() - (complete ? 1 : 0);
        // A line of 256 bytes passes, one of 257 does not: with 200 bytes held, a piece of 57
        // drops them and skips the rest up to the line feed.
        if (!discarding_ && line_.size() + content > wio_max_line_bytes) {
            discarding_ = true;
            line_.clear();
        }
        if (!discarding_) line_.append(piece.begin(), piece.end());
        if (!complete) continue;
        if (!discarding_) lines.push_back(std::move(line_));
        // Needed after the move too, as a moved-from string has no defined content.
        line_.clear();
        discarding_ = false;
    }
    return lines;
}

}  // namespace velmora
