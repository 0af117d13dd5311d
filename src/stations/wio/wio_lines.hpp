#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One pin report of a WIO node: "$0803" then node, pin and state as two hexadecimal characters
// each.
struct WioReport {
    std::uint8_t node = 0;
    std::uint8_t pin = 0;
    std::uint8_t state = 0;
    bool operator==(const WioReport&) const = default;
};

// One received line, its line feed still on it or not. Bytes that do not print count as "."; a
// line too short, with another prefix or with a field that is no number reports nothing.
std::optional<WioReport> parse_wio_line(std::string_view line);

// The line as it is read: one trailing line feed dropped, every byte outside 0x20-0x7E a ".".
std::string printable_wio_line(std::string_view line);

// Any host on the network may connect, so nothing it sends may grow without bound.
inline constexpr std::size_t wio_max_line_bytes = 256;

// Cuts a connection's bytes into lines, each with its line feed, however the bytes are split
// over receives. A line longer than the cap is dropped up to its line feed.
class WioLineAssembler {
public:
    std::vector<std::string> feed(std::span<const char> bytes);

private:
    std::string line_;
    bool discarding_ = false;
};

}  // namespace velmora
