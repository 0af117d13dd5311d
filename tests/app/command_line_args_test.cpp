/*
 * Checks how start-up arguments become an optional window width and height, which byte strings
 * count as UTF-8, and when automation is requested. The size table sends each argument list
 * through parse() and compares both results with expect_same(). An empty result means that the
 * option was absent or that no value given for it could be read, so bad input is dropped without
 * an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/command_line_args.hpp"

using velmora::parse_window_size_args;
using velmora::WindowSizeOptions;

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;  // after the program's name
    std::optional<double> width;
    std::optional<double> height;
};

// Takes the list by value, because the program's name has to go in front: the parser skips the
// first element.
WindowSizeOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "velmora");
    return parse_window_size_args(args);
}

void expect_same(std::optional<double> actual, std::optional<double> expected, const char* what, const char* name) {
    // The presence check guards the dereferences below. A failed ASSERT only leaves this helper,
    // so the remaining rows of the table still run.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << name << " " << what;
    if (!actual) return;
    // NaN compares unequal even to itself, so it needs a check of its own.
    if (std::isnan(*expected)) {
        EXPECT_TRUE(std::isnan(*actual)) << name << " " << what;
    } else {
        EXPECT_EQ(*actual, *expected) << name << " " << what;
    }
}

}  // namespace

TEST(CommandLineArgs, WindowSizeTable) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string latin1 = "\xe9t\xe9";  // not UTF-8
    // More digits than the exponent's size: the exponent still decides over- or underflow.
    const std::string many_ones_tiny = std::string(110000, '1') + "e-1000000";
    // 110000 ones with e-1000000 come to about 1e-890001, which underflows to 0. This one is
    // 1e-110001 times 1e1000000, or 1e889999, which overflows to infinity. Judging by the digits
    // alone would give the opposite answers.
    const std::string tiny_fraction_huge = "0." + std::string(110000, '0') + "1e1000000";
    // An option takes the next argument whatever it looks like. In {"-w", "-h", "700"} the width's
    // value is "-h", which does not parse, and 700 is left as an unknown argument, so both results
    // stay empty.
    const std::vector<Case> cases = {
        {"no arguments", {}, {}, {}},
        {"both", {"-w", "1200", "-h", "800"}, 1200, 800},
        {"long forms", {"--width", "1200", "--height", "800"}, 1200, 800},
        {"height only, -h is no help", {"-h", "800", "--help"}, {}, 800},
        {"later wins", {"-w", "1200", "-w", "900"}, 900, {}},
        {"bad value keeps the option", {"-w", "abc", "-h", "700"}, {}, 700},
        {"a bad value does not reset", {"-w", "1200", "-w", "abc"}, 1200, {}},
        {"the value is never an option", {"-w", "-h", "700"}, {}, {}},
        {"last argument ignored", {"-w"}, {}, {}},
        {"equals form", {"--width=1200"}, {}, {}},
        {"case matters", {"-W", "1200", "--Width", "1200"}, {}, {}},
        {"exponent", {"-w", "1e3"}, 1000, {}},
        {"plus sign", {"-w", "+1200"}, 1200, {}},
        {"point forms", {"-w", "5.", "-h", ".5"}, 5, 0.5},
        {"zero and negative pass", {"-w", "0", "-h", "-5"}, 0, -5},
        {"inf passes", {"-w", "inf", "-h", "-Infinity"}, inf, -inf},
        {"nan passes", {"-w", "nan", "-h", "NaN"}, nan, nan},
        {"huge becomes inf", {"-w", "1e400", "-h", "1e-400"}, inf, 0},
        {"long mantissa, large exponent", {"-w", many_ones_tiny, "-h", tiny_fraction_huge}, 0, inf},
        {"trailing junk", {"-w", "1200x"}, {}, {}},
        {"leading space", {"-w", " 5"}, {}, {}},
        {"inner space", {"-w", "12 00"}, {}, {}},
        {"hex", {"-w", "0x10"}, {}, {}},
        {"nan with payload", {"-w", "nan(1)"}, {}, {}},
        {"lone point or exponent", {"-w", ".", "-h", "e5"}, {}, {}},
        {"exponent without digits", {"-w", "1e", "-h", "1e+"}, {}, {}},
        {"empty value", {"-w", ""}, {}, {}},
        {"non-UTF-8 argument skipped", {latin1, "-w", "640"}, 640, {}},
        {"non-UTF-8 value does not parse", {"-w", latin1, "-h", "480"}, {}, 480},
        {"unknown arguments skipped", {"--automation", "file.vlm", "-h", "10"}, {}, 10},
    };
    for (const auto& c : cases) {
        auto got = parse(c.args);
        expect_same(got.width, c.width, "width", c.name);
        expect_same(got.height, c.height, "height", c.name);
    }
}

TEST(CommandLineArgs, Utf8Validation) {
    EXPECT_TRUE(velmora::is_valid_utf8("plain"));
    // Valid sequences of two, three and four bytes.
    EXPECT_TRUE(velmora::is_valid_utf8("r\xc3\xa9seau \xe2\x86\x92 \xf0\x9f\x9a\x82"));
    EXPECT_FALSE(velmora::is_valid_utf8("\xc3"));          // cut short
    EXPECT_FALSE(velmora::is_valid_utf8("\xc0\xaf"));      // overlong
    EXPECT_FALSE(velmora::is_valid_utf8("\xed\xa0\x80"));  // surrogate
    EXPECT_FALSE(velmora::is_valid_utf8("\xf4\x90\x80\x80"));  // above U+10FFFF
}

TEST(CommandLineArgs, AutomationFromFlagOrEnvironment) {
    std::vector<std::string> plain{"velmora", "-w", "100"};
    std::vector<std::string> flagged{"velmora", "--automation"};
    // The null pointer stands for a variable that is not set; "0" counts as off just the same.
    EXPECT_FALSE(velmora::automation_requested(plain, nullptr));
    EXPECT_FALSE(velmora::automation_requested(plain, "0"));
    EXPECT_TRUE(velmora::automation_requested(plain, "1"));
    EXPECT_TRUE(velmora::automation_requested(flagged, nullptr));
    // The program's own name is not an argument.
    EXPECT_FALSE(velmora::automation_requested(std::vector<std::string>{"--automation"}, nullptr));
}
