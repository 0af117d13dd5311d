#pragma once

// The rules every reader of the project document follows, on a parsed JSON value tree.
//
// A reader takes one value and returns its type or one error: the plain message, with no line or
// column. The first error ends the whole read and travels up unchanged.
//
// Records are declared as a list of fields (pointers to members plus a reader each) and read by
// `read_record`, which accepts the object form (members by exact name; the parsed object holds
// them in byte-wise name order, so the first faulty one in that order decides the error; missing
// required members are checked afterwards in declaration order), the array form (members by
// position, in declaration order) and refuses anything else:
//
//     return read_record(value, RecordShape{"struct Point"}, Point{},
//                        fields::required("x", &Point::x),
//                        fields::required("y", &Point::y));
//
// Member kinds (namespace `fields`):
//   required            absent from an object: "missing field"; absent from an array: invalid length
//   optional            std::optional member; null gives none; absent from an object gives none;
//                       absent from an array: invalid length at its index
//   defaulted           absent (object or array) keeps the value the record started with; null is
//                       handed to the member's reader, which normally refuses it
//   optional_defaulted  std::optional member; null gives none; absent keeps the starting value
// Scalars, id keys, unit enumerations and tagged unions have their own readers below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/entity_manager.hpp"
#include "platform/json_reader.hpp"

