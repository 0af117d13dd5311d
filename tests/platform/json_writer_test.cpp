/*
 * Pins the exact bytes that JsonWriter, format_f64 and format_f32 produce for numbers, containers,
 * strings, maps and nlohmann value trees. A test describes a document as a callback that makes
 * calls on a writer; compact and pretty run that callback through written, which returns the text
 * for comparison with a literal. Builders such as mixed_document and entity_table are run in both
 * styles, so one sequence of calls is checked against both layouts. Comparison is on whole
 * strings, so a changed comma, indent or digit fails a test. The numeric locale is process-wide
 * state: the test that switches it restores it on exit.
 */
#include "platform/json_writer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <unordered_map>

namespace velmora {
namespace {

// Runs the callback against a new writer over an empty string. The callback has to close what it
// opens, because nothing here ends a container on its behalf.
template <class Write>
std::string written(JsonStyle style, Write&& write) {
    // Declared before the writer that refers to it, so it is destroyed after the writer. It is
    // returned while the writer still exists, so the text has to be complete once the callback is
    // done.
    std::string out;
    JsonWriter writer(out, style);
    write(writer);
    return out;
}

template <class Write>
std::string compact(Write&& write) {
    return written(JsonStyle::Compact, std::forward<Write>(write));
}

template <class Write>
std::string pretty(Write&& write) {
    return written(JsonStyle::Pretty, std::forward<Write>(write));
}

// Both are written as null, since JSON has no spelling for them.
constexpr double nan64 = std::numeric_limits<double>::quiet_NaN();
constexpr double inf64 = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------
// Numbers

struct F64Case {
    double value;
    const char* text;
};

// Fixes where the notation changes for doubles: decimal exponents from -5 to 15 are written out
// and those beyond use an exponent. So 1e15 gives 1000000000000000.0 but 1e16 gives 1e+16, and
// 1e-5 gives 0.00001 but 1e-6 gives 1e-6. Whole values written out keep a trailing .0, while
// exponent forms such as 1e+21 have none. Negative zero keeps its sign, and the sign of a NaN or
// infinity vanishes into null.
TEST(JsonWriterNumbers, F64Table) {
    const F64Case cases[] = {
        {1.0, "1.0"},
        {0.1, "0.1"},
        {123.456, "123.456"},
        {1234.0, "1234.0"},
        {-2.5, "-2.5"},
        {1e15, "1000000000000000.0"},
        {9007199254740993.0, "9007199254740992.0"},  // 2^53 + 1 rounds to 2^53, still e = 15
        {123456789012345.6, "123456789012345.6"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {1e21, "1e+21"},
        {1e100, "1e+100"},
        {1.2345678901234567e19, "1.2345678901234567e+19"},
        {1e-5, "0.00001"},
        {1.25e-5, "0.0000125"},
        {0.000123, "0.000123"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {-1.5e-7, "-1.5e-7"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {5e-324, "5e-324"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {nan64, "null"},
        {-nan64, "null"},
        {inf64, "null"},
        {-inf64, "null"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, as both checks below share their source lines across
        // the whole table.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_f64(c.value), c.text);
        // The free function and the writer's member are checked against the same text, so the two
        // cannot drift apart.
        EXPECT_EQ(compact([&](JsonWriter& w) { w.f64(c.value); }), c.text);
    }
}

struct F32Case {
    float value;
    const char* text;
};

TEST(JsonWriterNumbers, F32Table) {
    const F32Case cases[] = {
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {1.0f, "1.0"},
        {-12.75f, "-12.75"},
        {1e-6f, "0.000001"},
        {1.5e-6f, "0.0000015"},
        {1e-7f, "1e-7"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {16777216.0f, "16777216.0"},
        {FLT_MAX, "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_f32(c.value), c.text);
        EXPECT_EQ(compact([&](JsonWriter& w) { w.f32(c.value); }), c.text);
    }
}

// Covers both ends of the 64-bit ranges. The unsigned maximum does not fit in a signed integer,
// and the magnitude of the signed minimum does not either, so code that simply negates a negative
// value before printing digits would overflow on it.
TEST(JsonWriterNumbers, Integers) {
    EXPECT_EQ(compact([](JsonWriter& w) {
                  w.begin_array();
                  w.u64(0);
                  w.u64(std::numeric_limits<std::uint64_t>::max());
                  w.i64(-1);
                  w.i64(std::numeric_limits<std::int64_t>::min());
                  w.end_array();
              }),
              "[0,18446744073709551615,-1,-9223372036854775808]");
}

// Every finite bit pattern written and read back with from_chars gives the same bits.
template <class Float, class Bits>
void expect_round_trip(std::uint64_t seed, int count, const std::function<std::string(Float)>& format) {
    // The fixed seed gives the same sequence on each run, so a reported bit pattern can be
    // reproduced.
    std::mt19937_64 random(seed);
    int checked = 0;
    int failures = 0;
    // Stops after ten failures, so a broken formatter does not flood the log with up to a million
    // messages.
    for (int i = 0; i < count && failures < 10; ++i) {
        // For float the cast keeps the low 32 bits of each 64-bit draw. Drawing bits rather than
        // values spreads the samples over all exponents, including denormals, both signs, NaN and
        // infinity.
        const auto bits = static_cast<Bits>(random());
        const auto value = std::bit_cast<Float>(bits);
        const std::string text = format(value);
        if (!std::isfinite(value)) {
            EXPECT_EQ(text, "null");
            continue;
        }
        Float back{};
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        // Three conditions are needed: the parse succeeds, it consumes the whole text so that no
        // stray characters follow, and the bits match. Comparing bits instead of values tells -0.0
        // from 0.0, which compare equal as numbers.
        const bool same = result.ec == std::errc() && result.ptr == text.data() + text.size() &&
                          std::bit_cast<Bits>(back) == bits;
        if (!same) {
            ++failures;
            ADD_FAILURE() << "bits 0x" << std::hex << static_cast<std::uint64_t>(bits) << " written as "
                          << text;
        }
        ++checked;
    }
    // Guards against a run that proves nothing: non-finite draws skip the counter, so more than
    // half of the draws must have been finite and compared.
    EXPECT_GT(checked, count / 2);
}

// Shared by the two tests below, so the same checks run under the default numeric locale and under
// one with a decimal comma.
void expect_round_trips() {
    expect_round_trip<double, std::uint64_t>(20240611, 1000000, [](double v) { return format_f64(v); });
    expect_round_trip<float, std::uint32_t>(19700101, 1000000, [](float v) { return format_f32(v); });
    // Through the writer as well, which must not pick up the process locale either.
    EXPECT_EQ(compact([](JsonWriter& w) {
                  w.begin_array();
                  w.f64(0.5);
                  w.f32(2.25f);
                  w.end_array();
              }),
              "[0.5,2.25]");
}

TEST(JsonWriterNumbers, RandomBitsReadBackExactly) { expect_round_trips(); }

// The desktop toolkit may switch LC_NUMERIC to the user's locale; a decimal comma must never
// reach the text.
TEST(JsonWriterNumbers, RandomBitsReadBackExactlyUnderFrenchNumericLocale) {
    // The destructor puts the locale back on each way out of the test, including the early returns
    // made by GTEST_SKIP and ASSERT_STREQ. Without it, later tests in the process would run with a
    // decimal comma.
    struct RestoreNumericLocale {
        // A null locale argument only queries the current setting. The result is copied into a
        // string because a later setlocale call may overwrite the buffer it points to.
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        ~RestoreNumericLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } restore;
    const char* french = nullptr;
    // The same locale goes by different names on different systems; setlocale returns null and
    // changes nothing when a name is unknown.
    for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"}) {
        french = std::setlocale(LC_NUMERIC, name);
        if (french != nullptr) break;
    }
    if (french == nullptr) GTEST_SKIP() << "no French locale installed (scripts/install-deps generates one)";
    // Proves that the switch took effect; if the decimal point were still a dot, the checks below
    // would pass without testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expect_round_trips();
}

// ---------------------------------------------------------------------------------------------
// Structure and white space

TEST(JsonWriterLayout, EmptyContainers) {
    for (const auto style : {JsonStyle::Compact, JsonStyle::Pretty}) {
        EXPECT_EQ(written(style, [](JsonWriter& w) { w.begin_object(); w.end_object(); }), "{}");
        EXPECT_EQ(written(style, [](JsonWriter& w) { w.begin_array(); w.end_array(); }), "[]");
    }
}

// An empty object as the last member: in pretty style it must stay {} on the key's line, with the
// closing brace of the outer object on a line of its own.
void entity_table(JsonWriter& w) {
    w.begin_object();
    w.key("next_id");
    w.u64(0);
    w.key("entities");
    w.begin_object();
    w.end_object();
    w.end_object();
}

TEST(JsonWriterLayout, EmptyEntityTable) {
    EXPECT_EQ(compact(entity_table), R"({"next_id":0,"entities":{}})");
    EXPECT_EQ(pretty(entity_table), "{\n  \"next_id\": 0,\n  \"entities\": {}\n}");
}

// Puts each kind of scalar, both empty containers and a nested object in one array, so separators
// are tested after every sort of element. The 0.1f must come out as 0.1; widened to double first,
// it would read 0.10000000149011612.
void mixed_document(JsonWriter& w) {
    w.begin_object();
    w.key("a");
    w.u64(1);
    w.key("b");
    w.begin_array();
    w.f64(2.5);
    w.string("x");
    w.boolean(true);
    w.boolean(false);
    w.null();
    w.begin_array();
    w.end_array();
    w.begin_object();
    w.key("k");
    w.f32(0.1f);
    w.end_object();
    w.end_array();
    w.key("c");
    w.begin_object();
    w.end_object();
    w.end_object();
}

TEST(JsonWriterLayout, NonEmptyContainersCompact) {
    EXPECT_EQ(compact(mixed_document), R"({"a":1,"b":[2.5,"x",true,false,null,[],{"k":0.1}],"c":{}})");
}

TEST(JsonWriterLayout, NonEmptyContainersPretty) {
    EXPECT_EQ(pretty(mixed_document),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\": [\n"
              "    2.5,\n"
              "    \"x\",\n"
              "    true,\n"
              "    false,\n"
              "    null,\n"
              "    [],\n"
              "    {\n"
              "      \"k\": 0.1\n"
              "    }\n"
              "  ],\n"
              "  \"c\": {}\n"
              "}");
}

// The top level need not be an object. A lone scalar gets no indent or newline even in pretty
// style, and pretty output does not end with a newline.
TEST(JsonWriterLayout, TopLevelArrayAndScalar) {
    const auto nested = [](JsonWriter& w) {
        w.begin_array();
        w.begin_array();
        w.end_array();
        w.begin_array();
        w.u64(1);
        w.end_array();
        w.end_array();
    };
    EXPECT_EQ(compact(nested), "[[],[1]]");
    EXPECT_EQ(pretty(nested), "[\n  [],\n  [\n    1\n  ]\n]");
    EXPECT_EQ(pretty([](JsonWriter& w) { w.f64(1.0); }), "1.0");
}

// Opens 40 arrays, each holding its number before the next one starts, so the writer must remember
// at every depth that a comma is due. The text begins [0,[1,[2 and ends with 40 closing brackets.
TEST(JsonWriterLayout, DeepNestingBeyondInlineState) {
    std::string expected_open;
    const auto deep = [](JsonWriter& w) {
        for (int i = 0; i < 40; ++i) {
            w.begin_array();
            w.u64(static_cast<std::uint64_t>(i));
        }
        for (int i = 0; i < 40; ++i) w.end_array();
    };
    for (int i = 0; i < 40; ++i) expected_open += (i == 0 ? "[" : ",[") + std::to_string(i);
    EXPECT_EQ(compact(deep), expected_open + std::string(40, ']'));
}

// The writer adds to the string it is given and does not clear it. The text is read while the
// writer is still alive, so no flush or destruction may be needed, and the leading colon must not
// bring on a separator.
TEST(JsonWriterLayout, AppendsToExistingText) {
    std::string out = "prefix:";
    JsonWriter writer(out, JsonStyle::Compact);
    writer.begin_array();
    writer.u64(7);
    writer.end_array();
    EXPECT_EQ(out, "prefix:[7]");
    EXPECT_EQ(writer.style(), JsonStyle::Compact);
    EXPECT_EQ(JsonWriter(out, JsonStyle::Pretty).style(), JsonStyle::Pretty);
}

// ---------------------------------------------------------------------------------------------
// Strings

TEST(JsonWriterStrings, EscapesOnlyQuoteBackslashAndControls) {
    const std::string raw = std::string("q\"b\\t\tu\x01") + '\0' + "\x1f|\b\f\n\r|\x7f/\xc3\xa9\xe2\x82\xac";
    EXPECT_EQ(compact([&](JsonWriter& w) { w.string(raw); }),
              "\"q\\\"b\\\\t\\tu\\u0001\\u0000\\u001f|\\b\\f\\n\\r|\x7f/\xc3\xa9\xe2\x82\xac\"");
}

// A name that is not fixed in the program's text (a literal that needs an escape does not compile).
TEST(JsonWriterStrings, MemberNamesAreEscapedLikeValues) {
    EXPECT_EQ(compact([](JsonWriter& w) {
                  w.begin_object();
                  w.key(std::string_view("na\"me\\\t\x01"));
                  w.string("caf\xc3\xa9/x");
                  w.end_object();
              }),
              "{\"na\\\"me\\\\\\t\\u0001\":\"caf\xc3\xa9/x\"}");
    EXPECT_EQ(compact([](JsonWriter& w) { w.string(""); }), "\"\"");
}

// Fixed names of the lengths where their copy changes its moves, each followed by more text.
TEST(JsonWriterStrings, FixedMemberNamesOfEveryLength) {
    // The returned lambda holds a reference to the name, so the name must outlive it; the static
    // array below ensures that. Each name is written at two depths and followed by a number or
    // null, so bytes copied past its end would show up in the text.
    const auto write_named = [](const MemberName& name) {
        return [&name](JsonWriter& w) {
            w.begin_object();
            w.key(name);
            w.u64(1);
            w.key("b");
            w.begin_object();
            w.key(name);
            w.null();
            w.end_object();
            w.end_object();
        };
    };
    // Lengths are 0 to 4, then 7, 8, 9, then 15, 16, 17, then 32, which puts names on and beside
    // the powers of two from 8 to 16.
    static constexpr MemberName names[] = {"",         "a",         "ab",        "abc",       "abcd",
                                           "abcdefg",  "abcdefgh",  "abcdefghi", "fifteen_letters",
                                           "sixteen_letters_",      "seventeen_letters",
                                           "thirty_two_letters_long_member__"};
    for (const MemberName& name : names) {
        const std::string text(name.text());
        EXPECT_EQ(compact(write_named(name)), "{\"" + text + "\":1,\"b\":{\"" + text + "\":null}}") << text;
        EXPECT_EQ(pretty(write_named(name)),
                  "{\n  \"" + text + "\": 1,\n  \"b\": {\n    \"" + text + "\": null\n  }\n}")
            << text;
    }
}

// Standard alphabet with padding: 0xff splits into 111111 and 110000, that is 63 and 48, giving /w
// plus two equals signs. Three bytes fill a group with no padding, a fourth starts a new padded
// group, and no bytes at all still give a pair of quotes.
TEST(JsonWriterStrings, Base64TextAsAString) {
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases{
        {{}, "\"\""}, {{0xff}, "\"/w==\""}, {{0xff, 0x00}, "\"/wA=\""}, {{0x4d, 0x61, 0x6e}, "\"TWFu\""},
        {{0x4d, 0x61, 0x6e, 0x00}, "\"TWFuAA==\""}};
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(compact([&](JsonWriter& w) { w.base64(bytes); }), expected);
    }
    // As a member and an element, with the separators of each style.
    const std::vector<std::uint8_t> bytes{0x4d, 0x61};
    const auto document = [&](JsonWriter& w) {
        w.begin_object();
        w.key("a");
        w.base64(bytes);
        w.key("b");
        w.begin_array();
        w.u64(1);
        w.base64(bytes);
        w.end_array();
        w.end_object();
    };
    EXPECT_EQ(compact(document), R"({"a":"TWE=","b":[1,"TWE="]})");
    EXPECT_EQ(pretty(document), "{\n  \"a\": \"TWE=\",\n  \"b\": [\n    1,\n    \"TWE=\"\n  ]\n}");
}

// Long plain runs are skipped in chunks; an escape must be found wherever it stands in a chunk.
TEST(JsonWriterStrings, EscapesAtEveryPositionOfALongText) {
    const std::vector<std::pair<char, std::string>> specials{
        {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\x01', "\\u0001"}, {'\x1f', "\\u001f"}, {'\0', "\\u0000"}};
    // One plain byte, a two-byte character with the high bit set, and 0x7f with a space: all must
    // be copied as they are, the last pair lying right at the edges of the printable ASCII range.
    for (const std::string& filler : {std::string("a"), std::string("\xc3\xa9"), std::string("\x7f ")}) {
        for (const auto& [special, escaped] : specials) {
            for (std::size_t at = 0; at < 40; ++at) {
                std::string raw;
                while (raw.size() < 40) raw += filler;
                // Built before the insert below, while raw is still exactly 40 bytes of filler. At
                // odd positions the special lands inside the two-byte character, so with at equal
                // to 1 the expected text is 0xc3, the escape, then 0xa9; the writer handles bytes
                // and must neither repair nor reject them.
                std::string expected = fmt::format("\"{}{}{}\"", raw.substr(0, at), escaped, raw.substr(at));
                raw.insert(at, 1, special);
                EXPECT_EQ(compact([&](JsonWriter& w) { w.string(raw); }), expected) << "at " << at;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Maps

const auto write_u64 = [](JsonWriter& w, const std::uint32_t& v) { w.u64(v); };

// Keys are compared as numbers, not as text, which would put "10" before "2". The reversed map
// iterates 33, 10, 2, so the writer cannot rely on the order of even a sorted container.
TEST(JsonWriterMaps, IdMapsInNumericOrderWhateverTheContainer) {
    const std::unordered_map<std::uint32_t, std::uint32_t> hashed{{10, 100}, {2, 20}, {33, 330}};
    const std::map<std::uint32_t, std::uint32_t> ordered{{10, 100}, {2, 20}, {33, 330}};
    const std::map<std::uint32_t, std::uint32_t, std::greater<>> reversed{{10, 100}, {2, 20}, {33, 330}};
    const std::string expected = R"({"2":20,"10":100,"33":330})";
    EXPECT_EQ(compact([&](JsonWriter& w) { w.id_map(hashed, write_u64); }), expected);
    EXPECT_EQ(compact([&](JsonWriter& w) { w.id_map(ordered, write_u64); }), expected);
    EXPECT_EQ(compact([&](JsonWriter& w) { w.id_map(reversed, write_u64); }), expected);

    // Small maps are sorted apart from large ones: sizes on both sides of the bound.
    for (const std::uint32_t size : {1u, 2u, 7u, 8u, 9u, 40u}) {
        std::unordered_map<std::uint32_t, std::uint32_t> map;
        // Scatters the keys 0, 10, 20 and so on over the insertion order; for size 7 they arrive
        // as 30, 0, 40, 10, 50, 20, 60. Each key occurs once only because 11 shares no factor with
        // any listed size. A size that is a multiple of 11 would repeat keys, emplace would drop
        // the repeats, and map.at below would throw.
        for (std::uint32_t i = 0; i < size; ++i) map.emplace((i * 11 + 3) % size * 10, i);
        std::string expected_map = "{";
        for (std::uint32_t key = 0; key < size * 10; key += 10) {
            expected_map += fmt::format("{}\"{}\":{}", key == 0 ? "" : ",", key, map.at(key));
        }
        expected_map += "}";
        EXPECT_EQ(compact([&](JsonWriter& w) { w.id_map(map, write_u64); }), expected_map) << size << " entries";
    }
}

// The largest 64-bit key must survive sorting and printing without narrowing. The callback decides
// how a value is written, here f64, so -0.0 keeps its sign, and an empty map closes on the key's
// line like any empty object.
TEST(JsonWriterMaps, IdMapValuesAndLayout) {
    const std::unordered_map<std::uint64_t, double> offsets{{18446744073709551615ull, 1.5}, {0, -0.0}};
    const auto write = [&](JsonWriter& w) {
        w.begin_object();
        w.key("offsets");
        w.id_map(offsets, [](JsonWriter& inner, const double& v) { inner.f64(v); });
        w.key("empty");
        w.id_map(std::unordered_map<std::uint32_t, std::uint32_t>{}, write_u64);
        w.end_object();
    };
    EXPECT_EQ(compact(write), R"({"offsets":{"0":-0.0,"18446744073709551615":1.5},"empty":{}})");
    EXPECT_EQ(pretty(write),
              "{\n"
              "  \"offsets\": {\n"
              "    \"0\": -0.0,\n"
              "    \"18446744073709551615\": 1.5\n"
              "  },\n"
              "  \"empty\": {}\n"
              "}");
}

// The empty key comes first, capitals precede small letters (0x5a before 0x61), and a prefix
// precedes the longer name, so "a" stands before "ab".
TEST(JsonWriterMaps, TextMapsByUnsignedBytes) {
    // "é" starts with 0xC3, which sorts after every ASCII byte only when bytes are unsigned.
    const std::unordered_map<std::string, std::uint32_t> hashed{
        {"b", 1}, {"\xc3\xa9", 2}, {"ab", 3}, {"a", 4}, {"Z", 5}, {"", 6}};
    const std::map<std::string, std::uint32_t> ordered(hashed.begin(), hashed.end());
    const std::string expected = "{\"\":6,\"Z\":5,\"a\":4,\"ab\":3,\"b\":1,\"\xc3\xa9\":2}";
    EXPECT_EQ(compact([&](JsonWriter& w) { w.text_map(hashed, write_u64); }), expected);
    EXPECT_EQ(compact([&](JsonWriter& w) { w.text_map(ordered, write_u64); }), expected);
}

// ---------------------------------------------------------------------------------------------
// Value trees

TEST(JsonWriterValue, TreeWithTheSameNumberAndStringRules) {
    const nlohmann::json tree = {
        {"b", 1.0},
        {"a", {1, -2, 18446744073709551615ull, nullptr, true, "s\"\t", 0.1, 1e16, nan64}},
        {"\xc3\xa9", nlohmann::json::object()},
        {"B", nlohmann::json::array()},
    };
    EXPECT_EQ(compact([&](JsonWriter& w) { w.value(tree); }),
              "{\"B\":[],\"a\":[1,-2,18446744073709551615,null,true,\"s\\\"\\t\",0.1,1e+16,null],"
              "\"b\":1.0,\"\xc3\xa9\":{}}");
}

// A tree written as a member value must take up the indent of the surrounding document and leave
// the writer ready for the next key, with its comma.
TEST(JsonWriterValue, TreeInsideAWrittenDocument) {
    const nlohmann::json args = {{"speed", 0.5}, {"ids", {3, 4}}};
    const auto write = [&](JsonWriter& w) {
        w.begin_object();
        w.key("args");
        w.value(args);
        w.key("n");
        w.u64(1);
        w.end_object();
    };
    EXPECT_EQ(compact(write), R"({"args":{"ids":[3,4],"speed":0.5},"n":1})");
    EXPECT_EQ(pretty(write),
              "{\n"
              "  \"args\": {\n"
              "    \"ids\": [\n"
              "      3,\n"
              "      4\n"
              "    ],\n"
              "    \"speed\": 0.5\n"
              "  },\n"
              "  \"n\": 1\n"
              "}");
}

}  // namespace
}  // namespace velmora
