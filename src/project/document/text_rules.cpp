/*
 * Reads scalars, variant names and tagged records directly from a JsonTokenizer. Each reader peeks
 * at the next kind without consuming it, then either reads the value or passes to wrong_kind_text,
 * which words the refusal. Scalars become a small json value so that the value readers can apply
 * their own checks and messages. The first refusal is returned at once through every caller,
 * leaving the tokenizer in the middle of the text, so reading cannot resume after an error.
 */
#include "project/document/text_rules.hpp"

namespace velmora {

namespace {

using nlohmann::json;

constexpr std::string_view expected_value = "expected value";

// Points at the current position, for a byte that has been peeked at but not consumed;
// text_refusal points at the last byte read instead.
std::unexpected<JsonSyntaxError> refusal_here(const JsonTokenizer& t, std::string_view message) {
    return std::unexpected(t.refusal_at(t.offset(), std::string(message)));
}

std::unexpected<JsonSyntaxError> refusal_at_end(const JsonTokenizer& t, std::string_view message) {
    return std::unexpected(t.refusal_at(t.text().size(), std::string(message)));
}

// The tag of a tagged record: a variant name in a string.
TextResult<std::size_t> read_tag_text(JsonTokenizer& t, const TagRule& rule) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::String) return wrong_kind_text(t, "variant identifier");
    auto name = t.read_string();
    if (!name) return std::unexpected(std::move(name.error()));
    return lift_read(t, match_variant(*name, rule.variants));
}

// The value reader is a template argument, so each public scalar reader below is one line pairing
// it with its expected-type wording. A u8 given 300 is read as an unsigned number here and then
// judged by read_u8.
template <class T, ReadResult<T> (*ValueReader)(const json&)>
TextResult<T> read_scalar(JsonTokenizer& t, std::string_view expected) {
    auto value = read_scalar_value_text(t, expected);
    if (!value) return std::unexpected(std::move(value.error()));
    return lift_read(t, ValueReader(*value));
}

}  // namespace

json json_number_value(const JsonNumber& number) {
    switch (number.kind) {
        case JsonNumberKind::Unsigned: return json(number.unsigned_value);
        case JsonNumberKind::Negative: return json(number.negative_value);
        case JsonNumberKind::Float: return json(number.float_value);
    }
    // Reached only if `kind` holds none of the listed enumerators; it keeps every path returning a
    // value.
    return json(number.float_value);
}

TextResult<json> read_scalar_value_text(JsonTokenizer& t, std::string_view expected) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    switch (*next) {
        case JsonNext::Number: {
            auto number = t.read_number();
            if (!number) return std::unexpected(std::move(number.error()));
            return json_number_value(*number);
        }
        case JsonNext::True:
        case JsonNext::False: {
            auto flag = t.read_bool();
            if (!flag) return std::unexpected(std::move(flag.error()));
            return json(*flag);
        }
        case JsonNext::Null: {
            if (auto null = t.read_null(); !null) return std::unexpected(std::move(null.error()));
            return json(nullptr);
        }
        case JsonNext::String: {
            auto text = t.read_string();
            if (!text) return std::unexpected(std::move(text.error()));
            return json(std::string(*text));
        }
        // Containers, closing brackets, stray bytes and the end of the text land here.
        // wrong_kind_text settles all of these itself and does not call back.
        default: return wrong_kind_text(t, expected);
    }
}

// Always returns a refusal, even when the value itself reads well.
std::unexpected<JsonSyntaxError> wrong_kind_text(JsonTokenizer& t, std::string_view expected) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    switch (*next) {
        case JsonNext::Object: return refusal_here(t, invalid_type_error("map", expected));
        case JsonNext::Array: return refusal_here(t, invalid_type_error("sequence", expected));
        case JsonNext::End: return refusal_at_end(t, "EOF while parsing a value");
        case JsonNext::EndObject:
        case JsonNext::EndArray:
        case JsonNext::Other: return refusal_here(t, expected_value);
        // What remains is a number, literal or string, which read_scalar_value_text handles. The
        // two functions call each other, so a new JsonNext kind must be handled in at least one of
        // the switches, or they would recurse without end.
        default: break;
    }
    // The value is read in full because the message quotes it, and because the refusal then points
    // at its last byte. A malformed value gives its own syntax error instead.
    auto value = read_scalar_value_text(t, expected);
    if (!value) return std::unexpected(std::move(value.error()));
    return text_refusal(t, invalid_type_error(describe_value(*value), expected));
}

TextResult<std::string> read_string_text(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::String) return wrong_kind_text(t, "a string");
    auto text = t.read_string();
    if (!text) return std::unexpected(std::move(text.error()));
    return std::string(*text);
}

TextResult<bool> read_bool_text(JsonTokenizer& t) { return read_scalar<bool, read_bool>(t, "a boolean"); }
TextResult<double> read_f64_text(JsonTokenizer& t) { return read_scalar<double, read_f64>(t, "f64"); }
TextResult<float> read_f32_text(JsonTokenizer& t) { return read_scalar<float, read_f32>(t, "f32"); }
TextResult<std::uint8_t> read_u8_text(JsonTokenizer& t) { return read_scalar<std::uint8_t, read_u8>(t, "u8"); }
TextResult<std::uint16_t> read_u16_text(JsonTokenizer& t) { return read_scalar<std::uint16_t, read_u16>(t, "u16"); }
TextResult<std::uint32_t> read_u32_text(JsonTokenizer& t) { return read_scalar<std::uint32_t, read_u32>(t, "u32"); }
TextResult<std::uint64_t> read_u64_text(JsonTokenizer& t) { return read_scalar<std::uint64_t, read_u64>(t, "u64"); }