namespace velmora {

template <class T>
using ReadResult = std::expected<T, std::string>;
using ReadStatus = std::expected<void, std::string>;

// The same readers straight from JSON text (see text_rules.hpp): a refusal carries its line and
// column.
template <class T>
using TextResult = std::expected<T, JsonSyntaxError>;
using TextStatus = std::expected<void, JsonSyntaxError>;

// ---------------------------------------------------------------------------------------------
// Words of the errors

// The found-value description: "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence", "map".
std::string describe_value(const nlohmann::json& value);
// "floating point `1.5`": the shortest digits that read back to the same number, laid out as
// "1.0", "0.001", "1e16", "1.5e-7".
std::string describe_float(double value);
std::string describe_integer(std::uint64_t value);
std::string describe_integer(std::int64_t value);

std::string missing_field_error(std::string_view name);
std::string duplicate_field_error(std::string_view name);
std::string invalid_type_error(std::string_view found, std::string_view expected);
std::string invalid_value_error(std::string_view found, std::string_view expected);
std::string invalid_length_error(std::size_t length, std::string_view expected);
// "unknown variant `NAME`, expected `A`" / "`A` or `B`" / "one of `A`, `B`, `C`".
std::string unknown_variant_error(std::string_view name, std::span<const std::string_view> variants);

// "struct Point with 2 elements" ("with 1 element" for one).
std::string with_elements(std::string_view expected, std::size_t count);

// The invalid-type refusal of `found`, ready to return from any reader.
std::unexpected<std::string> wrong_type(const nlohmann::json& found, std::string_view expected);
inline std::unexpected<std::string> read_error(std::string message) { return std::unexpected(std::move(message)); }

// ---------------------------------------------------------------------------------------------
// Scalars

ReadResult<std::string> read_string(const nlohmann::json& value);  // expected "a string"
ReadResult<bool> read_bool(const nlohmann::json& value);           // expected "a boolean"
// Any JSON number, converted to the nearest double; expected "f64". A number that is not finite
// (which no parsed text holds) is refused rather than stored.
ReadResult<double> read_f64(const nlohmann::json& value);
// Any JSON number, converted to the nearest 32-bit float; expected "f32". A number beyond the
// 32-bit range is refused rather than stored as an infinity.
ReadResult<float> read_f32(const nlohmann::json& value);
// A JSON integer within the width's range; a fraction is an invalid type, a negative or too large
// integer an invalid value; expected "u8", "u16", "u32", "u64".
ReadResult<std::uint8_t> read_u8(const nlohmann::json& value);
ReadResult<std::uint16_t> read_u16(const nlohmann::json& value);
ReadResult<std::uint32_t> read_u32(const nlohmann::json& value);
ReadResult<std::uint64_t> read_u64(const nlohmann::json& value);

// The scalar readers on JSON text, with the words of the readers above.
TextResult<std::string> read_string_text(JsonTokenizer& t);
TextResult<bool> read_bool_text(JsonTokenizer& t);
TextResult<double> read_f64_text(JsonTokenizer& t);
TextResult<float> read_f32_text(JsonTokenizer& t);
TextResult<std::uint8_t> read_u8_text(JsonTokenizer& t);
TextResult<std::uint16_t> read_u16_text(JsonTokenizer& t);
TextResult<std::uint32_t> read_u32_text(JsonTokenizer& t);
TextResult<std::uint64_t> read_u64_text(JsonTokenizer& t);

// A reader of one type from a value tree and from JSON text, so that a record's member list
// serves both: `ValueReader(const nlohmann::json&)` and `TextReader(JsonTokenizer&)`.
template <auto ValueReader, auto TextReader>
struct Dual {
    auto operator()(const nlohmann::json& value) const { return ValueReader(value); }
    auto operator()(JsonTokenizer& t) const { return TextReader(t); }
};

// Null gives none, anything else is read by `reader`.
template <class Reader>
auto read_optional(const nlohmann::json& value, Reader&& reader)
    -> ReadResult<std::optional<typename std::invoke_result_t<Reader, const nlohmann::json&>::value_type>> {
    if (value.is_null()) return std::nullopt;
    auto item = reader(value);
    if (!item) return std::unexpected(std::move(item.error()));
    return std::optional(std::move(*item));
}

// A JSON array whose elements are read in order; expected "a sequence".
template <class Reader>
auto read_sequence(const nlohmann::json& value, Reader&& reader)
    -> ReadResult<std::vector<typename std::invoke_result_t<Reader, const nlohmann::json&>::value_type>> {
    using Item = typename std::invoke_result_t<Reader, const nlohmann::json&>::value_type;
    if (!value.is_array()) return wrong_type(value, "a sequence");
    std::vector<Item> items;
    items.reserve(value.size());
    for (const auto& element : value) {
        auto item = reader(element);
        if (!item) return std::unexpected(std::move(item.error()));
        items.push_back(std::move(*item));
    }
    return items;
}

// ---------------------------------------------------------------------------------------------
// Id keys: an object member name holding the decimal text of an id, written as a JSON number
// would be. A name that is empty, does not begin with a digit or "-", or has anything after the
// number fails with "invalid value: expected key to be a number in quotes"; the number itself
// follows the integer rules of the key's width.

ReadResult<std::uint32_t> read_id_key(std::string_view key);
ReadResult<std::uint64_t> read_u64_key(std::string_view key);

// A JSON object whose member names are ids (expected "a map"); a later member whose name gives
// the same id replaces the earlier entry. `Map` is any map keyed by a 32- or 64-bit id.
template <class Map, class Reader>
ReadResult<Map> read_id_map(const nlohmann::json& value, Reader&& reader) {
    using Key = typename Map::key_type;
    static_assert(std::is_same_v<Key, std::uint32_t> || std::is_same_v<Key, std::uint64_t>);
    if (!value.is_object()) return wrong_type(value, "a map");
    Map map;
    for (const auto& [name, member] : value.get_ref<const nlohmann::json::object_t&>()) {
        ReadResult<Key> key;
        if constexpr (std::is_same_v<Key, std::uint32_t>) {
            key = read_id_key(name);
        } else {
            key = read_u64_key(name);
        }
        if (!key) return std::unexpected(std::move(key.error()));
        auto item = reader(member);
        if (!item) return std::unexpected(std::move(item.error()));
        map.insert_or_assign(*key, std::move(*item));
    }
    return map;
}

// ---------------------------------------------------------------------------------------------
// Unit enumerations: a string naming the variant, or an object with exactly one member whose
// name is the variant and whose value is null.

// The index of `name` in `variants`, or the unknown-variant error listing them all.
ReadResult<std::size_t> match_variant(std::string_view name, std::span<const std::string_view> variants);

// `match` maps a variant name to the enumeration value or to its unknown-variant error.
template <class Match>
auto read_unit_variant(const nlohmann::json& value, Match&& match) -> decltype(match(std::string_view{})) {
    if (value.is_string()) return match(value.get_ref<const std::string&>());
    if (value.is_object()) {
        const auto& object = value.get_ref<const nlohmann::json::object_t&>();
        if (object.size() != 1) return read_error(invalid_value_error("map", "map with a single key"));
        auto result = match(object.begin()->first);
        if (!result) return result;
        if (!object.begin()->second.is_null()) return wrong_type(object.begin()->second, "unit");
        return result;
    }
    return wrong_type(value, "string or map");
}

// The enumeration whose variants are `variants` in declaration order.
template <class Enum>
ReadResult<Enum> read_unit_enum(const nlohmann::json& value, std::span<const std::string_view> variants) {
    return read_unit_variant(value, [variants](std::string_view name) -> ReadResult<Enum> {
        auto index = match_variant(name, variants);
        if (!index) return std::unexpected(std::move(index.error()));
        return static_cast<Enum>(*index);
    });
}

// ---------------------------------------------------------------------------------------------
// Records

// The members of a record as given: an object's members (some names possibly held back, such as
// a tag already taken) or an array's elements from a first position on.
// Members a tag reader kept from JSON text: names and values in document order, a repeated name
// kept as often as it was given.
using KeptMembers = std::vector<std::pair<std::string, nlohmann::json>>;

class Members {
public:
    static Members of_object(const nlohmann::json::object_t& object) {
        Members m;
        m.object_ = &object;
        return m;
    }
    static Members of_kept(const KeptMembers& kept) {
        Members m;
        m.kept_ = &kept;
        return m;
    }
    static Members of_array(const nlohmann::json::array_t& array, std::size_t first = 0) {
        Members m;
        m.array_ = &array;
        m.first_ = first;
        return m;
    }

