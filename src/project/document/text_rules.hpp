#pragma once

// The rules every reader of the project document follows on JSON text, in one pass and without
// a value tree: the counterpart of read_rules.hpp, on the same member lists and name tables.
//
// A text reader reads one value at the tokenizer's position (leading whitespace skipped) and
// leaves the position just behind it; it returns the value or the first refusal, which carries
// the line and column where it was detected. The refusals are worded as those of the value
// readers, except where a text shows more than a value tree:
//   - an array one element longer than its record: "trailing characters";
//   - a member given twice: "duplicate field `name`" (a tree keeps only the last one);
//   - a unit variant given as an object of two members, or as another kind: "expected value".
// Tagged records keep their members (the tag read as it is met) and hand them to the variant
// body readers of the value readers, so both sides read a variant's members alike.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json_reader.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {

// A refusal at the last byte read.
inline std::unexpected<JsonSyntaxError> text_refusal(const JsonTokenizer& t, std::string message) {
    return std::unexpected(t.refusal(std::move(message)));
}

// A value reader's result as a text reader's result: its error becomes a refusal at the last
// byte read.
template <class T>
TextResult<T> lift_read(const JsonTokenizer& t, ReadResult<T>&& result) {
    if (!result) return text_refusal(t, std::move(result.error()));
    return std::move(*result);
}

// A number read by the tokenizer as a value tree holds it: unsigned, negative or float.
nlohmann::json json_number_value(const JsonNumber& number);

// Reads the value at the cursor when it is not of the kind a reader wants and gives the
// refusal "invalid type: FOUND, expected EXPECTED" (FOUND as the value readers word it: "null",
// "integer `5`", "string \"x\"", "sequence", "map"...). A byte that begins no value gives
// "expected value", the end of the text "EOF while parsing a value".
std::unexpected<JsonSyntaxError> wrong_kind_text(JsonTokenizer& t, std::string_view expected);

// A number or literal at the cursor as a (small) value tree, or the kind's refusal.
TextResult<nlohmann::json> read_scalar_value_text(JsonTokenizer& t, std::string_view expected);

// Null gives none, a string its text; any other value: "invalid type: FOUND, expected a string".
TextResult<std::optional<std::string>> read_optional_string(JsonTokenizer& t);

// Null gives none, anything else is read by `reader`.
template <class Reader>
auto read_optional_text(JsonTokenizer& t, Reader&& reader)
    -> TextResult<std::optional<typename std::invoke_result_t<Reader, JsonTokenizer&>::value_type>> {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next == JsonNext::Null) {
        if (auto null = t.read_null(); !null) return std::unexpected(std::move(null.error()));
        return std::nullopt;
    }
    auto item = reader(t);
    if (!item) return std::unexpected(std::move(item.error()));
    return std::optional(std::move(*item));
}

// A JSON array whose elements `reader` reads, handed one by one to `add`; expected "a sequence".
template <class Reader, class Add>
TextStatus read_elements_text(JsonTokenizer& t, Reader&& reader, Add&& add) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::Array) return wrong_kind_text(t, "a sequence");
    if (auto open = t.begin_array(); !open) return open;
    for (;;) {
        auto more = t.next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        auto item = reader(t);
        if (!item) return std::unexpected(std::move(item.error()));
        add(std::move(*item));
    }
    return t.end_array();
}

// A JSON array read into a list, in order.
template <class Reader>
auto read_sequence_text(JsonTokenizer& t, Reader&& reader)
    -> TextResult<std::vector<typename std::invoke_result_t<Reader, JsonTokenizer&>::value_type>> {
    std::vector<typename std::invoke_result_t<Reader, JsonTokenizer&>::value_type> items;
    auto status = read_elements_text(t, reader, [&](auto&& item) { items.push_back(std::move(item)); });
    if (!status) return std::unexpected(std::move(status.error()));
    return items;
}

// A keyed table: a JSON object whose names are ids in quotes, each read by the width of the
// map's key ("invalid value: expected key to be a number in quotes", "invalid number",
// "expected `\"`", and the integer refusals of that width); a later entry under the same key
// replaces the earlier one. Expected "a map".
template <class Map, class Reader>
TextResult<Map> read_id_map_text(JsonTokenizer& t, Reader&& reader) {
    using Key = typename Map::key_type;
    static_assert(std::is_same_v<Key, std::uint32_t> || std::is_same_v<Key, std::uint64_t>);
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next != JsonNext::Object) return wrong_kind_text(t, "a map");
    if (auto open = t.begin_object(); !open) return std::unexpected(std::move(open.error()));
    Map map;
    for (;;) {
        auto number = t.next_numeric_key();
        if (!number) return std::unexpected(std::move(number.error()));
        if (!*number) break;
        const nlohmann::json key_value = json_number_value(**number);
        ReadResult<Key> key;
        if constexpr (std::is_same_v<Key, std::uint32_t>) {
            key = read_u32(key_value);
        } else {
            key = read_u64(key_value);
        }
        if (!key) return text_refusal(t, std::move(key.error()));
        auto item = reader(t);
        if (!item) return std::unexpected(std::move(item.error()));
        map.insert_or_assign(*key, std::move(*item));
    }
    if (auto close = t.end_object(); !close) return std::unexpected(std::move(close.error()));
    return map;
}

