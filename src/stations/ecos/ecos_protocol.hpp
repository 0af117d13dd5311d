#pragma once

// The ECoS text protocol as lines in and messages out: reply and event blocks, the objects of
// their body lines with their options, command heads and numbers. Pure functions and one small
// reader state per connection; no I/O, no timing.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

// A name alone ("addr") or a name with bracketed arguments ("speedstep[12]").
struct EcosOption {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const EcosOption&) const = default;
};

struct EcosObjectLine {
    std::uint32_t object_id = 0;
    std::vector<EcosOption> options;
    bool operator==(const EcosObjectLine&) const = default;
};

struct EcosReplyHead {
    std::string command;  // the command as the station echoes it, trimmed
    bool operator==(const EcosReplyHead&) const = default;
};
struct EcosEventHead {
    std::uint32_t object_id = 0;
    bool operator==(const EcosEventHead&) const = default;
};
using EcosMessageHead = std::variant<EcosReplyHead, EcosEventHead>;

// One complete block, from its head to its END line.
struct EcosMessage {
    EcosMessageHead head;
    std::vector<EcosObjectLine> lines;
    std::uint32_t code = 0;  // 0 is success
    std::string text;
    bool operator==(const EcosMessage&) const = default;
};

// A reply head's command taken apart: "queryObjects(10, addr, protocol)".
struct EcosCommand {
    std::string name;
    std::uint32_t object_id = 0;
    std::vector<EcosOption> options;
    bool operator==(const EcosCommand&) const = default;
};

// A completed message, or the text saying why a line was not read.
using EcosReadResult = std::expected<EcosMessage, std::string>;

// Bytes waiting for their line feed are never more than this; the rest of a longer line is
// dropped up to its line feed, with one error for the whole line.
inline constexpr std::size_t ecos_max_line_bytes = 64 * 1024;

// A block keeps at most this many body lines; the rest are dropped, with one error for the
// block. (A station lists at most 65,536 locomotive addresses.)
inline constexpr std::size_t ecos_max_block_lines = 65536;

// What one connection has received so far: bytes that do not end a line yet, and the block
// being gathered.
struct EcosMessageReader {
    std::string pending;
    bool dropping_long_line = false;
    struct OpenBlock {
        EcosMessageHead head;
        std::vector<EcosObjectLine> lines;
        bool overflowed = false;
    };
    std::optional<OpenBlock> open;
};

// Appends received bytes and reads every line they complete, in order.
std::vector<EcosReadResult> ecos_read_bytes(EcosMessageReader& reader, std::string_view bytes);
// One line (its line feed included or not); nothing for a blank line or a line that only adds
// to the open block.
std::optional<EcosReadResult> ecos_read_line(EcosMessageReader& reader, std::string_view line);

std::expected<EcosCommand, std::string> parse_ecos_command(std::string_view text);
std::expected<EcosOption, std::string> parse_ecos_arguments(std::string_view token);
std::expected<std::vector<EcosOption>, std::string> parse_ecos_options(std::span<const std::string> tokens);
// Decimal or "0x"/"0X" hexadecimal, an optional "+", 32 bits; nothing for anything else.
std::optional<std::uint32_t> parse_ecos_number(std::string_view text);

// The blank-separated tokens of a body line; brackets and quotes hold blanks.
std::expected<std::vector<std::string>, std::string> ecos_line_tokens(std::string_view line);

// The first option of that name, or null.
const EcosOption* ecos_find_option(const EcosObjectLine& line, std::string_view name);
const EcosOption* ecos_find_option(std::span<const EcosOption> options, std::string_view name);

}  // namespace velmora
