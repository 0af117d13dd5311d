#pragma once

// Streaming JSON writer: every JSON text the program produces goes through here, so that
// documents, snapshots, replies and events share one number and string format. Text is
// appended straight to the caller's buffer in one pass; no value tree is built.

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora {

// Compact: no white space at all. Pretty: two-space indentation, ": " after member names,
// a newline and the indentation before every member and element, "{}" and "[]" when empty,
// no newline after the last bracket.
enum class JsonStyle { Compact, Pretty };

// A member name fixed in the program's text, as every member name of the documents is. It is
// checked when the program is compiled to need no escape, so the writer copies it as it stands
// instead of scanning it each time.
class MemberName {
public:
    template <std::size_t N>
    consteval MemberName(const char (&name)[N]) : text_(name, N - 1) {
        for (const char c : text_) {
            if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') throw "a member name that needs an escape";
        }
    }
    constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

class JsonWriter {
public:
    explicit JsonWriter(std::string& out, JsonStyle style = JsonStyle::Compact);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();

    // Name of the next member; the value follows with any of the value calls. A literal name is
    // copied as it stands; any other text is escaped where it has to be.
    void key(MemberName name) { plain_key(name.text()); }
    template <class Text>
        requires(std::convertible_to<const Text&, std::string_view> && !std::is_array_v<Text>)
    void key(const Text& name) {
        escaped_key(std::string_view(name));
    }

    void null();
    void boolean(bool v);
    void string(std::string_view utf8);
    // The text, or null when there is none.
    void optional_string(const std::optional<std::string>& utf8);
    // A string of the base64 text of `bytes`, encoded straight into the buffer: the alphabet
    // needs no escape, so megabytes of terrain are neither copied nor scanned.
    void base64(std::span<const std::uint8_t> bytes);
    // Shortest digits that read back to the same value; non-finite values become null.
    void f64(double v);
    void f32(float v);
    void u64(std::uint64_t v);
    void i64(std::int64_t v);

    // Floats go through f64; objects come out in the tree's own order (byte-wise sorted).
    void value(const nlohmann::json& v);

    JsonStyle style() const { return style_; }

    // An object keyed by the decimal id, in ascending numeric order whatever the map's own
    // order; write_value(JsonWriter&, const V&) writes each value.
    template <class Map, class WriteValue>
    void id_map(const Map& entities, WriteValue&& write_value);

    // An object keyed by text, ordered by unsigned bytes (a prefix before its extensions).
    template <class Map, class WriteValue>
    void text_map(const Map& entries, WriteValue&& write_value);

private:
    template <class Fill>
    void append(std::size_t most, Fill&& fill);
    std::size_t slot_room() const;
    char* open_slot(char* p);
    char* newline_indent(char* p) const;
    void before_value();
    void plain_key(std::string_view name);
    void escaped_key(std::string_view name);
    void close(char bracket);
    template <class Id>
    void write_id_key(Id id) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
        plain_key(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    std::string& out_;
    JsonStyle style_;
    // One byte per open container: 0 while it is still empty, 1 once it holds something.
    // A string keeps the first fifteen levels in its inline buffer, so shallow documents
    // never allocate for it.
    std::string open_;
    bool after_key_ = false;
};

// The text JsonWriter::f64 / f32 write, for callers that need a number alone ("null" when
// the value is not finite).
std::string format_f64(double v);
std::string format_f32(float v);

namespace json_writer_detail {

template <class Map>
using map_key_t = std::remove_cvref_t<decltype(std::declval<const Map&>().begin()->first)>;

template <class Map>
using map_value_t = std::remove_cvref_t<decltype(std::declval<const Map&>().begin()->second)>;

// An ordered map whose comparison is the plain ascending one already iterates in the order
// we write, so no sorting is needed.
template <class Map, class Expected>
constexpr bool iterates_ascending() {
    if constexpr (requires { typename Map::key_compare; }) {
        using Compare = typename Map::key_compare;
        return std::is_same_v<Compare, std::less<Expected>> || std::is_same_v<Compare, std::less<>>;
    } else {
        return false;
    }
}

}  // namespace json_writer_detail

template <class Map, class WriteValue>
void JsonWriter::id_map(const Map& entities, WriteValue&& write_value) {
    using Key = json_writer_detail::map_key_t<Map>;
    using Value = json_writer_detail::map_value_t<Map>;
    static_assert(std::is_integral_v<Key> && !std::is_same_v<Key, bool>, "id_map needs integer keys");

    begin_object();
    if constexpr (json_writer_detail::iterates_ascending<Map, Key>()) {
        for (const auto& [id, entity] : entities) {
            write_id_key(id);
            std::invoke(write_value, *this, entity);
        }
    } else {
        using Entry = std::pair<Key, const Value*>;
        auto write_entries = [&](const Entry* first, const Entry* last) {
            for (; first != last; ++first) {
                write_id_key(first->first);
                std::invoke(write_value, *this, *first->second);
            }
        };
        // The maps written once per entity (a track's port offsets) hold a few entries: they are
        // sorted on the stack, not in an allocation per entity.
        constexpr std::size_t on_stack = 8;
        if (entities.size() <= on_stack) {
            std::array<Entry, on_stack> sorted;
            std::size_t count = 0;
            for (const auto& [id, entity] : entities) {
                std::size_t at = count++;
                for (; at > 0 && id < sorted[at - 1].first; --at) sorted[at] = sorted[at - 1];
                sorted[at] = Entry(id, &entity);
            }
            write_entries(sorted.data(), sorted.data() + count);
        } else {
            std::vector<Entry> sorted;
            sorted.reserve(entities.size());
            for (const auto& [id, entity] : entities) sorted.emplace_back(id, &entity);
            std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
            write_entries(sorted.data(), sorted.data() + sorted.size());
        }
    }
    end_object();
}

template <class Map, class WriteValue>
void JsonWriter::text_map(const Map& entries, WriteValue&& write_value) {
    using Key = json_writer_detail::map_key_t<Map>;
    using Value = json_writer_detail::map_value_t<Map>;
    static_assert(std::is_convertible_v<const Key&, std::string_view>, "text_map needs text keys");

    begin_object();
    // std::string and std::string_view compare through char_traits<char>, which orders by
    // unsigned bytes: exactly the order we write.
    if constexpr (json_writer_detail::iterates_ascending<Map, Key>() &&
                  (std::is_same_v<Key, std::string> || std::is_same_v<Key, std::string_view>)) {
        for (const auto& [name, entry] : entries) {
            key(name);
            std::invoke(write_value, *this, entry);
        }
    } else {
        std::vector<std::pair<std::string_view, const Value*>> sorted;
        sorted.reserve(entries.size());
        for (const auto& [name, entry] : entries) sorted.emplace_back(std::string_view(name), &entry);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [name, entry] : sorted) {
            key(name);
            std::invoke(write_value, *this, *entry);
        }
    }
    end_object();
}

}  // namespace velmora