// The name of a variant: the string itself, or the first member's name of an object (left open
// behind the name: read the content, then close it with `close_variant_object_text`).
struct VariantName {
    std::string name;
    bool in_object = false;
};
TextResult<VariantName> read_variant_name_text(JsonTokenizer& t);
// Behind an object's variant name: null ("invalid type: FOUND, expected unit"), then the
// closing brace.
TextStatus read_unit_content_text(JsonTokenizer& t);
// The closing brace of a variant object: a second member gives "expected value".
TextStatus close_variant_object_text(JsonTokenizer& t);

// A unit variant: a string naming it, or an object of one member whose name names it and whose
// value is null. `match` maps a name to the enumeration or to its unknown-variant error (the
// value readers' own matcher).
template <class Match>
auto read_unit_variant_text(JsonTokenizer& t, Match&& match)
    -> TextResult<typename std::invoke_result_t<Match, std::string_view>::value_type> {
    using Enum = typename std::invoke_result_t<Match, std::string_view>::value_type;
    auto name = read_variant_name_text(t);
    if (!name) return std::unexpected(std::move(name.error()));
    ReadResult<Enum> variant = match(name->name);
    if (!variant) return text_refusal(t, std::move(variant.error()));
    if (name->in_object) {
        if (auto unit = read_unit_content_text(t); !unit) return std::unexpected(std::move(unit.error()));
    }
    return *variant;
}

// The enumeration whose variants are `names` in declaration order.
template <class Enum>
TextResult<Enum> read_unit_enum_text(JsonTokenizer& t, std::span<const std::string_view> names) {
    return read_unit_variant_text(t, [names](std::string_view name) -> ReadResult<Enum> {
        auto index = match_variant(name, names);
        if (!index) return std::unexpected(std::move(index.error()));
        return static_cast<Enum>(*index);
    });
}

// ---------------------------------------------------------------------------------------------
// Records: the member lists of read_rules.hpp, read from an object (members by name, in any
// order; a name of no member skipped; a member given twice refused before its value is read;
// the absent ones examined in declaration order) or an array (members by position; an element
// beyond the last member: "trailing characters").

namespace detail {

// The same false positive as in read_field (read_rules.hpp): a moved-from std::unordered_map's
// inline bucket is never freed, but GCC 12 loses that test and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
template <class Owner, class M, class R, fields::Presence P>
TextStatus read_field_text(JsonTokenizer& t, Owner& out, const fields::Field<Owner, M, R, P>& field) {
    if constexpr (P == fields::Presence::Optional || P == fields::Presence::OptionalDefaulted) {
        auto next = t.peek();
        if (!next) return std::unexpected(std::move(next.error()));
        if (*next == JsonNext::Null) {
            if (auto null = t.read_null(); !null) return null;
            out.*field.member = std::nullopt;
            return {};
        }
    }
    auto item = field.reader(t);
    if (!item) return std::unexpected(std::move(item.error()));
    out.*field.member = std::move(*item);
    return {};
}
#pragma GCC diagnostic pop

template <class Owner, class... F, std::size_t... I>
TextStatus read_object_members_text(JsonTokenizer& t, Owner& out, std::index_sequence<I...>, const F&... fs) {
    using fields::Presence;
    constexpr std::size_t count = sizeof...(F);
    if (auto open = t.begin_object(); !open) return open;
    std::array<bool, count> seen{};
    TextStatus status;
    for (;;) {
        auto name = t.next_name();
        if (!name) return std::unexpected(std::move(name.error()));
        if (!*name) break;
        const std::string_view key = **name;
        bool matched = false;
        auto take = [&]<std::size_t K, class Fd>(std::integral_constant<std::size_t, K>, const Fd& f) {
            if (!f.matches(key)) return false;
            matched = true;
            if (seen[K]) {
                status = text_refusal(t, duplicate_field_error(f.name));
            } else {
                seen[K] = true;
                status = read_field_text(t, out, f);
            }
            return true;
        };
        (take(std::integral_constant<std::size_t, I>{}, fs) || ...);
        if (!matched) status = t.skip_value();
        if (!status) return status;
    }
    if (auto close = t.end_object(); !close) return close;
    auto settle = [&]<std::size_t K, class Fd>(std::integral_constant<std::size_t, K>, const Fd& f) {
        if (seen[K]) return false;
        if constexpr (Fd::presence == Presence::Required) {
            status = text_refusal(t, missing_field_error(f.name));
            return true;
        } else if constexpr (Fd::presence == Presence::Optional) {
            out.*f.member = std::nullopt;
        }
        return false;
    };
    (settle(std::integral_constant<std::size_t, I>{}, fs) || ...);
    return status;
}

template <class Owner, class... F, std::size_t... I>
TextStatus read_array_members_text(JsonTokenizer& t, Owner& out, const RecordShape& shape, std::index_sequence<I...>,
                                   const F&... fs) {
    using fields::Presence;
    constexpr std::size_t count = sizeof...(F);
    if (auto open = t.begin_array(); !open) return open;
    TextStatus status;
    auto take = [&]<std::size_t K, class Fd>(std::integral_constant<std::size_t, K>, const Fd& f) {
        auto more = t.next_element();
        if (!more) {
            status = std::unexpected(std::move(more.error()));
            return true;
        }
        if (*more) {
            status = read_field_text(t, out, f);
            return !status;
        }
        if constexpr (Fd::presence == Presence::Required || Fd::presence == Presence::Optional) {
            status = text_refusal(t, invalid_length_error(K, with_elements(shape.expected, count)));
            return true;
        }
        return false;
    };
    (take(std::integral_constant<std::size_t, I>{}, fs) || ...);
    if (!status) return status;
    return t.end_array();
}

}  // namespace detail

