#include "platform/json_reader.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace velmora {

namespace {

constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kExpectedColon = "expected `:`";
constexpr const char* kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr const char* kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr const char* kExpectedIdent = "expected ident";
constexpr const char* kExpectedValue = "expected value";
constexpr const char* kExpectedQuote = "expected `\"`";
constexpr const char* kInvalidEscape = "invalid escape";
constexpr const char* kInvalidNumber = "invalid number";
constexpr const char* kNumberOutOfRange = "number out of range";
constexpr const char* kInvalidCodePoint = "invalid unicode code point";
constexpr const char* kControlCharacter = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr const char* kLoneLeadingSurrogate = "lone leading surrogate in hex escape";
constexpr const char* kShortHexEscape = "unexpected end of hex escape";
constexpr const char* kKeyMustBeString = "key must be a string";
constexpr const char* kExpectedNumericKey = "invalid value: expected key to be a number in quotes";
constexpr const char* kTrailingComma = "trailing comma";
constexpr const char* kTrailingCharacters = "trailing characters";
constexpr const char* kRecursionLimit = "recursion limit exceeded";

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool is_blank(char c) noexcept { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

constexpr int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes that end the plain run of a string: below 0x20, '"', '\\', and 0x80 and above
// (UTF-8 sequences are checked one by one). The lowest flagged byte of the mask is exact.
inline std::uint64_t special_bytes(std::uint64_t w) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t backslash = w ^ (ones * '\\');
    const std::uint64_t control = (w - ones * 0x20) & ~w;
    const std::uint64_t q = (quote - ones) & ~quote;
    const std::uint64_t b = (backslash - ones) & ~backslash;
    return ((control | q | b) & highs) | (w & highs);
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        const char s[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(s, 2);
    } else if (cp < 0x10000) {
        const char s[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(s, 3);
    } else {
        const char s[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(s, 4);
    }
}

// Length of the well-formed UTF-8 sequence at p (first byte 0x80 or above), 0 when it is
// malformed (overlong forms, surrogates and code points above U+10FFFF included), or -1 when
// the text ends inside it.
int utf8_sequence(const unsigned char* p, const unsigned char* end) noexcept {
    const unsigned char c = p[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (p + i >= end) return -1;
        const unsigned char d = p[i];
        if (i == 1 ? (d < low || d > high) : (d < 0x80 || d > 0xBF)) return 0;
    }
    return length;
}

// Whether a JSON number that from_chars found out of range is too large (rather than too
// small, which reads as a signed zero): its leading significant digit stands at a decimal
// exponent of 0 or above.
bool overflows(std::string_view text) noexcept {
    std::size_t i = text.front() == '-' ? 1 : 0;
    std::int64_t magnitude = 0;
    if (text[i] != '0') {
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        magnitude = static_cast<std::int64_t>(i - start) - 1;
    } else {
        ++i;
        if (i < text.size() && text[i] == '.') {
            ++i;
            std::int64_t zeros = 0;
            while (i < text.size() && text[i] == '0') {
                ++i;
                ++zeros;
            }
            magnitude = -zeros - 1;
        }
    }
    while (i < text.size() && text[i] != 'e' && text[i] != 'E') ++i;
    std::int64_t exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negative = false;
        if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
        constexpr std::int64_t cap = std::int64_t{1} << 40;
        for (; i < text.size(); ++i) exponent = std::min(cap, exponent * 10 + (text[i] - '0'));
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent >= 0;
}

}  // namespace

std::string JsonSyntaxError::to_string() const { return fmt::format("{} at line {} column {}", message, line, column); }

JsonTokenizer::JsonTokenizer(std::string_view text) noexcept
    : begin_(text.data()), end_(text.data() + text.size()), cur_(text.data()) {}

JsonPosition JsonTokenizer::position_at(std::size_t offset) const noexcept {
    const std::size_t size = static_cast<std::size_t>(end_ - begin_);
    const bool at_end = offset >= size;
    const std::size_t limit = at_end ? size : offset;
    const std::string_view before(begin_, limit);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    JsonPosition p;
    p.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(line_start), '\n'));
    p.column = limit - line_start + (at_end ? 0 : 1);
    return p;
}

