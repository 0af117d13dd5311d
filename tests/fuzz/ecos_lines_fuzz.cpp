// ECoS reply and event lines as a station, or anything posing as one, sends them: no crash, no
// hang, no sanitizer report. Beyond that the fuzzer checks what the driver relies on:
//  - the input read in one piece and read cut in two gives the same messages and errors;
//  - what waits for its line feed never exceeds the cap, nor a block its body-line limit;
//  - a completed reply's command head parses or is refused without harm, and every number the
//    parsers accept reads back from its decimal text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "stations/ecos/ecos_protocol.hpp"

namespace {

using namespace velmora;

void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<EcosReadResult> read_in_pieces(std::string_view text, std::size_t cut) {
    EcosMessageReader reader;
    std::vector<EcosReadResult> results = ecos_read_bytes(reader, text.substr(0, cut));
    for (auto& result : ecos_read_bytes(reader, text.substr(cut))) results.push_back(std::move(result));
    check(reader.pending.size() <= ecos_max_line_bytes);
    if (reader.open) check(reader.open->lines.size() <= ecos_max_block_lines);
    return results;
}

void look_into(const EcosMessage& message) {
    if (const auto* reply = std::get_if<EcosReplyHead>(&message.head)) {
        if (auto command = parse_ecos_command(reply->command)) {
            check(!command->name.empty());
            for (const EcosOption& option : command->options) check(!option.name.empty());
        }
    }
    for (const EcosObjectLine& line : message.lines) {
        for (const EcosOption& option : line.options) {
            check(!option.name.empty());
            for (const std::string& arg : option.args) {
                if (auto number = parse_ecos_number(arg)) check(parse_ecos_number(std::to_string(*number)) == number);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto whole = read_in_pieces(text, text.size());
    const auto halves = read_in_pieces(text, text.size() / 2);
    check(whole == halves);
    for (const EcosReadResult& result : whole) {
        if (result) {
            look_into(*result);
        } else {
            check(!result.error().empty());
        }
    }
    return 0;
}
