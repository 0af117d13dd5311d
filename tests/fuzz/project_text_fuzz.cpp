// The pull cursor as the text readers drive it, past what a plain walk reaches: keyed tables
// read through next_numeric_key, and the typed readers of the whole project that undo and redo
// use on their snapshots. Every input must end as a project or as one refusal at a place inside
// the text, never as a crash or a sanitizer report. Beyond that:
//  - a walk that reads every member name as a numeric key succeeds only where a walk by names
//    succeeds too, and each key's text is the name that walk read;
//  - a project read from text writes a text that reads back and writes the same bytes;
//  - where the value readers accept the same text too, both give the same project.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_reader.hpp"
#include "project/document/project_reader.hpp"
#include "project/document/project_text_reader.hpp"

namespace {

using velmora::JsonNext;
using velmora::JsonSyntaxError;
using velmora::JsonTokenizer;

[[noreturn]] void fault() { std::abort(); }

void check(bool ok) {
    if (!ok) fault();
}

enum class Keys { ByName, Numeric };

// Walks one value, reading object member names the chosen way and keeping them in order.
JsonTokenizer::Result<void> walk(JsonTokenizer& t, Keys keys, std::vector<std::string>& names) {
    auto next = t.peek();
    if (!next) return std::unexpected(next.error());
    switch (*next) {
        case JsonNext::Object: {
            if (auto r = t.begin_object(); !r) return r;
            for (;;) {
                if (keys == Keys::Numeric) {
                    auto key = t.next_numeric_key();
                    if (!key) return std::unexpected(key.error());
                    if (!*key) break;
                    check(!(*key)->text.empty());
                    names.emplace_back((*key)->text);
                } else {
                    auto name = t.next_name();
                    if (!name) return std::unexpected(name.error());
                    if (!*name) break;
                    names.emplace_back(**name);
                }
                if (auto r = walk(t, keys, names); !r) return r;
            }
            return t.end_object();
        }
        case JsonNext::Array: {
            if (auto r = t.begin_array(); !r) return r;
            for (;;) {
                auto more = t.next_element();
                if (!more) return std::unexpected(more.error());
                if (!*more) break;
                if (auto r = walk(t, keys, names); !r) return r;
            }
            return t.end_array();
        }
        default: return t.skip_value();
    }
}

void check_place(const JsonSyntaxError& e, std::string_view text) {
    check(!e.message.empty());
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    check(e.line >= 1 && e.line <= lines);
}

void check_numeric_keys(std::string_view text) {
    std::vector<std::string> by_name, numeric;
    JsonTokenizer names(text);
    auto named = walk(names, Keys::ByName, by_name);
    if (named) named = names.finish();
    JsonTokenizer keys(text);
    auto keyed = walk(keys, Keys::Numeric, numeric);
    if (keyed) keyed = keys.finish();
    if (!keyed) {
        check_place(keyed.error(), text);
        return;
    }
    check(named.has_value());
    check(numeric == by_name);
}

std::string written(const velmora::Project& project) {
    std::string out;
    check(project.write_json(out).has_value());
    return out;
}

void check_project(std::string_view text) {
    auto project = velmora::project_from_whole_text(text);
    if (!project) {
        check_place(project.error(), text);
        return;
    }
    const std::string first = written(*project);
    auto again = velmora::project_from_whole_text(first);
    check(again.has_value());
    check(written(*again) == first);

    if (const auto tree = velmora::parse_json(text)) {
        if (const auto by_value = velmora::project_from_value(*tree)) check(written(*by_value) == first);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_numeric_keys(text);
    check_project(text);
    return 0;
}