JsonPosition JsonTokenizer::position() const noexcept {
    if (cur_ == begin_) return JsonPosition{1, 0};
    return position_at(offset() - 1);
}

JsonSyntaxError JsonTokenizer::refusal(std::string message) const {
    const JsonPosition p = position();
    return JsonSyntaxError{std::move(message), p.line, p.column};
}

JsonSyntaxError JsonTokenizer::refusal_at(std::size_t at, std::string message) const {
    const JsonPosition p = position_at(at);
    return JsonSyntaxError{std::move(message), p.line, p.column};
}

bool JsonTokenizer::fail_at(const char* where, const char* message) {
    fail_message_ = message;
    fail_offset_ = static_cast<std::size_t>(where - begin_);
    return false;
}

bool JsonTokenizer::fail_at_end(const char* message) { return fail_at(end_, message); }

JsonSyntaxError JsonTokenizer::error() const { return refusal_at(fail_offset_, fail_message_); }

std::unexpected<JsonSyntaxError> JsonTokenizer::refused(bool) const { return std::unexpected(error()); }

void JsonTokenizer::skip_whitespace() noexcept {
    while (cur_ != end_ && is_blank(*cur_)) ++cur_;
}

// The closing quote of a numeric key and the colon behind a member name are checked by the
// next read, so that the reader can refuse the name itself first.
bool JsonTokenizer::settle() {
    if (pending_key_quote_) {
        pending_key_quote_ = false;
        if (cur_ == end_ || *cur_ != '"') return fail_at(cur_, kExpectedQuote);
        ++cur_;
    }
    if (pending_colon_) {
        pending_colon_ = false;
        skip_whitespace();
        if (cur_ == end_) return fail_at_end(kEofObject);
        if (*cur_ != ':') return fail_at(cur_, kExpectedColon);
        ++cur_;
    }
    return true;
}

bool JsonTokenizer::open(char bracket) {
    if (cur_ == end_ || *cur_ != bracket) return cur_ == end_ ? fail_at_end(kEofValue) : fail_at(cur_, kExpectedValue);
    if (depth_ + 1 >= nesting_budget) return fail_at(cur_, kRecursionLimit);
    first_[depth_] = true;
    ++depth_;
    ++cur_;
    return true;
}

// Before an object member: the closing brace (more = false, not consumed), or the comma when it
// is not the first member, leaving the cursor at the name's opening quote.
bool JsonTokenizer::member_ahead(bool& more) {
    if (depth_ == 0) return fail_at(cur_, kExpectedValue);  // not inside a container: misuse
    skip_whitespace();
    if (cur_ == end_) return fail_at_end(kEofObject);
    char c = *cur_;
    if (c == '}') {
        more = false;
        return true;
    }
    bool& first = first_[depth_ - 1];
    if (first) {
        first = false;
    } else if (c == ',') {
        ++cur_;
        skip_whitespace();
        if (cur_ == end_) return fail_at_end(kEofValue);
        c = *cur_;
    } else {
        return fail_at(cur_, kExpectedObjectCommaOrEnd);
    }
    if (c == '"') {
        more = true;
        return true;
    }
    return fail_at(cur_, c == '}' ? kTrailingComma : kKeyMustBeString);
}

bool JsonTokenizer::element_ahead(bool& more) {
    if (depth_ == 0) return fail_at(cur_, kExpectedValue);  // not inside a container: misuse
    skip_whitespace();
    if (cur_ == end_) return fail_at_end(kEofList);
    const char c = *cur_;
    if (c == ']') {
        more = false;
        return true;
    }
    bool& first = first_[depth_ - 1];
    if (first) {
        first = false;
        more = true;
        return true;
    }
    if (c != ',') return fail_at(cur_, kExpectedListCommaOrEnd);
    ++cur_;
    skip_whitespace();
    if (cur_ == end_) return fail_at_end(kEofValue);
    if (*cur_ == ']') return fail_at(cur_, kTrailingComma);
    more = true;
    return true;
}