// Reads the record at the cursor into `out`, whose members not given keep their starting values.
template <class Owner, class... F>
TextStatus read_members_text(JsonTokenizer& t, Owner& out, const RecordShape& shape, const F&... fs) {
    auto next = t.peek();
    if (!next) return std::unexpected(std::move(next.error()));
    if (*next == JsonNext::Object) return detail::read_object_members_text(t, out, std::index_sequence_for<F...>{}, fs...);
    if (*next == JsonNext::Array) {
        return detail::read_array_members_text(t, out, shape, std::index_sequence_for<F...>{}, fs...);
    }
    return wrong_kind_text(t, shape.expected);
}

template <class Owner, class... F>
TextResult<Owner> read_record_text(JsonTokenizer& t, const RecordShape& shape, Owner init,
                                   const std::tuple<F...>& field_list) {
    auto status = std::apply([&](const F&... fs) { return read_members_text(t, init, shape, fs...); }, field_list);
    if (!status) return std::unexpected(std::move(status.error()));
    return init;
}

// An entity table: {"next_id": u32, "entities": {id: entity}} or [next_id, entities], both
// required; expected "struct EntityManager".
template <class T, class Reader>
TextResult<EntityManager<T>> read_entity_table_text(JsonTokenizer& t, Reader&& entity_reader) {
    using E = EntityManager<T>;
    using Entities = decltype(E::entities);
    auto read_entities = [&](JsonTokenizer& tt) { return read_id_map_text<Entities>(tt, entity_reader); };
    return read_record_text(t, RecordShape{"struct EntityManager"}, E{},
                            std::tuple(fields::required("next_id", &E::next_id),
                                       fields::required("entities", &E::entities, read_entities)));
}

// ---------------------------------------------------------------------------------------------
// Tagged records: an object with the tag member anywhere (the tag read as it is met, every
// other member kept in document order), or an array whose first element is the tag (the other
// elements kept). Refusals: no tag (an empty array included) "missing field `type`", the tag
// twice "duplicate field `type`", a tag that is not a string "invalid type: FOUND, expected
// variant identifier", an unknown name the unknown-variant error, another kind "invalid type:
// FOUND, expected <rule.expected>". The kept members then go to the variant's body reader.

struct KeptTagged {
    std::size_t variant = 0;
    KeptMembers members;             // object form
    nlohmann::json::array_t elements;  // array form: the elements behind the tag
    bool is_object = true;
    Members body() const { return is_object ? Members::of_kept(members) : Members::of_array(elements); }
};
TextResult<KeptTagged> read_tagged_members_text(JsonTokenizer& t, const TagRule& rule);

template <class V, std::size_t N>
TextResult<V> read_tagged_text(JsonTokenizer& t, const TagRule& rule,
                               const std::array<ReadResult<V> (*)(const Members&), N>& bodies) {
    auto kept = read_tagged_members_text(t, rule);
    if (!kept) return std::unexpected(std::move(kept.error()));
    return lift_read(t, bodies[kept->variant](kept->body()));
}

// ---------------------------------------------------------------------------------------------

// Whole-text rule: one value read by `reader`, whitespace around it allowed, anything else
// behind it refused with "trailing characters".
template <class Reader>
auto read_whole_text(std::string_view text, Reader&& reader) -> std::invoke_result_t<Reader, JsonTokenizer&> {
    JsonTokenizer t(text);
    auto value = reader(t);
    if (!value) return value;
    if (auto end = t.finish(); !end) return std::unexpected(std::move(end.error()));
    return value;
}

}  // namespace velmora
