#pragma once

// JSON text in: one pass over UTF-8 text, refusals worded to the byte with their line and
// column. Two ways in:
//  - parse_json() builds an nlohmann::json value tree (project files, front-end arguments);
//  - JsonTokenizer is the pull cursor under it, which the typed text readers drive directly
//    so that an undo snapshot becomes model types without a value tree in between.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora {

// A place in the text: line counted from 1, column in bytes from the start of that line.
// A position that names a byte gives that byte's own column (1 for the first byte of a line);
// the end of the text is named by the column of the last byte of the last line (0 when that
// line is empty).
struct JsonPosition {
    std::size_t line = 1;
    std::size_t column = 0;
    bool operator==(const JsonPosition&) const = default;
};

struct JsonSyntaxError {
    std::string message;
    std::size_t line = 1;
    std::size_t column = 0;

    // "MSG at line L column C"
    std::string to_string() const;
    bool operator==(const JsonSyntaxError&) const = default;
};

// The kinds a value tree keeps apart: integers that fit u64, negative integers that fit i64,
// and everything else (a fraction, an exponent, "-0", or an integer beyond both ranges).
enum class JsonNumberKind : std::uint8_t { Unsigned, Negative, Float };

struct JsonNumber {
    JsonNumberKind kind = JsonNumberKind::Unsigned;
    std::uint64_t unsigned_value = 0;  // kind Unsigned
    std::int64_t negative_value = 0;   // kind Negative (always below 0)
    double float_value = 0.0;          // kind Float
    std::string_view text;             // the number as written (a view into the input)

    // The nearest double of any kind.
    double as_double() const noexcept {
        switch (kind) {
            case JsonNumberKind::Unsigned: return static_cast<double>(unsigned_value);
            case JsonNumberKind::Negative: return static_cast<double>(negative_value);
            case JsonNumberKind::Float: return float_value;
        }
        return float_value;
    }
};

// What the next non-blank byte begins. Object..Null begin a value; EndObject and EndArray are
// closing brackets; End is the end of the text; Other is any byte that begins no value (a
// comma, a colon, a stray letter, a non-ASCII byte...).
enum class JsonNext : std::uint8_t {
    Object,
    Array,
    String,
    Number,
    True,
    False,
    Null,
    EndObject,
    EndArray,
    End,
    Other,
};

// Pull cursor over one JSON text.
//
// Scalars and containers are read where the cursor stands (leading whitespace skipped); the
// separators inside containers are checked by next_name()/next_numeric_key() (objects) and
// next_element() (arrays), which a reader calls before each member or element. The colon after
// a member name is consumed by whatever reads the member's value next, so a reader can refuse
// a name (for example a duplicate) before anything behind it is looked at.
//
// Nesting budget: 128 units; entering an array or object takes one and leaving gives it back;
// entering with one unit left is refused with "recursion limit exceeded", so 127 levels read.
//
// The first refusal ends the read: every later call returns that same refusal.
//
// Typical object-form record:
//     JsonTokenizer t(text);
//     if (auto r = t.begin_object(); !r) return std::unexpected(r.error());
//     for (;;) {
//         auto name = t.next_name();
//         if (!name) return std::unexpected(name.error());
//         if (!*name) break;                               // the closing brace is next
//         if (**name == "id") { auto id = t.read_number(); ... }
//         else if (auto r = t.skip_value(); !r) return std::unexpected(r.error());
//     }
//     if (auto r = t.end_object(); !r) return std::unexpected(r.error());
//     if (auto r = t.finish(); !r) return std::unexpected(r.error());  // whole-text rule
class JsonTokenizer {
public:
    template <class T>
    using Result = std::expected<T, JsonSyntaxError>;

    static constexpr std::size_t nesting_budget = 128;

    // The text is not copied: it must outlive the tokenizer (a temporary string is refused).
    explicit JsonTokenizer(std::string_view text) noexcept;
    explicit JsonTokenizer(const char* text) noexcept : JsonTokenizer(std::string_view(text)) {}
    explicit JsonTokenizer(std::string&&) = delete;

    JsonTokenizer(const JsonTokenizer&) = delete;
    JsonTokenizer& operator=(const JsonTokenizer&) = delete;