bool JsonTokenizer::close_object() {
    if (depth_ == 0) return fail_at(cur_, kExpectedValue);  // not inside a container: misuse
    skip_whitespace();
    if (cur_ == end_) return fail_at_end(kEofObject);
    if (*cur_ == '}') {
        ++cur_;
        --depth_;
        return true;
    }
    return fail_at(cur_, *cur_ == ',' ? kTrailingComma : kTrailingCharacters);
}

bool JsonTokenizer::close_array() {
    if (depth_ == 0) return fail_at(cur_, kExpectedValue);  // not inside a container: misuse
    skip_whitespace();
    if (cur_ == end_) return fail_at_end(kEofList);
    if (*cur_ == ']') {
        ++cur_;
        --depth_;
        return true;
    }
    if (*cur_ == ',') {
        ++cur_;
        skip_whitespace();
        if (cur_ != end_ && *cur_ == ']') return fail_at(cur_, kTrailingComma);
    }
    return fail_at(cur_, kTrailingCharacters);
}

// Four hexadecimal digits of a \u escape.
bool JsonTokenizer::hex4(std::uint32_t& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        if (cur_ == end_) return fail_at_end(kEofString);
        const int h = hex_value(*cur_);
        if (h < 0) return fail_at(cur_, kShortHexEscape);
        unit = (unit << 4) | static_cast<std::uint32_t>(h);
        ++cur_;
    }
    return true;
}

// The escape behind a backslash (cursor just past it), appended to the scratch buffer.
bool JsonTokenizer::escape() {
    if (cur_ == end_) return fail_at_end(kEofString);
    const char c = *cur_++;
    switch (c) {
        case '"': scratch_.push_back('"'); return true;
        case '\\': scratch_.push_back('\\'); return true;
        case '/': scratch_.push_back('/'); return true;
        case 'b': scratch_.push_back('\b'); return true;
        case 'f': scratch_.push_back('\f'); return true;
        case 'n': scratch_.push_back('\n'); return true;
        case 'r': scratch_.push_back('\r'); return true;
        case 't': scratch_.push_back('\t'); return true;
        case 'u': break;
        default: return fail_at(cur_ - 1, kInvalidEscape);
    }
    std::uint32_t unit = 0;
    if (!hex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail_at(cur_ - 1, kInvalidCodePoint);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (cur_ == end_) return fail_at_end(kEofString);
        if (*cur_ != '\\') return fail_at(cur_, kLoneLeadingSurrogate);
        ++cur_;
        if (cur_ == end_) return fail_at_end(kEofString);
        if (*cur_ != 'u') return fail_at(cur_, kLoneLeadingSurrogate);
        ++cur_;
        std::uint32_t trail = 0;
        if (!hex4(trail)) return false;
        if (trail < 0xDC00 || trail > 0xDFFF) return fail_at(cur_ - 1, kLoneLeadingSurrogate);
        unit = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
    }
    append_utf8(scratch_, unit);
    return true;
}