    // The same object with member `name` held back as well (at most four names are held back).
    Members without(std::string_view name) const;

    bool is_object() const { return object_ != nullptr || kept_ != nullptr; }
    bool held_back(std::string_view name) const {
        for (auto held : held_back_) {
            if (held.data() != nullptr && held == name) return true;
        }
        return false;
    }
    // The object member `name` unless it is held back, else null (the first of a repeated name).
    const nlohmann::json* find(std::string_view name) const;
    // How often the object names `name` (a parsed object names it once at most).
    std::size_t count(std::string_view name) const;
    // Calls visit(name, value) for each object member not held back, in order, while it
    // answers true.
    template <class Visit>
    void for_each_member(Visit&& visit) const {
        if (object_ != nullptr) {
            for (const auto& [name, value] : *object_) {
                if (!held_back(name) && !visit(name, value)) return;
            }
            return;
        }
        for (const auto& [name, value] : *kept_) {
            if (!held_back(name) && !visit(name, value)) return;
        }
    }

    // Array form: the number of elements from the first position on, and element `i` of them.
    std::size_t size() const { return array_->size() - first_; }
    const nlohmann::json& element(std::size_t i) const { return (*array_)[first_ + i]; }
    // The array form without its first element.
    Members tail() const {
        Members m = *this;
        ++m.first_;
        return m;
    }

private:
    const nlohmann::json::object_t* object_ = nullptr;
    const KeptMembers* kept_ = nullptr;
    const nlohmann::json::array_t* array_ = nullptr;
    std::size_t first_ = 0;
    std::array<std::string_view, 4> held_back_{};
};

struct RecordShape {
    // The expected text of the invalid-type error, and the stem of the invalid-length one:
    // "struct Point", "struct variant SceneryKind::House".
    std::string_view expected;
    // The members were kept by a tag reader before the variant was known: an overlong array then
    // fails with "invalid length N, expected K elements in sequence" instead of "fewer elements
    // in array".
    bool buffered = false;
};

namespace fields {

enum class Presence : std::uint8_t { Required, Optional, Defaulted, OptionalDefaulted };

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// The reader used when a field names none: the scalar readers above.
template <class T>
struct DefaultReader;
template <>
struct DefaultReader<std::string> {
    ReadResult<std::string> operator()(const nlohmann::json& v) const { return read_string(v); }
    TextResult<std::string> operator()(JsonTokenizer& t) const { return read_string_text(t); }
};
template <>
struct DefaultReader<bool> {
    ReadResult<bool> operator()(const nlohmann::json& v) const { return read_bool(v); }
    TextResult<bool> operator()(JsonTokenizer& t) const { return read_bool_text(t); }
};
template <>
struct DefaultReader<double> {
    ReadResult<double> operator()(const nlohmann::json& v) const { return read_f64(v); }
    TextResult<double> operator()(JsonTokenizer& t) const { return read_f64_text(t); }
};
template <>
struct DefaultReader<float> {
    ReadResult<float> operator()(const nlohmann::json& v) const { return read_f32(v); }
    TextResult<float> operator()(JsonTokenizer& t) const { return read_f32_text(t); }
};
template <>
struct DefaultReader<std::uint8_t> {
    ReadResult<std::uint8_t> operator()(const nlohmann::json& v) const { return read_u8(v); }
    TextResult<std::uint8_t> operator()(JsonTokenizer& t) const { return read_u8_text(t); }
};
template <>
struct DefaultReader<std::uint16_t> {
    ReadResult<std::uint16_t> operator()(const nlohmann::json& v) const { return read_u16(v); }
    TextResult<std::uint16_t> operator()(JsonTokenizer& t) const { return read_u16_text(t); }
};
template <>
struct DefaultReader<std::uint32_t> {
    ReadResult<std::uint32_t> operator()(const nlohmann::json& v) const { return read_u32(v); }
    TextResult<std::uint32_t> operator()(JsonTokenizer& t) const { return read_u32_text(t); }
};
template <>
struct DefaultReader<std::uint64_t> {
    ReadResult<std::uint64_t> operator()(const nlohmann::json& v) const { return read_u64(v); }
    TextResult<std::uint64_t> operator()(JsonTokenizer& t) const { return read_u64_text(t); }
};
template <class T>
struct DefaultReader<std::optional<T>> : DefaultReader<T> {};

template <class Owner, class M, class R, Presence P>
struct Field {
    static constexpr Presence presence = P;
    std::string_view name;
    M Owner::*member;
    R reader;
    // A second name that fills the same member; given together with the first, the record fails
    // with "duplicate field `name`".
    std::string_view alias{};

