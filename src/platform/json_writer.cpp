#include "platform/json_writer.hpp"

#include <array>
#include <cassert>
#include <cmath>
#include <system_error>

namespace velmora {

namespace {

// Bits of the per-container byte kept in JsonWriter::open_.
constexpr char has_content = 1;
constexpr char is_object = 2;

// Longest text of a number: sign, 17 digits, point, up to five zeros after it, or an
// exponent of "e-324"; 40 bytes leave room to spare.
constexpr std::size_t number_buffer = 40;

// Re-lays out the shortest scientific text of std::to_chars ("-1.5e-07") in the written form:
// plain decimal when the exponent lies in [plain_min, plain_max], otherwise "d[.ddd]e±X" with
// the sign always present and no leading zeros in the exponent. Returns the end of the text in out.
char* lay_out_number(const char* sci, const char* sci_end, int plain_min, int plain_max, char* out) {
    const char* p = sci;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }

    // Significant digits without the point.
    std::array<char, 24> digits{};
    std::size_t count = 0;
    digits[count++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p != 'e') digits[count++] = *p++;
    }

    // to_chars always writes an exponent in scientific form, with its sign and at least two
    // digits.
    ++p;  // 'e'
    const bool negative_exponent = *p == '-';
    ++p;
    int exponent = 0;
    for (; p != sci_end; ++p) exponent = exponent * 10 + (*p - '0');
    if (negative_exponent) exponent = -exponent;

    if (exponent >= plain_min && exponent <= plain_max) {
        if (exponent >= 0) {
            const auto integral = static_cast<std::size_t>(exponent) + 1;
            if (count <= integral) {
                out = std::copy_n(digits.data(), count, out);
                out = std::fill_n(out, integral - count, '0');
                *out++ = '.';
                *out++ = '0';
            } else {
                out = std::copy_n(digits.data(), integral, out);
                *out++ = '.';
                out = std::copy_n(digits.data() + integral, count - integral, out);
            }
        } else {
            *out++ = '0';
            *out++ = '.';
            out = std::fill_n(out, static_cast<std::size_t>(-exponent - 1), '0');
            out = std::copy_n(digits.data(), count, out);
        }
        return out;
    }

    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        out = std::copy_n(digits.data() + 1, count - 1, out);
    }
    *out++ = 'e';
    *out++ = negative_exponent ? '-' : '+';
    return std::to_chars(out, out + 4, negative_exponent ? -exponent : exponent).ptr;
}

constexpr std::string_view null_text = "null";

template <class Float>
char* write_float(Float v, int plain_min, int plain_max, char* out) {
    if (!std::isfinite(v)) return std::copy(null_text.begin(), null_text.end(), out);
    char sci[number_buffer];
    const auto result = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    assert(result.ec == std::errc());
    return lay_out_number(sci, result.ptr, plain_min, plain_max, out);
}

char* write_f64(double v, char* out) { return write_float(v, -5, 15, out); }
char* write_f32(float v, char* out) { return write_float(v, -6, 12, out); }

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

}  // namespace

JsonWriter::JsonWriter(std::string& out, JsonStyle style) : out_(out), style_(style) {
    if (out_.capacity() < 128) out_.reserve(128);
}

void JsonWriter::newline_indent() {
    out_ += '\n';
    out_.append(2 * open_.size(), ' ');
}

void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (open_.empty()) return;  // the top-level value
    char& top = open_.back();
    assert(!(top & is_object) && "a member value needs its key first");
    if (top & has_content) out_ += ',';
    top |= has_content;
    if (style_ == JsonStyle::Pretty) newline_indent();
}

void JsonWriter::key(std::string_view name) {
    assert(!open_.empty() && (open_.back() & is_object) && !after_key_);
    char& top = open_.back();
    if (top & has_content) out_ += ',';
    top |= has_content;
    if (style_ == JsonStyle::Pretty) newline_indent();
    write_quoted(name);
    if (style_ == JsonStyle::Pretty) {
        out_ += ": ";
    } else {
        out_ += ':';
    }
    after_key_ = true;
}

void JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    open_ += is_object;
}

void JsonWriter::end_object() {
    assert(!open_.empty() && (open_.back() & is_object) && !after_key_);
    const bool had_members = open_.back() & has_content;
    open_.pop_back();
    if (had_members && style_ == JsonStyle::Pretty) newline_indent();
    out_ += '}';
}

void JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    open_ += '\0';
}

void JsonWriter::end_array() {
    assert(!open_.empty() && !(open_.back() & is_object));
    const bool had_elements = open_.back() & has_content;
    open_.pop_back();
    if (had_elements && style_ == JsonStyle::Pretty) newline_indent();
    out_ += ']';
}

void JsonWriter::null() {
    before_value();
    out_ += null_text;
}

void JsonWriter::boolean(bool v) {
    before_value();
    out_ += v ? std::string_view("true") : std::string_view("false");
}

void JsonWriter::string(std::string_view utf8) {
    before_value();
    write_quoted(utf8);
}

void JsonWriter::write_quoted(std::string_view text) {
    out_ += '"';
    const char* run = text.data();
    const char* const end = text.data() + text.size();
    for (const char* p = run; p != end; ++p) {
        const char escape = escape_table[static_cast<unsigned char>(*p)];
        if (escape == 0) continue;
        out_.append(run, static_cast<std::size_t>(p - run));
        run = p + 1;
        if (escape == 'u') {
            const auto c = static_cast<unsigned char>(*p);
            const char seq[6] = {'\\', 'u', '0', '0', hex_digits[c >> 4], hex_digits[c & 0xf]};
            out_.append(seq, sizeof seq);
        } else {
            const char seq[2] = {'\\', escape};
            out_.append(seq, sizeof seq);
        }
    }
    out_.append(run, static_cast<std::size_t>(end - run));
    out_ += '"';
}

void JsonWriter::f64(double v) {
    before_value();
    char text[number_buffer];
    out_.append(text, static_cast<std::size_t>(write_f64(v, text) - text));
}

void JsonWriter::f32(float v) {
    before_value();
    char text[number_buffer];
    out_.append(text, static_cast<std::size_t>(write_f32(v, text) - text));
}

void JsonWriter::u64(std::uint64_t v) {
    before_value();
    char text[24];
    out_.append(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, v).ptr - text));
}

void JsonWriter::i64(std::int64_t v) {
    before_value();
    char text[24];
    out_.append(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, v).ptr - text));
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
    char text[number_buffer];
    return std::string(text, write_f64(v, text));
}

std::string format_f32(float v) {
    char text[number_buffer];
    return std::string(text, write_f32(v, text));
}

}  // namespace velmora