// The rest of a string after its opening quote. Plain runs are scanned eight bytes at a time
// and are only copied when the string holds an escape.
bool JsonTokenizer::string_body(std::string_view& out) {
    const char* run = cur_;
    bool copied = false;
    for (;;) {
        while (end_ - cur_ >= 8) {
            std::uint64_t w;
            std::memcpy(&w, cur_, 8);
            if constexpr (std::endian::native == std::endian::big) w = std::byteswap(w);
            const std::uint64_t mask = special_bytes(w);
            if (mask != 0) {
                cur_ += std::countr_zero(mask) / 8;
                break;
            }
            cur_ += 8;
        }
        while (cur_ != end_) {
            const auto c = static_cast<unsigned char>(*cur_);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++cur_;
        }
        if (cur_ == end_) return fail_at_end(kEofString);
        const auto c = static_cast<unsigned char>(*cur_);
        if (c == '"') {
            if (copied) {
                scratch_.append(run, cur_);
                out = scratch_;
            } else {
                out = std::string_view(run, static_cast<std::size_t>(cur_ - run));
            }
            ++cur_;
            return true;
        }
        if (c >= 0x80) {
            const int length = utf8_sequence(reinterpret_cast<const unsigned char*>(cur_),
                                             reinterpret_cast<const unsigned char*>(end_));
            if (length < 0) return fail_at_end(kEofString);
            if (length == 0) return fail_at(cur_, kInvalidCodePoint);
            cur_ += length;
            continue;
        }
        if (c == '\\') {
            if (!copied) {
                scratch_.clear();
                copied = true;
            }
            scratch_.append(run, cur_);
            ++cur_;
            if (!escape()) return false;
            run = cur_;
            continue;
        }
        return fail_at(cur_, kControlCharacter);
    }
}

bool JsonTokenizer::number(JsonNumber& out) {
    const char* start = cur_;
    const bool negative = *cur_ == '-';
    if (negative) ++cur_;
    if (cur_ == end_) return fail_at_end(kEofValue);
    if (*cur_ == '0') {
        ++cur_;
        if (cur_ != end_ && is_digit(*cur_)) return fail_at(cur_, kInvalidNumber);
    } else if (is_digit(*cur_)) {
        ++cur_;
        while (cur_ != end_ && is_digit(*cur_)) ++cur_;
    } else {
        return fail_at(cur_, kInvalidNumber);
    }
    const char* integer_end = cur_;
    bool is_float = false;
    if (cur_ != end_ && *cur_ == '.') {
        ++cur_;
        if (cur_ == end_) return fail_at_end(kEofValue);
        if (!is_digit(*cur_)) return fail_at(cur_, kInvalidNumber);
        while (cur_ != end_ && is_digit(*cur_)) ++cur_;
        is_float = true;
    }
    if (cur_ != end_ && (*cur_ == 'e' || *cur_ == 'E')) {
        ++cur_;
        if (cur_ != end_ && (*cur_ == '+' || *cur_ == '-')) ++cur_;
        if (cur_ == end_) return fail_at_end(kEofValue);
        if (!is_digit(*cur_)) return fail_at(cur_, kInvalidNumber);
        while (cur_ != end_ && is_digit(*cur_)) ++cur_;
        is_float = true;
    }
    out.text = std::string_view(start, static_cast<std::size_t>(cur_ - start));
    if (!is_float) {
        if (!negative) {
            std::uint64_t u = 0;
            if (std::from_chars(start, integer_end, u).ec == std::errc{}) {
                out.kind = JsonNumberKind::Unsigned;
                out.unsigned_value = u;
                return true;
            }
        } else {
            std::int64_t i = 0;
            if (std::from_chars(start, integer_end, i).ec == std::errc{} && i != 0) {
                out.kind = JsonNumberKind::Negative;
                out.negative_value = i;
                return true;
            }
        }
    }
    double d = 0.0;
    const auto parsed = std::from_chars(start, cur_, d);
    if (parsed.ec == std::errc::result_out_of_range) {
        if (overflows(out.text)) return fail_at(cur_ - 1, kNumberOutOfRange);
        d = negative ? -0.0 : 0.0;
    }
    out.kind = JsonNumberKind::Float;
    out.float_value = d;
    return true;
}

// The rest of true, false or null after its first letter.
bool JsonTokenizer::literal(const char* rest) {
    ++cur_;
    for (; *rest != '\0'; ++rest, ++cur_) {
        if (cur_ == end_) return fail_at_end(kEofValue);
        if (*cur_ != *rest) return fail_at(cur_, kExpectedIdent);
    }
    return true;
}