    // Skips whitespace (and a pending colon after a member name) and tells what begins there,
    // consuming nothing else. True, False and Null are told by their first letter only; their
    // spelling is checked when they are read.
    Result<JsonNext> peek();

    // Reads a string at the cursor (peek() said String). The text is unescaped; the view points
    // into the input when the string has no escape, else into a scratch buffer, and stays valid
    // until the next string is read.
    Result<std::string_view> read_string();
    // Reads a number at the cursor (peek() said Number).
    Result<JsonNumber> read_number();
    // Reads true or false at the cursor (peek() said True or False).
    Result<bool> read_bool();
    // Reads null at the cursor (peek() said Null).
    Result<void> read_null();

    // Enters the object or array at the cursor (peek() said Object or Array); takes one unit of
    // the nesting budget.
    Result<void> begin_object();
    Result<void> begin_array();

    // Inside an object: the next member's name, or nullopt when the closing brace follows
    // (not consumed: call end_object()). Checks the comma before every member but the first.
    Result<std::optional<std::string_view>> next_name();
    // Inside a keyed table: the next member's name read as a number in quotes ("12", "-1",
    // "1.5"; an escape or an empty name is refused), or nullopt at the closing brace. The
    // closing quote is checked when the member's value is read, so the reader can first refuse
    // the number for its width.
    Result<std::optional<JsonNumber>> next_numeric_key();
    // Consumes the closing brace and gives the budget unit back. A comma there is refused with
    // "trailing comma", any other byte with "trailing characters".
    Result<void> end_object();

    // Inside an array: true when another element follows (its comma consumed), false when the
    // closing bracket follows (not consumed: call end_array()).
    Result<bool> next_element();
    // Consumes the closing bracket and gives the budget unit back. A further element is
    // refused with "trailing characters", a comma before the bracket with "trailing comma".
    Result<void> end_array();

    // Reads the value at the cursor for syntax and nesting, keeping nothing.
    Result<void> skip_value();
    // Reads the value at the cursor into a value tree: objects sorted by the bytes of their
    // names, a repeated name keeping its last value; numbers keep their kind.
    Result<nlohmann::json> read_value();

    // Whole-text rule: after the value only whitespace may follow ("trailing characters").
    Result<void> finish();

    // Bytes consumed so far.
    std::size_t offset() const noexcept { return static_cast<std::size_t>(cur_ - begin_); }
    // The last byte consumed (line 1 column 0 before the first).
    JsonPosition position() const noexcept;
    // The byte at this offset; an offset at or past the end names the end of the text.
    JsonPosition position_at(std::size_t offset) const noexcept;
    // Open arrays and objects.
    std::size_t depth() const noexcept { return depth_; }
    std::string_view text() const noexcept { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }

    // Refusals of the readers on top, at the last byte consumed or at a given offset. They do
    // not end the tokenizer; the reader returns them and stops.
    JsonSyntaxError refusal(std::string message) const;
    JsonSyntaxError refusal_at(std::size_t offset, std::string message) const;

private:
    template <bool Keep>
    bool value(nlohmann::json* out);
    bool settle();
    bool open(char bracket);
    bool member_ahead(bool& more);
    bool element_ahead(bool& more);
    bool close_object();
    bool close_array();
    bool string_body(std::string_view& out);
    bool escape();
    bool hex4(std::uint32_t& unit);
    bool number(JsonNumber& out);
    bool literal(const char* rest);
    void skip_whitespace() noexcept;

    bool fail_at(const char* where, const char* message);
    bool fail_at_end(const char* message);
    JsonSyntaxError error() const;
    // The stored refusal as a result; takes the (always false) outcome of fail_at() so that a
    // refusal can be made and returned in one statement.
    std::unexpected<JsonSyntaxError> refused(bool = false) const;
    bool usable() const noexcept { return fail_message_ == nullptr; }

    const char* begin_;
    const char* end_;
    const char* cur_;
    std::size_t depth_ = 0;
    bool pending_key_quote_ = false;
    bool pending_colon_ = false;
    const char* fail_message_ = nullptr;
    std::size_t fail_offset_ = 0;
    std::string scratch_;
    std::array<bool, nesting_budget> first_{};
};

// Parses a whole text into a value tree (whitespace around the value allowed).
std::expected<nlohmann::json, JsonSyntaxError> parse_json(std::string_view text);

}  // namespace velmora
