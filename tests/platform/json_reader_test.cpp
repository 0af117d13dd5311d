/*
 * Tests the JSON reader at two levels. parse_json turns a whole text into a value tree or refuses
 * it with a message, line and column. JsonTokenizer is a cursor the caller moves step by step:
 * begin a container, ask for the next name or element, read or skip its value, then end the
 * container. Many expectations are exact messages and positions, so a change in wording or
 * counting breaks them even when the same texts are refused.
 */
#include "platform/json_reader.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using nlohmann::json;

struct RefusalCase {
    std::string text;
    std::string message;
    std::size_t line;
    std::size_t column;
};

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonReader, SyntaxRefusalsWithTheirPosition) {
    // The message for a cut text depends on what was due: after "[1, 2" a separator, so the list
    // is named; after "[1," a value. A comma before a closing bracket is reported at the bracket,
    // so "[1,]" gives column 4. A number out of range is placed at its last digit, 5 for "1e400",
    // and malformed UTF-8 at the first byte of its sequence.
    const std::vector<RefusalCase> cases = {
        // the text ends...
        {"[1, 2", "EOF while parsing a list", 1, 5},
        {"[", "EOF while parsing a list", 1, 1},
        {"{\"a\": 1", "EOF while parsing an object", 1, 7},
        {"{\"a\"", "EOF while parsing an object", 1, 4},
        {"{", "EOF while parsing an object", 1, 1},
        {"\"abc", "EOF while parsing a string", 1, 4},
        {"\"ab\\", "EOF while parsing a string", 1, 4},
        {"\"\\u12", "EOF while parsing a string", 1, 5},
        {"\"\\uD800", "EOF while parsing a string", 1, 7},
        {"", "EOF while parsing a value", 1, 0},
        {"   ", "EOF while parsing a value", 1, 3},
        {"[1,", "EOF while parsing a value", 1, 3},
        {"{\"a\":1,", "EOF while parsing a value", 1, 7},
        {"{\"a\":", "EOF while parsing a value", 1, 5},
        {"nul", "EOF while parsing a value", 1, 3},
        {"-", "EOF while parsing a value", 1, 1},
        {"1.", "EOF while parsing a value", 1, 2},
        {"1e+", "EOF while parsing a value", 1, 3},
        // separators
        {"{\"a\" 1}", "expected `:`", 1, 6},
        {"[1 2]", "expected `,` or `]`", 1, 4},
        {"[1}", "expected `,` or `]`", 1, 3},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
        {"{\"a\":1]", "expected `,` or `}`", 1, 7},
        {"{1: 2}", "key must be a string", 1, 2},
        {"{,}", "key must be a string", 1, 2},
        {"{\"a\":1,,}", "key must be a string", 1, 8},
        {"[1,]", "trailing comma", 1, 4},
        {"{\"a\":1, }", "trailing comma", 1, 9},
        {"1 2", "trailing characters", 1, 3},
        {"{}}", "trailing characters", 1, 3},
        {"nullx", "trailing characters", 1, 5},
        // values
        {"nulx", "expected ident", 1, 4},
        {"[tru]", "expected ident", 1, 5},
        {"fallse", "expected ident", 1, 4},
        {"[+1]", "expected value", 1, 2},
        {"[,1]", "expected value", 1, 2},
        {"{\"a\":}", "expected value", 1, 6},
        {".5", "expected value", 1, 1},
        {"\xff", "expected value", 1, 1},
        {"01", "invalid number", 1, 2},
        {"-01", "invalid number", 1, 3},
        {"-a", "invalid number", 1, 2},
        {"1.e5", "invalid number", 1, 3},
        {"[1ex]", "invalid number", 1, 4},
        {"1e+x", "invalid number", 1, 4},
        {"1e400", "number out of range", 1, 5},
        {"[-1e400]", "number out of range", 1, 7},
        {std::string("1").append(400, '0'), "number out of range", 1, 401},
        // strings
        {"\"\\x\"", "invalid escape", 1, 3},
        {"\"\\U0041\"", "invalid escape", 1, 3},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
        {std::string("\"a\0\"", 4), "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
        {"\"\\u12\"", "unexpected end of hex escape", 1, 6},
        {"\"\\u12G4\"", "unexpected end of hex escape", 1, 6},
        {"\"\\uD800\\u12\"", "unexpected end of hex escape", 1, 12},
        {"\"\\uD800\"", "lone leading surrogate in hex escape", 1, 8},
        {"\"\\uD800x\"", "lone leading surrogate in hex escape", 1, 8},
        {"\"\\uD800\\n\"", "lone leading surrogate in hex escape", 1, 9},
        {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape", 1, 13},
        {"\"\\uDBFF\\uDBFF\"", "lone leading surrogate in hex escape", 1, 13},
        {"\"\\uDC00\"", "invalid unicode code point", 1, 7},
        {"\"a\xff\"", "invalid unicode code point", 1, 3},
        {"\"\xc0\xaf\"", "invalid unicode code point", 1, 2},          // overlong "/"
        {"\"\xed\xa0\x80\"", "invalid unicode code point", 1, 2},      // an encoded surrogate
        {"\"\xf4\x90\x80\x80\"", "invalid unicode code point", 1, 2},  // above U+10FFFF
        {"\"\xe2\x82\"", "invalid unicode code point", 1, 2},          // cut sequence
        {"\"\xe2\x82", "EOF while parsing a string", 1, 3},
        // nesting
        {std::string(128, '['), "recursion limit exceeded", 1, 128},
        {nested(128), "recursion limit exceeded", 1, 128},
        {std::string(127, '[') + "{" + std::string(127, ']'), "recursion limit exceeded", 1, 128},
        // several lines: the line counts from 1, the column restarts after each line feed
        {"{\n  \"a\": 1,\n  \"b\" 2\n}", "expected `:`", 3, 7},
        {"[1,\n", "EOF while parsing a value", 2, 0},
        {"[\r\n  1,\r\n  ]", "trailing comma", 3, 3},
        {"[\n\"a\nb\"]", "control character (\\u0000-\\u001F) found while parsing a string", 2, 3},
        {"{\"a\": [1, 2],\n \"b\": {\"c\": tru\n}}", "expected ident", 2, 16},
        {"[\n1\n]\n\nx", "trailing characters", 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parse_json(c.text);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_EQ(result.error().line, c.line);
        EXPECT_EQ(result.error().column, c.column);
    }
}

TEST(JsonReader, RefusalTextCarriesLineAndColumn) {
    const auto result = parse_json("{\n  \"a\": ,\n}");
    ASSERT_FALSE(result.has_value());
    // The position is that of the comma: two spaces, three characters for the name, a colon and a
    // space come before it.
    EXPECT_EQ(result.error().to_string(), "expected value at line 2 column 8");
}

TEST(JsonReader, NestingBudget) {
    // 127 open containers are allowed, and the 128th is refused as it opens.
    EXPECT_TRUE(parse_json(nested(127)).has_value());
    EXPECT_FALSE(parse_json(nested(128)).has_value());
    // Units come back when a container closes: two deep siblings both read.
    const std::string deep = nested(126);
    // The outer array takes one level and each sibling 126, so both reach 127; if closing gave
    // nothing back, the second would fail.
    EXPECT_TRUE(parse_json("[" + deep + "," + deep + "]").has_value());
    std::string objects;
    // Objects draw on the same budget as arrays. The number inside the innermost object costs
    // nothing, so 127 levels still pass.
    for (int i = 0; i < 127; ++i) objects += "{\"a\":";
    objects.append("1").append(127, '}');
    EXPECT_TRUE(parse_json(objects).has_value());
}

// A whole number is unsigned when it fits 64 bits, signed when negative and down to
// -9223372036854775808, and floating point beyond either end. "-0" becomes floating point too,
// since an integer would lose its sign. Too small a value rounds to zero and keeps its sign,
// whereas too large a value is refused.
TEST(JsonReader, NumberKinds) {
    struct Case {
        std::string text;
        json::value_t kind;
        double value;
    };
    const std::vector<Case> cases = {
        {"1", json::value_t::number_unsigned, 1},
        {"0", json::value_t::number_unsigned, 0},
        {"1.0", json::value_t::number_float, 1},
        {"1e2", json::value_t::number_float, 100},
        {"1E-2", json::value_t::number_float, 0.01},
        {"-1", json::value_t::number_integer, -1},
        {"18446744073709551615", json::value_t::number_unsigned, 18446744073709551615.0},
        {"18446744073709551616", json::value_t::number_float, 18446744073709551616.0},
        {"-9223372036854775808", json::value_t::number_integer, -9223372036854775808.0},
        {"-9223372036854775809", json::value_t::number_float, -9223372036854775809.0},
        {"-0", json::value_t::number_float, -0.0},
        {"-0.0", json::value_t::number_float, -0.0},
        {"1e-400", json::value_t::number_float, 0.0},
        {"-1e-400", json::value_t::number_float, -0.0},
        {"0e400", json::value_t::number_float, 0.0},
        {"1.7976931348623157e308", json::value_t::number_float, 1.7976931348623157e308},
        {"5e-324", json::value_t::number_float, 5e-324},
        {"0.1", json::value_t::number_float, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parse_json(c.text);
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        EXPECT_EQ(result->type(), c.kind);
        const double got = result->get<double>();
        EXPECT_EQ(got, c.value);
        // -0.0 == 0.0 holds, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(got), std::signbit(c.value));
    }
    // As a double, 18446744073709551615 rounds to 18446744073709551616, so the table cannot see a
    // wrong last digit. Reading the integers back as 64-bit values can.
    EXPECT_EQ(parse_json("18446744073709551615")->get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ(parse_json("-9223372036854775808")->get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parse_json("1e400").error().message, "number out of range");
    EXPECT_EQ(parse_json("-1.8e308").error().message, "number out of range");
}

TEST(JsonReader, ObjectsSortedByBytesAndTheLastRepeatKept) {
    const auto result = parse_json(R"({"b": 1, "a": 2, "b": {"x": 3}, "\u00e9": 4, "z": 5, "B": 6})");
    ASSERT_TRUE(result.has_value());
    std::vector<std::string> names;
    for (const auto& [name, value] : result->items()) names.push_back(name);
    // Names are ordered as decoded UTF-8: "B" is 0x42, "a" 0x61, "z" 0x7A, and the escaped e with
    // acute starts with 0xC3, so it comes last. The second "b" replaces the value of the first
    // instead of adding an entry.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "z", "\xc3\xa9"}));
    EXPECT_EQ((*result)["b"], json::parse(R"({"x": 3})"));
}

TEST(JsonReader, ValueTree) {
    const auto result = parse_json(" \t\r\n{\"list\": [true, false, null, \"s\", -2.5, []], \"o\": {}}\n ");
    ASSERT_TRUE(result.has_value());
    // Braces whose elements are all pairs starting with a string make an object in nlohmann's
    // initializer lists, other braces an array. The empty containers are spelled out because bare
    // braces would not say which is meant.
    const json expected = {{"list", {true, false, nullptr, "s", -2.5, json::array()}}, {"o", json::object()}};
    EXPECT_EQ(*result, expected);
}

TEST(JsonReader, StringEscapes) {
    struct Case {
        std::string text;
        std::string value;
    };
    // A surrogate pair is joined into one code point: 0xD83D and 0xDE00 give 0x10000 + 0x3D *
    // 0x400 + 0x200 = 0x1F600, four bytes in UTF-8. An escaped NUL is allowed although a raw one
    // is refused. The literal "\xa9" "b" is split because the compiler would take the b as another
    // hex digit.
    const std::vector<Case> cases = {
        {R"("plain")", "plain"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("a\u00e9b")", "a\xc3\xa9" "b"},
        {R"("\u20AC")", "\xe2\x82\xac"},
        {R"("\uD83D\uDE00")", "\xf0\x9f\x98\x80"},
        {R"("\u0000")", std::string(1, '\0')},
        {"\"caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x82\xac\"", "caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x82\xac"},
        {R"("long run of plain text before an escape\nand after it")",
         "long run of plain text before an escape\nand after it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = parse_json(c.text);
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        EXPECT_EQ(result->get<std::string>(), c.value);
    }
}

// --- the pull cursor -------------------------------------------------------------------------

TEST(JsonTokenizer, WalksAnObjectFormRecord) {
    // The calls must follow the text's own order: begin_object, then next_name and one value call
    // per member, then end_object.
    JsonTokenizer t(R"( {"id": 7, "name": "a\"b", "skip": {"deep": [1, {"x": null}]}, "on": true} )");
    ASSERT_EQ(t.peek().value(), JsonNext::Object);
    ASSERT_TRUE(t.begin_object().has_value());
    EXPECT_EQ(t.depth(), 1u);

    // The result has two layers: the outer one carries a refusal, the inner one is empty when the
    // object has no further member. Hence the double dereference for the text.
    auto name = t.next_name();
    ASSERT_TRUE(name.has_value() && name->has_value());
    EXPECT_EQ(**name, "id");
    EXPECT_EQ(t.peek().value(), JsonNext::Number);
    const auto id = t.read_number();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->kind, JsonNumberKind::Unsigned);
    EXPECT_EQ(id->unsigned_value, 7u);
    EXPECT_EQ(id->text, "7");

    name = t.next_name();
    EXPECT_EQ(**name, "name");
    EXPECT_EQ(t.read_string().value(), "a\"b");

    name = t.next_name();
    EXPECT_EQ(**name, "skip");
    ASSERT_TRUE(t.skip_value().has_value());

    name = t.next_name();
    EXPECT_EQ(**name, "on");
    EXPECT_EQ(t.peek().value(), JsonNext::True);
    EXPECT_EQ(t.read_bool().value(), true);

    name = t.next_name();
    ASSERT_TRUE(name.has_value());
    EXPECT_FALSE(name->has_value());
    // The empty name did not consume the closing brace; end_object does that and brings the depth
    // back to 0.
    EXPECT_EQ(t.peek().value(), JsonNext::EndObject);
    ASSERT_TRUE(t.end_object().has_value());
    EXPECT_EQ(t.depth(), 0u);
    EXPECT_TRUE(t.finish().has_value());
}

TEST(JsonTokenizer, NameComesBeforeItsColonIsChecked) {
    // A reader refuses a duplicate before anything behind the name is read.
    JsonTokenizer t(R"({"a": 1, "a" 2})");
    ASSERT_TRUE(t.begin_object().has_value());
    EXPECT_EQ(**t.next_name(), "a");
    ASSERT_TRUE(t.skip_value().has_value());
    EXPECT_EQ(**t.next_name(), "a");
    // next_name returned the second "a" without complaint; the missing colon, noticed at the 2 in
    // column 14, comes out only when the value is read.
    const auto value = t.read_value();
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().to_string(), "expected `:` at line 1 column 14");
}

TEST(JsonTokenizer, ArrayFormRecord) {
    struct Case {
        std::string text;
        std::string outcome;  // of end_array() after reading two elements
    };
    // end_array looks past a comma before it decides. In "[1, 2 ,3]" the comma at column 7 is
    // followed by 3, so column 8 has trailing characters; in "[1, 2, ]" a bracket follows and the
    // comma is the fault.
    const std::vector<Case> cases = {
        {"[1, 2]", ""},
        {"[1, 2 ,3]", "trailing characters at line 1 column 8"},
        {"[1, 2, ]", "trailing comma at line 1 column 8"},
        {"[1, 2 x", "trailing characters at line 1 column 7"},
        {"[1, 2", "EOF while parsing a list at line 1 column 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonTokenizer t(c.text);
        ASSERT_TRUE(t.begin_array().has_value());
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(t.next_element().value());
            ASSERT_TRUE(t.read_number().has_value());
        }
        const auto end = t.end_array();
        EXPECT_EQ(end ? std::string() : end.error().to_string(), c.outcome);
    }

    // An array that closes before all members: the reader sees false and decides.
    JsonTokenizer t("[5]");
    ASSERT_TRUE(t.begin_array().has_value());
    EXPECT_TRUE(t.next_element().value());
    EXPECT_EQ(t.read_number()->unsigned_value, 5u);
    EXPECT_FALSE(t.next_element().value());
    // Asking again gives the same answer, as the closing bracket stays unread until end_array
    // takes it.
    EXPECT_FALSE(t.next_element().value());
    EXPECT_TRUE(t.end_array().has_value());
}

TEST(JsonTokenizer, NumericKeys) {
    struct Case {
        std::string text;
        std::string outcome;  // number text of the first key, or the refusal
    };
    // The digits are read straight from the quoted text under JSON's number rules, so "07" fails
    // at the 7 and an escaped "1" is not recognised as a digit. Fractions and values beyond 32
    // bits pass, which leaves range checks to the caller. When no number begins the key, the
    // position is the opening quote, column 2.
    const std::vector<Case> cases = {
        {R"({"7": 1})", "7"},
        {R"({"-1": 1})", "-1"},
        {R"({"4294967296": 1})", "4294967296"},
        {R"({"1.5": 1})", "1.5"},
        {R"({"07": 1})", "invalid number at line 1 column 4"},
        {R"({"x": 1})", "invalid value: expected key to be a number in quotes at line 1 column 2"},
        {R"({"": 1})", "invalid value: expected key to be a number in quotes at line 1 column 2"},
        {R"({"\u0031": 1})", "invalid value: expected key to be a number in quotes at line 1 column 2"},
        {R"({7: 1})", "key must be a string at line 1 column 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonTokenizer t(c.text);
        ASSERT_TRUE(t.begin_object().has_value());
        const auto key = t.next_numeric_key();
        if (!key) {
            EXPECT_EQ(key.error().to_string(), c.outcome);
            continue;
        }
        ASSERT_TRUE(key->has_value());
        EXPECT_EQ((*key)->text, c.outcome);
        EXPECT_TRUE(t.skip_value().has_value());
        EXPECT_FALSE(t.next_numeric_key()->has_value());
        EXPECT_TRUE(t.end_object().has_value());
    }

    // The closing quote must follow the number at once; it is checked when the value is read,
    // after the reader had the chance to refuse the number itself.
    for (const std::string text : {R"({"12a": 1})", R"({"12 ": 1})"}) {
        JsonTokenizer t(text);
        ASSERT_TRUE(t.begin_object().has_value());
        // The digits up to the foreign character make the number, 12; that character is at column
        // 5, where the quote was due.
        EXPECT_EQ((*t.next_numeric_key())->unsigned_value, 12u);
        const auto value = t.skip_value();
        ASSERT_FALSE(value.has_value());
        EXPECT_EQ(value.error().to_string(), "expected `\"` at line 1 column 5");
    }

    // Repeated keys are both handed out, each with its value. parse_json by contrast keeps the
    // last one; here the caller decides.
    JsonTokenizer two(R"({"7": "a", "7": "b"})");
    ASSERT_TRUE(two.begin_object().has_value());
    EXPECT_EQ((*two.next_numeric_key())->unsigned_value, 7u);
    EXPECT_EQ(two.read_string().value(), "a");
    EXPECT_EQ((*two.next_numeric_key())->unsigned_value, 7u);
    EXPECT_EQ(two.read_string().value(), "b");
    EXPECT_FALSE(two.next_numeric_key()->has_value());
}

TEST(JsonTokenizer, PeekTellsWhatBeginsNext) {
    struct Case {
        std::string text;
        JsonNext next;
    };
    // The first byte that is not whitespace decides. A lone "-" or "t" is therefore announced as a
    // number or true, and a misspelling surfaces only on reading.
    const std::vector<Case> cases = {
        {" {", JsonNext::Object}, {"[", JsonNext::Array},     {"\"", JsonNext::String},
        {"-", JsonNext::Number},  {"9", JsonNext::Number},    {"t", JsonNext::True},
        {"f", JsonNext::False},   {"n", JsonNext::Null},      {"}", JsonNext::EndObject},
        {"]", JsonNext::EndArray}, {" \n", JsonNext::End},     {",", JsonNext::Other},
        {"x", JsonNext::Other},   {"\xc3\xa9", JsonNext::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonTokenizer t(c.text);
        EXPECT_EQ(t.peek().value(), c.next);
        EXPECT_EQ(t.peek().value(), c.next);  // peeking consumes nothing but whitespace
    }
}

TEST(JsonTokenizer, KeepsAValueTreeInTheMiddleOfAPullRead) {
    JsonTokenizer t(R"({"type": "Rectangle", "origin": {"y": 2, "x": 1}, "width": 3})");
    ASSERT_TRUE(t.begin_object().has_value());
    std::vector<std::pair<std::string, json>> kept;
    for (;;) {
        auto name = t.next_name();
        ASSERT_TRUE(name.has_value());
        if (!name->has_value()) break;
        // The name is copied before the cursor moves on, so the kept key does not depend on how
        // long the tokenizer holds its text.
        std::string key(**name);
        auto value = t.read_value();
        ASSERT_TRUE(value.has_value());
        kept.emplace_back(std::move(key), std::move(*value));
    }
    ASSERT_TRUE(t.end_object().has_value());
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].first, "origin");
    // The members come out as x, y although the text has y first, because the tree sorts names.
    EXPECT_EQ(kept[1].second.dump(), R"({"x":1,"y":2})");
}

TEST(JsonTokenizer, PositionsForReadersOnTop) {
    JsonTokenizer t("{\n  \"a\": 12,\n  \"b\": 1}");
    ASSERT_TRUE(t.begin_object().has_value());
    EXPECT_EQ(t.position(), (JsonPosition{1, 1}));
    EXPECT_EQ(**t.next_name(), "a");
    // Saved so that a fault found after reading can still be reported where the value began.
    const std::size_t value_start = t.offset();
    ASSERT_TRUE(t.read_number().has_value());
    // After "12" the last byte read is the 2, the ninth on its line, and a refusal made by the
    // caller is placed there.
    EXPECT_EQ(t.refusal("invalid value: integer `12`, expected u8").to_string(),
              "invalid value: integer `12`, expected u8 at line 2 column 9");
    EXPECT_EQ(t.refusal_at(value_start, "x").line, 2u);
    EXPECT_EQ(t.position_at(0), (JsonPosition{1, 1}));
    EXPECT_EQ(t.position_at(1), (JsonPosition{1, 2}));  // the line feed ends line 1
    EXPECT_EQ(t.position_at(2), (JsonPosition{2, 1}));
    EXPECT_EQ(t.position_at(1000), (JsonPosition{3, 9}));
}

TEST(JsonTokenizer, FirstRefusalEndsTheRead) {
    JsonTokenizer t("[1 2]");
    ASSERT_TRUE(t.begin_array().has_value());
    ASSERT_TRUE(t.next_element().value());
    ASSERT_TRUE(t.read_number().has_value());
    const auto first = t.next_element();
    ASSERT_FALSE(first.has_value());
    EXPECT_EQ(first.error().message, "expected `,` or `]`");
    // The refusal is kept, so later calls return the same error instead of looking at the text
    // again.
    EXPECT_EQ(t.peek().error(), first.error());
    EXPECT_EQ(t.end_array().error(), first.error());
}

TEST(JsonTokenizer, SkippingChecksSyntaxAndBudget) {
    // The skipped value counts on top of the record that holds it.
    const std::string too_deep = "{\"unknown\": " + nested(127) + "}";
    // The record itself is level 1, so the last of the 127 opening brackets would be level 128. It
    // stands at column 12 + 127 = 139, the text before the array being 12 bytes long.
    JsonTokenizer deep(too_deep);
    ASSERT_TRUE(deep.begin_object().has_value());
    ASSERT_TRUE(deep.next_name().has_value());
    const auto refused = deep.skip_value();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().to_string(), "recursion limit exceeded at line 1 column 139");

    const std::string deepest = "{\"unknown\": " + nested(126) + "}";
    JsonTokenizer fits(deepest);
    ASSERT_TRUE(fits.begin_object().has_value());
    ASSERT_TRUE(fits.next_name().has_value());
    EXPECT_TRUE(fits.skip_value().has_value());
    EXPECT_TRUE(fits.end_object().has_value());

    const std::string then_more = "{\"unknown\": " + nested(125) + ", \"b\": 1}";
    JsonTokenizer ok(then_more);
    ASSERT_TRUE(ok.begin_object().has_value());
    ASSERT_TRUE(ok.next_name().has_value());
    EXPECT_TRUE(ok.skip_value().has_value());
    EXPECT_EQ(**ok.next_name(), "b");

    JsonTokenizer bad(R"({"unknown": [1, tru], "b": 1})");
    ASSERT_TRUE(bad.begin_object().has_value());
    ASSERT_TRUE(bad.next_name().has_value());
    // Skipped text is still checked: after "tru" the bracket at column 20 stands where an e was
    // due.
    EXPECT_EQ(bad.skip_value().error().to_string(), "expected ident at line 1 column 20");
}

TEST(JsonTokenizer, LiteralsAreSpelledOut) {
    JsonTokenizer t("[nul]");
    ASSERT_TRUE(t.begin_array().has_value());
    ASSERT_TRUE(t.next_element().value());
    EXPECT_EQ(t.peek().value(), JsonNext::Null);
    // The n was enough for peek; reading wants all four letters and meets the bracket at column 5.
    EXPECT_EQ(t.read_null().error().to_string(), "expected ident at line 1 column 5");
}

}  // namespace
}  // namespace velmora