template <bool Keep>
bool JsonTokenizer::value(nlohmann::json* out) {
    skip_whitespace();
    if (cur_ == end_) return fail_at_end(kEofValue);
    switch (*cur_) {
        case '{': {
            if (!open('{')) return false;
            nlohmann::json::object_t* members = nullptr;
            if constexpr (Keep) {
                *out = nlohmann::json::object();
                members = out->get_ptr<nlohmann::json::object_t*>();
            }
            for (;;) {
                bool more = false;
                if (!member_ahead(more)) return false;
                if (!more) break;
                ++cur_;
                std::string_view name;
                if (!string_body(name)) return false;
                skip_whitespace();
                if (cur_ == end_) return fail_at_end(kEofObject);
                if (*cur_ != ':') return fail_at(cur_, kExpectedColon);
                ++cur_;
                if constexpr (Keep) {
                    // A repeated name keeps its last value.
                    auto it = members->lower_bound(name);
                    if (it != members->end() && it->first == name) {
                        if (!value<true>(&it->second)) return false;
                    } else {
                        it = members->emplace_hint(it, std::string(name), nullptr);
                        if (!value<true>(&it->second)) return false;
                    }
                } else {
                    if (!value<false>(nullptr)) return false;
                }
            }
            ++cur_;
            --depth_;
            return true;
        }
        case '[': {
            if (!open('[')) return false;
            nlohmann::json::array_t* elements = nullptr;
            if constexpr (Keep) {
                *out = nlohmann::json::array();
                elements = out->get_ptr<nlohmann::json::array_t*>();
            }
            for (;;) {
                bool more = false;
                if (!element_ahead(more)) return false;
                if (!more) break;
                if constexpr (Keep) {
                    elements->emplace_back();
                    if (!value<true>(&elements->back())) return false;
                } else {
                    if (!value<false>(nullptr)) return false;
                }
            }
            ++cur_;
            --depth_;
            return true;
        }
        case '"': {
            ++cur_;
            std::string_view text;
            if (!string_body(text)) return false;
            if constexpr (Keep) *out = std::string(text);
            return true;
        }
        case 't':
            if (!literal("rue")) return false;
            if constexpr (Keep) *out = true;
            return true;
        case 'f':
            if (!literal("alse")) return false;
            if constexpr (Keep) *out = false;
            return true;
        case 'n':
            if (!literal("ull")) return false;
            if constexpr (Keep) *out = nullptr;
            return true;
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': {
            JsonNumber n;
            if (!number(n)) return false;
            if constexpr (Keep) {
                switch (n.kind) {
                    case JsonNumberKind::Unsigned: *out = n.unsigned_value; break;
                    case JsonNumberKind::Negative: *out = n.negative_value; break;
                    case JsonNumberKind::Float: *out = n.float_value; break;
                }
            }
            return true;
        }
        default: return fail_at(cur_, kExpectedValue);
    }
}

JsonTokenizer::Result<JsonNext> JsonTokenizer::peek() {
    if (!usable() || !settle()) return refused();
    skip_whitespace();
    if (cur_ == end_) return JsonNext::End;
    switch (*cur_) {
        case '{': return JsonNext::Object;
        case '[': return JsonNext::Array;
        case '"': return JsonNext::String;
        case 't': return JsonNext::True;
        case 'f': return JsonNext::False;
        case 'n': return JsonNext::Null;
        case '}': return JsonNext::EndObject;
        case ']': return JsonNext::EndArray;
        default: return *cur_ == '-' || is_digit(*cur_) ? JsonNext::Number : JsonNext::Other;
    }
}

JsonTokenizer::Result<std::string_view> JsonTokenizer::read_string() {
    if (!usable() || !settle()) return refused();
    skip_whitespace();
    if (cur_ == end_) return refused(fail_at_end(kEofValue));
    if (*cur_ != '"') return refused(fail_at(cur_, kExpectedValue));
    ++cur_;
    std::string_view text;
    if (!string_body(text)) return refused();
    return text;
}

