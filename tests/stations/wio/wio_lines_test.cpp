/*
 * Checks the text side of the WIO protocol: reading one line into a report, making a line
 * printable, and cutting received bytes into lines. The parser and the printer take a single line
 * each, while the assembler keeps unfinished bytes between calls, so its cases feed several
 * segments to the same object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "stations/wio/wio_lines.hpp"

namespace velmora {
namespace {

TEST(WioLine, ReportsAndRefusals) {
    struct Case {
        const char* name;
        std::string line;
        std::optional<WioReport> report;
    };
    // After the five characters $0803 come three fields of two hexadecimal digits, so 08030307FF
    // gives node 3, pin 7 and state 255. A plus sign may take the place of the first digit: +1
    // reads as 1. Eleven characters are the minimum, and what follows them is ignored. The literal
    // with the control byte is split because \x would otherwise swallow the digits after it.
    const std::vector<Case> cases{
        {"node, pin and an active state", "$08030307FF\n", WioReport{3, 7, 0xFF}},
        {"inactive", "$0803010200\n", WioReport{1, 2, 0}},
        {"lower-case digits", "$08030a0bff\n", WioReport{10, 11, 0xFF}},
        {"carriage return before the line feed", "$0803010201\r\n", WioReport{1, 2, 1}},
        {"characters after the state", "$0803010201 extra\n", WioReport{1, 2, 1}},
        {"no line feed", "$0803010201", WioReport{1, 2, 1}},
        {"a sign before one digit", "$0803+1+2+0\n", WioReport{1, 2, 0}},
        {"ten characters", "$080301020\n", std::nullopt},
        {"another prefix", "$0804010201\n", std::nullopt},
        {"no number in the node field", "$0803G10201\n", std::nullopt},
        {"a sign before nothing", "$0803+G0201\n", std::nullopt},
        {"a minus sign", "$0803-10201\n", std::nullopt},
        {"a control byte inside a field", std::string("$0803\x01" "10201\n"), std::nullopt},
        {"an empty line", "\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_wio_line(c.line), c.report);
    }
}

TEST(WioLine, ReadAsPrintableTextWithOneLineFeedDropped) {
    // Each byte outside printable ASCII becomes one dot, so the two bytes C3 A9 of a single UTF-8
    // letter give two.
    EXPECT_EQ(printable_wio_line("$0803\r\x7F\xC3\xA9\n"), "$0803....");
    EXPECT_EQ(printable_wio_line("a\n\n"), "a.") << "only one line feed is dropped";
    EXPECT_EQ(printable_wio_line(""), "");
}

std::vector<std::string> feed_all(WioLineAssembler& lines, const std::vector<std::string>& segments) {
    std::vector<std::string> out;
    for (const std::string& segment : segments) {
        for (std::string& line : lines.feed(segment)) out.push_back(std::move(line));
    }
    return out;
}

TEST(WioLineAssembler, LinesHoweverTheBytesArrive) {
    struct Case {
        const char* name;
        std::vector<std::string> segments;
        std::vector<std::string> lines;
    };
    // The limit does not count the line feed: this text plus a line feed is kept, and one more x
    // or y makes it too long.
    const std::string longest(wio_max_line_bytes, 'x');
    // In the last case the first receive just reaches the limit, yyy exceeds it, and everything up
    // to the line feed after zz is discarded before next is read.
    const std::vector<Case> cases{
        {"one line", {"$0803010201\n"}, {"$0803010201\n"}},
        {"split over two receives", {"$08030", "10201\n"}, {"$0803010201\n"}},
        {"two lines in one receive", {"a\nb\n"}, {"a\n", "b\n"}},
        {"an unfinished line waits", {"a\nb"}, {"a\n"}},
        {"the longest line kept", {longest + "\n"}, {longest + "\n"}},
        {"one byte more is dropped, the next line kept", {longest + "y\nnext\n"}, {"next\n"}},
        {"dropped up to its line feed across receives", {longest, "yyy", "zz\nnext\n"}, {"next\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new assembler for each case, so that an unfinished line such as b does not run into
        // the next one.
        WioLineAssembler lines;
        EXPECT_EQ(feed_all(lines, c.segments), c.lines);
    }
}

}  // namespace
}  // namespace velmora
