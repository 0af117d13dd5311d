#include "platform/json_writer.hpp"

#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/base64.hpp"

namespace velmora {

namespace {

// Bits of the per-container byte kept in JsonWriter::open_.
constexpr char has_content = 1;
constexpr char is_object = 2;

// Room for the longest text of a number (sign, 17 digits, point, a few zeros or "e-324").
constexpr std::size_t number_buffer = 48;
// std::to_chars writes its scientific text this far into the buffer, so that "0.00000" can be
// laid out in front of the digits without moving them.
constexpr std::size_t digits_offset = 9;

constexpr std::string_view null_text = "null";

// Lays the shortest scientific text of std::to_chars ("-1.5e-07") out in the written form:
// plain decimal when the exponent lies in [plain_min, plain_max], otherwise "d[.ddd]e±X" with
// the sign always present and no leading zeros in the exponent. Works in place inside buf,
// where [sci, sci_end) is the to_chars text; returns the bounds of the result.
std::pair<char*, char*> lay_out_number(char* sci, char* sci_end, int plain_min, int plain_max) {
    // to_chars always ends scientific text with 'e', a sign and at least two digits.
    char* e = sci_end - 4;
    while (*e != 'e') --e;
    const bool negative_exponent = e[1] == '-';
    int exponent = 0;
    for (const char* p = e + 2; p != sci_end; ++p) exponent = exponent * 10 + (*p - '0');

    const bool negative = *sci == '-';
    char* first = sci + (negative ? 1 : 0);  // first significant digit
    // Digits after the first one: "d.ddd" has them after the point, "d" has none.
    const auto more = static_cast<std::size_t>(e - first > 1 ? e - first - 2 : 0);

    if (negative_exponent) exponent = -exponent;
    if (exponent < plain_min || exponent > plain_max) {
        // The mantissa stays as it is; only the exponent loses its leading zeros.
        char* out = e + 2;
        const int magnitude = negative_exponent ? -exponent : exponent;
        if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
        if (magnitude >= 10) *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
        return {sci, out};
    }

    if (exponent >= 0) {
        const auto integral = static_cast<std::size_t>(exponent);  // digits before the point after the first
        if (more <= integral) {
            // A whole number: all digits, the missing zeros, then ".0".
            char* out = first + 1;
            if (more > 0) out = std::copy(first + 2, first + 2 + more, out);
            out = std::fill_n(out, integral - more, '0');
            *out++ = '.';
            *out++ = '0';
            return {sci, out};
        }
        // Move the point right by the exponent.
        std::copy(first + 2, first + 2 + integral, first + 1);
        first[1 + integral] = '.';
        return {sci, e};
    }

    // Below one: "0." and the zeros go in front of the digits, which are made contiguous by
    // moving the first digit onto the point.
    char* digits = first;
    if (more > 0) {
        first[1] = first[0];
        digits = first + 1;
    }
    const auto zeros = static_cast<std::size_t>(-exponent - 1);
    char* start = digits - zeros - 2;
    start[0] = '0';
    start[1] = '.';
    std::fill_n(start + 2, zeros, '0');
    if (negative) *--start = '-';
    return {start, digits + 1 + more};
}

template <class Float>
std::pair<char*, char*> write_float(Float v, int plain_min, int plain_max, char* buf) {
    if (!std::isfinite(v)) return {buf, std::copy(null_text.begin(), null_text.end(), buf)};
    char* const sci = buf + digits_offset;
    const auto result = std::to_chars(sci, buf + number_buffer, v, std::chars_format::scientific);
    assert(result.ec == std::errc());
    return lay_out_number(sci, result.ptr, plain_min, plain_max);
}

std::pair<char*, char*> write_f64(double v, char* buf) { return write_float(v, -5, 15, buf); }
std::pair<char*, char*> write_f32(float v, char* buf) { return write_float(v, -6, 12, buf); }

// Escape class of every byte: 0 written as is, 'u' as \u00xx, otherwise the letter after the
// backslash.
constexpr std::array<char, 256> escape_table = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

constexpr char hex_digits[] = "0123456789abcdef";

// Long texts without anything to escape (the terrain's base64 heights run to megabytes) are
// checked eight bytes at a time: a chunk passes when none of its bytes is below 0x20, '"' or '\\'.
const char* skip_plain(const char* p, const char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    auto has_zero_byte = [](std::uint64_t x) { return ((x - ones) & ~x & highs) != 0; };
    while (end - p >= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, sizeof chunk);
        const bool below_space = ((chunk - ones * 0x20) & ~chunk & highs) != 0;
        if (below_space || has_zero_byte(chunk ^ (ones * '"')) || has_zero_byte(chunk ^ (ones * '\\'))) break;
        p += 8;
    }
    return p;
}

// Bytes the quoted text of s takes, quotes included.
std::size_t quoted_length(std::string_view s) {
    std::size_t length = s.size() + 2;
    const char* const end = s.data() + s.size();
    for (const char* c = skip_plain(s.data(), end); c != end; ++c) {
        const char escape = escape_table[static_cast<unsigned char>(*c)];
        if (escape != 0) length += escape == 'u' ? 5 : 1;
    }
    return length;
}

char* write_quoted(char* p, std::string_view s) {
    *p++ = '"';
    const char* run = s.data();
    const char* const end = s.data() + s.size();
    for (const char* c = skip_plain(run, end); c != end; ++c) {
        const char escape = escape_table[static_cast<unsigned char>(*c)];
        if (escape == 0) continue;
        p = std::copy(run, c, p);
        run = c + 1;
        *p++ = '\\';
        if (escape == 'u') {
            const auto byte = static_cast<unsigned char>(*c);
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = hex_digits[byte >> 4];
            *p++ = hex_digits[byte & 0xf];
        } else {
            *p++ = escape;
        }
    }
    p = std::copy(run, end, p);
    *p++ = '"';
    return p;
}

// Copies a text of a few bytes, as member names are, in moves of fixed size that may overlap
// instead of a call to copy any length; never reads or writes outside the text and its copy.
char* copy_short(char* p, std::string_view text) {
    const char* s = text.data();
    const std::size_t n = text.size();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(p + i, s + i, 8);
        std::memcpy(p + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(p, s, 4);
        std::memcpy(p + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        p[0] = s[0];
        p[n / 2] = s[n / 2];
        p[n - 1] = s[n - 1];
    }
    return p + n;
}

template <std::size_t N>
char* write_literal(char* p, const char (&text)[N]) {
    return std::copy(text, text + N - 1, p);
}

}  // namespace

JsonWriter::JsonWriter(std::string& out, JsonStyle style) : out_(out), style_(style) {
    if (out_.capacity() < 128) out_.reserve(128);
}

// Each call writes its separator, indentation and text with one reservation of the most it
// can need, straight into the buffer: the writer spends its time on the text, not on many
// small appends.
template <class Fill>
void JsonWriter::append(std::size_t most, Fill&& fill) {
    const std::size_t size = out_.size();
    out_.resize_and_overwrite(size + most, [&](char* data, std::size_t) {
        return static_cast<std::size_t>(fill(data + size) - data);
    });
}

std::size_t JsonWriter::slot_room() const {
    // A comma, a newline and the indentation of the current level.
    return style_ == JsonStyle::Pretty ? 2 + 2 * open_.size() : 1;
}

char* JsonWriter::newline_indent(char* p) const {
    *p++ = '\n';
    return std::fill_n(p, 2 * open_.size(), ' ');
}

char* JsonWriter::open_slot(char* p) {
    if (after_key_) {
        after_key_ = false;
        return p;
    }
    if (open_.empty()) return p;  // the top-level value
    char& top = open_.back();
    if (top & has_content) *p++ = ',';
    top |= has_content;
    if (style_ == JsonStyle::Pretty) p = newline_indent(p);
    return p;
}

void JsonWriter::before_value() {
    assert((after_key_ || open_.empty() || !(open_.back() & is_object)) && "a member value needs its key first");
}

void JsonWriter::escaped_key(std::string_view name) {
    assert(!open_.empty() && (open_.back() & is_object) && !after_key_);
    append(slot_room() + quoted_length(name) + 2, [&](char* p) {
        p = open_slot(p);
        p = write_quoted(p, name);
        *p++ = ':';
        if (style_ == JsonStyle::Pretty) *p++ = ' ';
        return p;
    });
    after_key_ = true;
}

// A name known to need no escape: member names of the program's own and decimal ids.
void JsonWriter::plain_key(std::string_view name) {
    assert(!open_.empty() && (open_.back() & is_object) && !after_key_);
    append(slot_room() + name.size() + 4, [&](char* p) {
        p = open_slot(p);
        *p++ = '"';
        p = copy_short(p, name);
        *p++ = '"';
        *p++ = ':';
        if (style_ == JsonStyle::Pretty) *p++ = ' ';
        return p;
    });
    after_key_ = true;
}

void JsonWriter::base64(std::span<const std::uint8_t> bytes) {
    before_value();
    append(slot_room() + base64_length(bytes.size()) + 2, [&](char* p) {
        p = open_slot(p);
        *p++ = '"';
        p = base64_encode_to(p, bytes);
        *p++ = '"';
        return p;
    });
}

void JsonWriter::begin_object() {
    before_value();
    append(slot_room() + 1, [&](char* p) {
        p = open_slot(p);
        *p++ = '{';
        return p;
    });
    open_ += is_object;
}

void JsonWriter::end_object() {
    assert(!open_.empty() && (open_.back() & is_object) && !after_key_);
    close('}');
}

void JsonWriter::begin_array() {
    before_value();
    append(slot_room() + 1, [&](char* p) {
        p = open_slot(p);
        *p++ = '[';
        return p;
    });
    open_ += '\0';
}

void JsonWriter::end_array() {
    assert(!open_.empty() && !(open_.back() & is_object));
    close(']');
}

void JsonWriter::close(char bracket) {
    const bool had_content = open_.back() & has_content;
    open_.pop_back();
    append(slot_room() + 1, [&](char* p) {
        if (had_content && style_ == JsonStyle::Pretty) p = newline_indent(p);
        *p++ = bracket;
        return p;
    });
}

void JsonWriter::null() {
    before_value();
    append(slot_room() + 4, [&](char* p) { return write_literal(open_slot(p), "null"); });
}

void JsonWriter::optional_string(const std::optional<std::string>& utf8) {
    if (utf8) {
        string(*utf8);
    } else {
        null();
    }
}

void JsonWriter::boolean(bool v) {
    before_value();
    append(slot_room() + 5, [&](char* p) {
        p = open_slot(p);
        return v ? write_literal(p, "true") : write_literal(p, "false");
    });
}

void JsonWriter::string(std::string_view utf8) {
    before_value();
    append(slot_room() + quoted_length(utf8), [&](char* p) { return write_quoted(open_slot(p), utf8); });
}

void JsonWriter::f64(double v) {
    before_value();
    char buf[number_buffer];
    const auto [begin, end] = write_f64(v, buf);
    append(slot_room() + static_cast<std::size_t>(end - begin),
           [&](char* p) { return std::copy(begin, end, open_slot(p)); });
}

void JsonWriter::f32(float v) {
    before_value();
    char buf[number_buffer];
    const auto [begin, end] = write_f32(v, buf);
    append(slot_room() + static_cast<std::size_t>(end - begin),
           [&](char* p) { return std::copy(begin, end, open_slot(p)); });
}

void JsonWriter::u64(std::uint64_t v) {
    before_value();
    append(slot_room() + 20, [&](char* p) {
        p = open_slot(p);
        return std::to_chars(p, p + 20, v).ptr;
    });
}

void JsonWriter::i64(std::int64_t v) {
    before_value();
    append(slot_room() + 20, [&](char* p) {
        p = open_slot(p);
        return std::to_chars(p, p + 20, v).ptr;
    });
}

void JsonWriter::value(const nlohmann::json& v) {
    using Type = nlohmann::json::value_t;
    switch (v.type()) {
        case Type::null:
        case Type::discarded:
            null();
            return;
        case Type::boolean:
            boolean(v.get<bool>());
            return;
        case Type::number_integer:
            i64(v.get<std::int64_t>());
            return;
        case Type::number_unsigned:
            u64(v.get<std::uint64_t>());
            return;
        case Type::number_float:
            f64(v.get<double>());
            return;
        case Type::string:
            string(v.get_ref<const std::string&>());
            return;
        case Type::array:
            begin_array();
            for (const auto& element : v) value(element);
            end_array();
            return;
        case Type::object:
            begin_object();
            for (auto it = v.begin(); it != v.end(); ++it) {
                key(it.key());
                value(it.value());
            }
            end_object();
            return;
        case Type::binary:
            // Not produced by the program; kept readable as the list of its bytes.
            begin_array();
            for (const std::uint8_t byte : v.get_binary()) u64(byte);
            end_array();
            return;
    }
}

std::string format_f64(double v) {
    char buf[number_buffer];
    const auto [begin, end] = write_f64(v, buf);
    return std::string(begin, end);
}

std::string format_f32(float v) {
    char buf[number_buffer];
    const auto [begin, end] = write_f32(v, buf);
    return std::string(begin, end);
}

}  // namespace velmora