    Field with_alias(std::string_view second_name) const {
        Field f = *this;
        f.alias = second_name;
        return f;
    }
    bool matches(std::string_view key) const { return key == name || (!alias.empty() && key == alias); }
};

template <class Owner, class M, class R = DefaultReader<M>>
Field<Owner, M, R, Presence::Required> required(std::string_view name, M Owner::*member, R reader = R{}) {
    return {name, member, std::move(reader)};
}
template <class Owner, class M, class R = DefaultReader<M>>
Field<Owner, M, R, Presence::Optional> optional(std::string_view name, M Owner::*member, R reader = R{}) {
    static_assert(is_optional<M>::value, "an optional field holds a std::optional");
    return {name, member, std::move(reader)};
}
template <class Owner, class M, class R = DefaultReader<M>>
Field<Owner, M, R, Presence::Defaulted> defaulted(std::string_view name, M Owner::*member, R reader = R{}) {
    return {name, member, std::move(reader)};
}
template <class Owner, class M, class R = DefaultReader<M>>
Field<Owner, M, R, Presence::OptionalDefaulted> optional_defaulted(std::string_view name, M Owner::*member,
                                                                   R reader = R{}) {
    static_assert(is_optional<M>::value, "an optional field holds a std::optional");
    return {name, member, std::move(reader)};
}

}  // namespace fields

namespace detail {

// GCC 12 at -O2 and above warns here that the destructor of `item` frees a non-heap object
// when the value is a moved-from std::unordered_map: its bucket pointer then points at the
// map's own inline single bucket, which the destructor tests for and never frees. The
// optimiser loses that test and warns about a free that cannot happen.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
template <class Owner, class M, class R, fields::Presence P>
ReadStatus read_field(Owner& out, const fields::Field<Owner, M, R, P>& field, const nlohmann::json& value) {
    if constexpr (P == fields::Presence::Optional || P == fields::Presence::OptionalDefaulted) {
        if (value.is_null()) {
            out.*field.member = std::nullopt;
            return {};
        }
    }
    auto item = field.reader(value);
    if (!item) return std::unexpected(std::move(item.error()));
    out.*field.member = std::move(*item);
    return {};
}
#pragma GCC diagnostic pop

std::string overlong_error(std::size_t length, std::size_t members, bool buffered);

template <class Owner, class... F, std::size_t... I>
ReadStatus read_members(Owner& out, const Members& members, const RecordShape& shape, std::index_sequence<I...>,
                        const F&... fs) {
    using fields::Presence;
    constexpr std::size_t count = sizeof...(F);
    ReadStatus status;
    if (members.is_object()) {
        std::array<bool, count> seen{};
        members.for_each_member([&](const std::string& key, const nlohmann::json& value) {
            auto take = [&]<std::size_t K, class Fd>(std::integral_constant<std::size_t, K>, const Fd& f) {
                if (!f.matches(key)) return false;
                if (seen[K]) {
                    status = std::unexpected(duplicate_field_error(f.name));
                } else {
                    seen[K] = true;
                    status = read_field(out, f, value);
                }
                return true;
            };
            (take(std::integral_constant<std::size_t, I>{}, fs) || ...);
            return status.has_value();
        });
        if (!status) return status;
        auto settle = [&]<std::size_t K, class Fd>(std::integral_constant<std::size_t, K>, const Fd& f) {
            if (seen[K]) return false;
            if constexpr (Fd::presence == Presence::Required) {
                status = std::unexpected(missing_field_error(f.name));
                return true;
            } else if constexpr (Fd::presence == Presence::Optional) {
                out.*f.member = std::nullopt;
            }
            return false;
        };
        (settle(std::integral_constant<std::size_t, I>{}, fs) || ...);
        return status;
    }
    const std::size_t given = members.size();
    auto take = [&]<std::size_t K, class Fd>(std::integral_constant<std::size_t, K>, const Fd& f) {
        if (K < given) {
            status = read_field(out, f, members.element(K));
            return !status;
        }
        if constexpr (Fd::presence == Presence::Required || Fd::presence == Presence::Optional) {
            status = std::unexpected(invalid_length_error(K, with_elements(shape.expected, count)));
            return true;
        }
        return false;
    };
    (take(std::integral_constant<std::size_t, I>{}, fs) || ...);
    if (!status) return status;
    if (given > count) return std::unexpected(overlong_error(given, count, shape.buffered));
    return status;
}

}  // namespace detail

// Reads the given members into `out`, whose members not given keep their starting values
// (the defaults). See the header comment for the member kinds.
template <class Owner, class... F>
ReadStatus read_members(Owner& out, const Members& members, const RecordShape& shape, const F&... fs) {
    return detail::read_members(out, members, shape, std::index_sequence_for<F...>{}, fs...);
}

// Reads a record from an object or an array, starting from `init` (the defaults); any other value
// fails with "invalid type: FOUND, expected <shape.expected>".
template <class Owner, class... F>
ReadResult<Owner> read_record(const nlohmann::json& value, const RecordShape& shape, Owner init, const F&... fs) {
    Members members;
    if (value.is_object()) {
        members = Members::of_object(value.get_ref<const nlohmann::json::object_t&>());
    } else if (value.is_array()) {
        members = Members::of_array(value.get_ref<const nlohmann::json::array_t&>());
    } else {
        return wrong_type(value, shape.expected);
    }
    if (auto status = read_members(init, members, shape, fs...); !status) return std::unexpected(std::move(status.error()));
    return init;
}

// The same with the member list as one tuple of fields (a list shared with the text reader).
template <class Owner, class... F>
ReadResult<Owner> read_record(const nlohmann::json& value, const RecordShape& shape, Owner init,
                              const std::tuple<F...>& field_list) {
    return std::apply([&](const F&... fs) { return read_record(value, shape, std::move(init), fs...); }, field_list);
}

// ---------------------------------------------------------------------------------------------
// Tagged unions: an object holding the tag member (anywhere among its members) beside the
// variant's own members, or an array whose first element is the tag followed by the variant's
// members in declaration order.

struct TagRule {
    // Expected text for a value that is neither object nor array: "internally tagged enum X".
    std::string_view expected;
    std::span<const std::string_view> variants;
    std::string_view tag = "type";
    // The tag may also be the variant's index (0, 1, ...); an index out of range is an invalid
    // value, expected "variant index 0 <= i < N".
    bool accepts_index = false;
    // A tag that is not a text is an unknown variant named by its JSON text ("unknown variant
    // `1`, ..."), not a wrong type: for readers whose tag is documented as a name only.
    bool other_tags_unknown = false;
};

struct TaggedMembers {
    std::size_t variant = 0;
    Members body;  // the members other than the tag
};

// The variant named by the tag of `value`, and the members left for the variant's reader:
// "missing field `type`" without a tag (an empty array included), "invalid type: FOUND, expected
// variant identifier" for a tag that is not a text, the unknown-variant error for an unknown name.
ReadResult<TaggedMembers> split_tagged(const nlohmann::json& value, const TagRule& rule);
// The same on members already taken apart (an object's members with some held back).
ReadResult<TaggedMembers> split_tagged(const Members& members, const TagRule& rule);

// Reads the tagged union `V` (a std::variant) whose variant bodies are read by `bodies`, in the
// order of `rule.variants`.
template <class V, std::size_t N>
ReadResult<V> read_tagged(const nlohmann::json& value, const TagRule& rule,
                          const std::array<ReadResult<V> (*)(const Members&), N>& bodies) {
    auto tagged = split_tagged(value, rule);
    if (!tagged) return std::unexpected(std::move(tagged.error()));
    return bodies[tagged->variant](tagged->body);
}

// Reads a variant's body into `T` from the members kept by the tag reader; the result converts
// to the enclosing std::variant.
template <class V, class T, class... F>
ReadResult<V> read_variant_body(const Members& members, std::string_view expected, T init, const F&... fs) {
    if (auto status = read_members(init, members, RecordShape{expected, true}, fs...); !status) {
        return std::unexpected(std::move(status.error()));
    }
    return V{std::move(init)};
}

// ---------------------------------------------------------------------------------------------
// Entity tables: {"next_id": u32, "entities": {id: entity}}, or [next_id, entities]; both
// required ("missing field `next_id`" first); expected "struct EntityManager". The entity's own
// id is read as it stands and not compared with its key.
template <class T, class Reader>
ReadResult<EntityManager<T>> read_entity_table(const nlohmann::json& value, Reader&& entity_reader) {
    using Entities = decltype(EntityManager<T>::entities);
    auto read_entities = [&](const nlohmann::json& v) { return read_id_map<Entities>(v, entity_reader); };
    return read_record(value, RecordShape{"struct EntityManager"}, EntityManager<T>{},
                       fields::required("next_id", &EntityManager<T>::next_id),
                       fields::required("entities", &EntityManager<T>::entities, read_entities));
}

}  // namespace velmora
