// WIO lines from any host on the network: no crash, no hang, no sanitizer report. Beyond that
// the fuzzer checks what the server relies on:
//  - the assembler hands out only whole lines of at most the cap, each ending in its line feed,
//    whether the bytes come in one piece or cut in two;
//  - a line read as a report starts with the report's prefix, and its printable form holds only
//    printing characters.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "stations/wio/wio_lines.hpp"

namespace {

using namespace velmora;

void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<std::string> lines_of(std::span<const char> bytes, std::size_t cut) {
    WioLineAssembler assembler;
    std::vector<std::string> lines = assembler.feed(bytes.first(cut));
    for (auto& line : assembler.feed(bytes.subspan(cut))) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const auto whole = lines_of(bytes, bytes.size());
    check(whole == lines_of(bytes, bytes.size() / 2));
    for (const std::string& line : whole) {
        check(!line.empty() && line.back() == '\n' && line.size() <= wio_max_line_bytes + 1);
        const std::string printable = printable_wio_line(line);
        for (char c : printable) check(c >= 0x20 && c <= 0x7E);
        if (parse_wio_line(line)) check(printable.starts_with("$0803") && printable.size() >= 11);
    }
    return 0;
}