TextResult<std::optional<std::string>> read_optional_string(JsonTokenizer& t) {
    return read_optional_text(t, read_string_text);
}

// For a plain string the variant is complete. For an object, in_object is true and the object
// stays open behind the name: the caller must read the content and then the closing brace.
TextResult<VariantName> read_variant_name_text(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next == JsonNext::String) {
        auto name = t.read_string();
        if (!name) return std::unexpected(std::move(name.error()));
        return VariantName{std::string(*name), false};
    }
    if (*next == JsonNext::End) return refusal_at_end(t, "EOF while parsing a value");
    if (*next != JsonNext::Object) return refusal_here(t, expected_value);
    if (auto open = t.begin_object(); !open) return std::unexpected(std::move(open.error()));
    auto first = t.peek();
    if (!first) return std::unexpected(std::move(first.error()));
    switch (*first) {
        case JsonNext::String:
        case JsonNext::End: break;  // the name, or the tokenizer's own end-of-text refusal
        case JsonNext::EndObject:
        case JsonNext::EndArray:
        case JsonNext::Other: return refusal_here(t, expected_value);
        // A value where the name should be, such as 5 in {5: null}, is refused as a wrong kind
        // rather than as a plain syntax error.
        default: return wrong_kind_text(t, "variant identifier");
    }
    auto name = t.next_name();
    if (!name) return std::unexpected(std::move(name.error()));
    // An empty object was refused above at its closing brace, so the optional does hold a name
    // here.
    return VariantName{std::string(**name), true};
}

TextStatus close_variant_object_text(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next == JsonNext::End) return refusal_at_end(t, "EOF while parsing an object");
    if (*next != JsonNext::EndObject) return refusal_here(t, expected_value);
    return t.end_object();
}

// Finishes what read_variant_name_text began: for {"Piers": null} that function takes the brace
// and the name, and this one takes the null and the closing brace.
TextStatus read_unit_content_text(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::Null) return wrong_kind_text(t, "unit");
    if (auto null = t.read_null(); !null) return null;
    return close_variant_object_text(t);
}

// The tag may come after other members, and the variant's reader is unknown until it is found, so
// the other members are kept as json values. For {"height": 4.5, "type": "Tree"}, height goes into
// the kept members and the index of "Tree" into kept.variant.
TextResult<KeptTagged> read_tagged_members_text(JsonTokenizer& t, const TagRule& rule) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    KeptTagged kept;
    if (*next == JsonNext::Object) {
        if (auto open = t.begin_object(); !open) return std::unexpected(std::move(open.error()));
        bool have_tag = false;
        for (;;) {
            auto name = t.next_name();
            if (!name) return std::unexpected(std::move(name.error()));
            if (!*name) break;
            if (**name == rule.tag) {
                // Refused before the second tag's value is read, so that value's own errors are
                // not reported.
                if (have_tag) return text_refusal(t, duplicate_field_error(rule.tag));
                auto variant = read_tag_text(t, rule);
                if (!variant) return std::unexpected(std::move(variant.error()));
                kept.variant = *variant;
                have_tag = true;
                continue;
            }
            // Copied before the value is read, so the key does not depend on what the tokenizer
            // does with the name afterwards. Only the tag is checked for repeats: another name
            // given twice is kept twice, in document order.
            std::string key(**name);
            auto value = t.read_value();
            if (!value) return std::unexpected(std::move(value.error()));
            kept.members.emplace_back(std::move(key), std::move(*value));
        }
        if (auto close = t.end_object(); !close) return std::unexpected(std::move(close.error()));
        // Known only once the object has closed, so a syntax error anywhere inside it is reported
        // ahead of a missing tag.
        if (!have_tag) return text_refusal(t, missing_field_error(rule.tag));
        return kept;
    }
    if (*next != JsonNext::Array) return wrong_kind_text(t, rule.expected);
    if (auto open = t.begin_array(); !open) return std::unexpected(std::move(open.error()));
    auto first = t.next_element();
    if (!first) return std::unexpected(std::move(first.error()));
    if (!*first) {
        // The empty array is closed first, which places the refusal behind its bracket, as for an
        // object without a tag.
        if (auto close = t.end_array(); !close) return std::unexpected(std::move(close.error()));
        return text_refusal(t, missing_field_error(rule.tag));
    }
    auto variant = read_tag_text(t, rule);
    if (!variant) return std::unexpected(std::move(variant.error()));
    kept.variant = *variant;
    // Makes KeptTagged::body() hand over `elements` instead of `members`. The tag is not among
    // them, so position 0 is the variant's first member.
    kept.is_object = false;
    for (;;) {
        auto more = t.next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        auto value = t.read_value();
        if (!value) return std::unexpected(std::move(value.error()));
        kept.elements.push_back(std::move(*value));
    }
    if (auto close = t.end_array(); !close) return std::unexpected(std::move(close.error()));
    return kept;
}

}  // namespace velmora