JsonTokenizer::Result<JsonNumber> JsonTokenizer::read_number() {
    if (!usable() || !settle()) return refused();
    skip_whitespace();
    if (cur_ == end_) return refused(fail_at_end(kEofValue));
    if (*cur_ != '-' && !is_digit(*cur_)) return refused(fail_at(cur_, kExpectedValue));
    JsonNumber n;
    if (!number(n)) return refused();
    return n;
}

JsonTokenizer::Result<bool> JsonTokenizer::read_bool() {
    if (!usable() || !settle()) return refused();
    skip_whitespace();
    if (cur_ == end_) return refused(fail_at_end(kEofValue));
    if (*cur_ == 't') {
        if (!literal("rue")) return refused();
        return true;
    }
    if (*cur_ == 'f') {
        if (!literal("alse")) return refused();
        return false;
    }
    return refused(fail_at(cur_, kExpectedValue));
}

JsonTokenizer::Result<void> JsonTokenizer::read_null() {
    if (!usable() || !settle()) return refused();
    skip_whitespace();
    if (cur_ == end_) return refused(fail_at_end(kEofValue));
    if (*cur_ != 'n') return refused(fail_at(cur_, kExpectedValue));
    if (!literal("ull")) return refused();
    return {};
}

JsonTokenizer::Result<void> JsonTokenizer::begin_object() {
    if (!usable() || !settle()) return refused();
    skip_whitespace();
    if (!open('{')) return refused();
    return {};
}

JsonTokenizer::Result<void> JsonTokenizer::begin_array() {
    if (!usable() || !settle()) return refused();
    skip_whitespace();
    if (!open('[')) return refused();
    return {};
}

JsonTokenizer::Result<std::optional<std::string_view>> JsonTokenizer::next_name() {
    if (!usable() || !settle()) return refused();
    bool more = false;
    if (!member_ahead(more)) return refused();
    if (!more) return std::nullopt;
    ++cur_;
    std::string_view name;
    if (!string_body(name)) return refused();
    pending_colon_ = true;
    return name;
}

JsonTokenizer::Result<std::optional<JsonNumber>> JsonTokenizer::next_numeric_key() {
    if (!usable() || !settle()) return refused();
    bool more = false;
    if (!member_ahead(more)) return refused();
    if (!more) return std::nullopt;
    const char* quote = cur_++;
    if (cur_ == end_ || (*cur_ != '-' && !is_digit(*cur_))) return refused(fail_at(quote, kExpectedNumericKey));
    JsonNumber n;
    if (!number(n)) return refused();
    pending_key_quote_ = true;
    pending_colon_ = true;
    return n;
}

JsonTokenizer::Result<void> JsonTokenizer::end_object() {
    if (!usable() || !settle()) return refused();
    if (!close_object()) return refused();
    return {};
}

JsonTokenizer::Result<bool> JsonTokenizer::next_element() {
    if (!usable() || !settle()) return refused();
    bool more = false;
    if (!element_ahead(more)) return refused();
    return more;
}

JsonTokenizer::Result<void> JsonTokenizer::end_array() {
    if (!usable() || !settle()) return refused();
    if (!close_array()) return refused();
    return {};
}

JsonTokenizer::Result<void> JsonTokenizer::skip_value() {
    if (!usable() || !settle()) return refused();
    if (!value<false>(nullptr)) return refused();
    return {};
}

JsonTokenizer::Result<nlohmann::json> JsonTokenizer::read_value() {
    if (!usable() || !settle()) return refused();
    nlohmann::json out;
    if (!value<true>(&out)) return refused();
    return out;
}

JsonTokenizer::Result<void> JsonTokenizer::finish() {
    if (!usable() || !settle()) return refused();
    skip_whitespace();
    if (cur_ != end_) return refused(fail_at(cur_, kTrailingCharacters));
    return {};
}

std::expected<nlohmann::json, JsonSyntaxError> parse_json(std::string_view text) {
    JsonTokenizer tokenizer(text);
    auto value = tokenizer.read_value();
    if (!value) return value;
    if (auto end = tokenizer.finish(); !end) return std::unexpected(std::move(end.error()));
    return value;
}

}  // namespace velmora
