/*
 * Holds the rules by which JSON values become numbers, strings, variants and member sets, together
 * with the wording of their refusals. Readers of single values check the JSON type first, then the
 * range, and describe what they found through the shared message builders. Numeric object keys
 * have a parser of their own that reports a bad key as a JSON number would be reported. `Members`
 * gives one view over an object, an array or a kept list, and `split_tagged` uses it to separate a
 * variant's tag from the members its reader gets.
 */
#include "project/document/read_rules.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

namespace {

using nlohmann::json;

template <class Int>
std::string integer_text(Int value) {
    // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot run
    // out of room and `ec` needs no check.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

// The shortest digits of `value` that read back to it, laid out with a decimal point when the
// decimal exponent is moderate and in "de" form otherwise (1e16, 1.5e-7), like every number
// description of these errors.
std::string float_text(double value) {
    // Values without ordinary digits are settled first, because the code below expects a mantissa
    // and an exponent.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Negative zero compares equal to zero; only the sign bit tells them apart.
    if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";
    char buf[64];
    // Scientific form always has an exponent, so the search for 'e' below succeeds. 1500 becomes
    // "1.5e+03" and 1.5e-7 becomes "1.5e-07".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    std::string out;
    if (text.front() == '-') {
        out.push_back('-');
        text.remove_prefix(1);
    }
    const auto e = text.find('e');
    std::string digits;
    // Only the digits are kept, without the point: "1.5" gives "15".
    for (char c : text.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    std::string_view exponent_text = text.substr(e + 1);
    bool negative_exponent = false;
    // `from_chars` does not accept a leading plus, so the sign is taken off by hand.
    if (!exponent_text.empty() && (exponent_text.front() == '+' || exponent_text.front() == '-')) {
        negative_exponent = exponent_text.front() == '-';
        exponent_text.remove_prefix(1);
    }
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    if (negative_exponent) exponent = -exponent;

    // value = 0.DIGITS x 10^kk
    const int length = static_cast<int>(digits.size());
    // `kk` is the place of the decimal point counted from the first digit, and `k` the number of
    // zeros needed after the last one. For 1500 the digits are "15" and the exponent 3, so kk = 4
    // and k = 2.
    const int kk = exponent + 1;
    const int k = kk - length;
    if (k >= 0 && kk <= 16) {
        // A whole number: "15" and two zeros give "1500.0". 1e15 still lands here with kk = 16,
        // but 1e16 has kk = 17 and keeps its exponent.
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        // The point falls inside the digits: 12.5 has digits "125" and kk = 2, giving "12" and "5"
        // around it.
        out.append(digits, 0, static_cast<std::size_t>(kk));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        // A small fraction: 0.00012 has digits "12" and kk = -3, so three zeros follow the point.
        // 0.00001 is the smallest power of ten written this way; 1e-6 has kk = -5 and goes to the
        // last branch.
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        // One digit stands before the point, so the printed exponent is kk - 1: 1.5e-7 has kk = -6
        // and ends in "e-7". A single digit gets no point, as in "1e16".
        out.push_back(digits.front());
        if (length > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out += integer_text(kk - 1);
    }
    return out;
}

void append_unicode_escape(std::string& out, unsigned code) { out += fmt::format("\\u{{{:x}}}", code); }

// A text between double quotes, with quotes, backslashes and control characters escaped.
std::string quote_text(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Read as unsigned, since a plain char may be negative for bytes from 0x80 up and would
        // then pass the test for control characters.
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            // `continue` belongs to the loop, not to the switch, so an escaped byte skips the
            // tests below.
            case '\0': out += "\\0"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            append_unicode_escape(out, byte);
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // A C1 control character, U+0080 to U+009F.
            append_unicode_escape(out, static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            // Other bytes are copied singly, which keeps longer UTF-8 sequences intact.
            out.push_back(text[i]);
        }
    }
    out.push_back('"');
    return out;
}

// The limit itself is accepted: 255 fits a u8, while 256 gives "invalid value: integer `256`,
// expected u8".
template <class U>
ReadResult<U> unsigned_in_range(std::uint64_t value, std::string_view width) {
    if (value > std::numeric_limits<U>::max()) return read_error(invalid_value_error(describe_integer(value), width));
    return static_cast<U>(value);
}

template <class U>
ReadResult<U> read_unsigned(const json& value, std::string_view width) {
    // A JSON value may hold a non-negative number as signed or unsigned, so both types are
    // accepted. Floats are refused by type even when whole, so 3.0 is no u8.
    switch (value.type()) {
        case json::value_t::number_unsigned: return unsigned_in_range<U>(value.get<std::uint64_t>(), width);
        case json::value_t::number_integer: {
            const auto v = value.get<std::int64_t>();
            // Tested before the cast, which would turn -1 into the largest 64-bit number.
            if (v < 0) return read_error(invalid_value_error(describe_integer(v), width));
            return unsigned_in_range<U>(static_cast<std::uint64_t>(v), width);
        }
        default: return wrong_type(value, width);
    }
}

constexpr std::string_view not_a_numeric_key = "invalid value: expected key to be a number in quotes";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An id key: the name read as one JSON number, which must fill the whole name.
template <class U>
ReadResult<U> read_numeric_key(std::string_view key, std::string_view width) {
    // A key that does not even begin like a number gets a message of its own; once it does, faults
    // in the number's form are reported as "invalid number".
    if (key.empty() || !(is_digit(key.front()) || key.front() == '-')) return read_error(std::string(not_a_numeric_key));
    std::size_t i = 0;
    const bool negative = key[i] == '-';
    if (negative) ++i;
    if (i == key.size() || !is_digit(key[i])) return read_error("invalid number");
    // A zero may not be followed by another digit, as in JSON: "0" passes and "007" is refused.
    if (key[i] == '0') {
        ++i;
        if (i < key.size() && is_digit(key[i])) return read_error("invalid number");
    } else {
        while (i < key.size() && is_digit(key[i])) ++i;
    }
    bool fraction_or_exponent = false;
    if (i < key.size() && key[i] == '.') {
        ++i;
        if (i == key.size() || !is_digit(key[i])) return read_error("invalid number");
        while (i < key.size() && is_digit(key[i])) ++i;
        fraction_or_exponent = true;
    }
    if (i < key.size() && (key[i] == 'e' || key[i] == 'E')) {
        ++i;
        if (i < key.size() && (key[i] == '+' || key[i] == '-')) ++i;
        if (i == key.size() || !is_digit(key[i])) return read_error("invalid number");
        while (i < key.size() && is_digit(key[i])) ++i;
        fraction_or_exponent = true;
    }
    // The scan stops at the first character that cannot belong to the number. The rest of the key
    // is judged only at the end, so for a u32 "12x" fails on its tail, but "5000000000x" fails on
    // its range.
    const std::string_view number = key.substr(0, i);
    const char* first = number.data();
    const char* last = number.data() + number.size();

    // Starts out as a success holding zero, but no path returns that: each one below assigns a
    // result or sets `as_float`, which ends in an error.
    ReadResult<U> result;
    bool as_float = fraction_or_exponent;
    if (!as_float && !negative) {
        std::uint64_t v = 0;
        // All characters are known to be digits, so the conversion can fail only by exceeding 64
        // bits.
        if (std::from_chars(first, last, v).ec == std::errc{}) {
            result = unsigned_in_range<U>(v, width);
        } else {
            as_float = true;  // above the 64-bit range, as a JSON number reads
        }
    } else if (!as_float) {
        std::int64_t v = 0;
        if (std::from_chars(first, last, v).ec == std::errc{} && v != 0) {
            // "-5" gives "invalid value: integer `-5`, expected u32".
            result = read_error(invalid_value_error(describe_integer(v), width));
        } else {
            as_float = true;  // "-0" and integers below the 64-bit range read as floats
        }
    }
    if (as_float) {
        // The number as the tokenizer reads it: one too small for a double is a signed zero, and
        // only one too large is out of range.
        auto v = parse_json(number);
        if (!v) return read_error(std::move(v.error().message));
        // A float is refused whatever its value: "1e2" is reported as floating point `100.0`,
        // although 100 would fit.
        result = read_error(invalid_type_error(describe_float(v->get<double>()), width));
    }
    if (!result) return result;
    if (i != key.size()) return read_error(std::string(not_a_numeric_key));
    return result;
}

ReadResult<std::size_t> read_tag_value(const json& tag, const TagRule& rule) {
    // The tag's form decides the path: a string is matched by name, a non-negative integer is an
    // index where the rule accepts one, and anything else is refused in the wording the rule
    // selects.
    if (tag.is_string()) return match_variant(tag.get_ref<const std::string&>(), rule.variants);
    if (rule.accepts_index && (tag.is_number_unsigned() || (tag.is_number_integer() && tag.get<std::int64_t>() >= 0))) {
        const auto index = tag.get<std::uint64_t>();
        // With three variants, 2 is the last valid index, and 3 gives "expected variant index 0 <=
        // i < 3". A negative number does not reach this test and is refused below.
        if (index < rule.variants.size()) return static_cast<std::size_t>(index);
        return read_error(
            invalid_value_error(describe_integer(index), fmt::format("variant index 0 <= i < {}", rule.variants.size())));
    }
    if (rule.other_tags_unknown) {
        std::string text;
        // The tag's JSON text takes the place of the unknown name in the message.
        JsonWriter(text).value(tag);
        return read_error(unknown_variant_error(text, rule.variants));
    }
    return wrong_type(tag, "variant identifier");
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string describe_float(double value) { return fmt::format("floating point `{}`", float_text(value)); }
std::string describe_integer(std::uint64_t value) { return fmt::format("integer `{}`", integer_text(value)); }
std::string describe_integer(std::int64_t value) { return fmt::format("integer `{}`", integer_text(value)); }

std::string describe_value(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
        case json::value_t::discarded: return "null";
        case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::number_unsigned: return describe_integer(value.get<std::uint64_t>());
        case json::value_t::number_integer: return describe_integer(value.get<std::int64_t>());
        case json::value_t::number_float: return describe_float(value.get<double>());
        // Quoting keeps a text with line breaks or control characters on one line of the message.
        case json::value_t::string: return "string " + quote_text(value.get_ref<const std::string&>());
        // Arrays and objects are named by kind only, so the message does not grow with their
        // content.
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        case json::value_t::binary: return "byte array";
    }
    // The switch covers the listed types; this return serves a type value outside them.
    return "null";
}

std::string missing_field_error(std::string_view name) { return fmt::format("missing field `{}`", name); }
std::string duplicate_field_error(std::string_view name) { return fmt::format("duplicate field `{}`", name); }
std::string invalid_type_error(std::string_view found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found, expected);
}
std::string invalid_value_error(std::string_view found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", found, expected);
}
std::string invalid_length_error(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string unknown_variant_error(std::string_view name, std::span<const std::string_view> variants) {
    // Two variants A and B end in "expected `A` or `B`", three in "expected one of `A`, `B`, `C`".
    std::string out = fmt::format("unknown variant `{}`, ", name);
    switch (variants.size()) {
        case 0: out += "there are no variants"; break;
        case 1: out += fmt::format("expected `{}`", variants[0]); break;
        case 2: out += fmt::format("expected `{}` or `{}`", variants[0], variants[1]); break;
        default:
            out += "expected one of ";
            for (std::size_t i = 0; i < variants.size(); ++i) {
                if (i > 0) out += ", ";
                out += fmt::format("`{}`", variants[i]);
            }
    }
    return out;
}

std::string with_elements(std::string_view expected, std::size_t count) {
    // "struct P" and 1 give "struct P with 1 element"; other counts, zero included, take the
    // plural.
    return fmt::format("{} with {} element{}", expected, count, count == 1 ? "" : "s");
}

// Returning the bare `unexpected` lets readers of any result type pass it straight on.
std::unexpected<std::string> wrong_type(const json& found, std::string_view expected) {
    return std::unexpected(invalid_type_error(describe_value(found), expected));
}

// ---------------------------------------------------------------------------------------------

ReadResult<std::string> read_string(const json& value) {
    if (!value.is_string()) return wrong_type(value, "a string");
    return value.get_ref<const std::string&>();
}

ReadResult<bool> read_bool(const json& value) {
    if (!value.is_boolean()) return wrong_type(value, "a boolean");
    return value.get<bool>();
}

ReadResult<double> read_f64(const json& value) {
    switch (value.type()) {
        // Integers are accepted as floating point; beyond 2^53 the conversion may lose the last
        // digits.
        case json::value_t::number_unsigned: return static_cast<double>(value.get<std::uint64_t>());
        case json::value_t::number_integer: return static_cast<double>(value.get<std::int64_t>());
        case json::value_t::number_float: {
            const double v = value.get<double>();
            if (!std::isfinite(v)) return read_error(invalid_value_error(describe_float(v), "f64"));
            return v;
        }
        default: return wrong_type(value, "f64");
    }
}

ReadResult<float> read_f32(const json& value) {
    switch (value.type()) {
        case json::value_t::number_unsigned: return static_cast<float>(value.get<std::uint64_t>());
        case json::value_t::number_integer: return static_cast<float>(value.get<std::int64_t>());
        case json::value_t::number_float: {
            const double v = value.get<double>();
            // Halfway between the largest float and 2^128, and beyond, rounds to infinity.
            constexpr double overflow = 0x1.ffffffp127;
            // The finite test is needed for NaN, which compares false against the limit.
            if (!std::isfinite(v) || std::fabs(v) >= overflow) {
                return read_error(invalid_value_error(describe_float(v), "f32"));
            }
            // Values just above the largest float but below the halfway point round down to it.
            // 3.4028235e38, the usual short spelling of that largest float, is one of them as a
            // double. The result is chosen explicitly because casting a double outside the float
            // range is undefined.
            if (std::fabs(v) > std::numeric_limits<float>::max()) {
                return std::signbit(v) ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
            }
            return static_cast<float>(v);
        }
        default: return wrong_type(value, "f32");
    }
}

ReadResult<std::uint8_t> read_u8(const json& value) { return read_unsigned<std::uint8_t>(value, "u8"); }
ReadResult<std::uint16_t> read_u16(const json& value) { return read_unsigned<std::uint16_t>(value, "u16"); }
ReadResult<std::uint32_t> read_u32(const json& value) { return read_unsigned<std::uint32_t>(value, "u32"); }
ReadResult<std::uint64_t> read_u64(const json& value) { return read_unsigned<std::uint64_t>(value, "u64"); }

ReadResult<std::uint32_t> read_id_key(std::string_view key) { return read_numeric_key<std::uint32_t>(key, "u32"); }
ReadResult<std::uint64_t> read_u64_key(std::string_view key) { return read_numeric_key<std::uint64_t>(key, "u64"); }

ReadResult<std::size_t> match_variant(std::string_view name, std::span<const std::string_view> variants) {
    // The match is exact, case included. The position found is what callers cast to an enumerator,
    // so the order of the table matters as much as its names.
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (variants[i] == name) return i;
    }
    return read_error(unknown_variant_error(name, variants));
}

// ---------------------------------------------------------------------------------------------

Members Members::without(std::string_view name) const {
    // Works on a copy of the view, so the caller's own view still shows the member.
    Members m = *this;
    for (auto& held : m.held_back_) {
        // A null data pointer marks a free slot. The slot stores only a view of the name, whose
        // characters must outlive the returned object.
        if (held.data() == nullptr) {
            held = name;
            return m;
        }
    }
    // Readers hold back a parent's member and a tag at most; more is a fault of the reader itself.
    assert(false && "too many members held back");
    m.held_back_.back() = name;
    return m;
}

const json* Members::find(std::string_view name) const {
    // A held-back member looks absent, exactly like one that was not given.
    if (held_back(name)) return nullptr;
    if (object_ != nullptr) {
        auto it = object_->find(name);
        return it == object_->end() ? nullptr : &it->second;
    }
    if (kept_ != nullptr) {
        // In a kept list the first of several equal names is found. The pointer leads into the
        // list and is good only while the list stays unchanged.
        for (const auto& [key, value] : *kept_) {
            if (key == name) return &value;
        }
    }
    return nullptr;
}

// An object holds a name at most once, but a kept list can repeat it, and this is how a reader
// notices. The array form has no names and gives 0.
std::size_t Members::count(std::string_view name) const {
    if (held_back(name)) return 0;
    if (object_ != nullptr) return object_->count(name);
    if (kept_ == nullptr) return 0;
    return static_cast<std::size_t>(
        std::count_if(kept_->begin(), kept_->end(), [&](const auto& member) { return member.first == name; }));
}

namespace detail {

std::string overlong_error(std::size_t length, std::size_t members, bool buffered) {
    // Four elements where three are expected give "expected 3 elements in sequence" when buffered,
    // and "expected fewer elements in array" otherwise.
    if (buffered) {
        return invalid_length_error(length, fmt::format("{} element{} in sequence", members, members == 1 ? "" : "s"));
    }
    return invalid_length_error(length, "fewer elements in array");
}

}  // namespace detail

ReadResult<TaggedMembers> split_tagged(const json& value, const TagRule& rule) {
    // The result refers to the members inside `value` instead of copying them, so `value` must
    // outlive it.
    if (value.is_object()) return split_tagged(Members::of_object(value.get_ref<const json::object_t&>()), rule);
    if (value.is_array()) return split_tagged(Members::of_array(value.get_ref<const json::array_t&>()), rule);
    return wrong_type(value, rule.expected);
}

ReadResult<TaggedMembers> split_tagged(const Members& members, const TagRule& rule) {
    // Suppose the tag is "type" and the variants are A and B. An object with "type" set to "B"
    // gives index 1 and a view without "type"; the array `["B", 5]` gives index 1 and the tail
    // holding 5.
    if (members.is_object()) {
        const json* tag = members.find(rule.tag);
        if (tag == nullptr) return read_error(missing_field_error(rule.tag));
        // Needed for kept lists, where `find` alone would silently take the first of two tags.
        if (members.count(rule.tag) > 1) return read_error(duplicate_field_error(rule.tag));
        auto variant = read_tag_value(*tag, rule);
        if (!variant) return std::unexpected(std::move(variant.error()));
        // The tag is held back so that the variant's reader does not meet it as one of its own
        // members.
        return TaggedMembers{*variant, members.without(rule.tag)};
    }
    // An empty array has no first element to read, so this check has to come first; it counts as a
    // missing tag.
    if (members.size() == 0) return read_error(missing_field_error(rule.tag));
    auto variant = read_tag_value(members.element(0), rule);
    if (!variant) return std::unexpected(std::move(variant.error()));
    return TaggedMembers{*variant, members.tail()};
}

}  // namespace velmora
