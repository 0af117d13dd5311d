#pragma once

#include <string>
#include <string_view>

#include "platform/json_writer.hpp"

namespace velmora::testing_support {

// The text one writer call produces on its own.
template <class Write>
std::string written(Write&& write, JsonStyle style = JsonStyle::Compact) {
    std::string out;
    JsonWriter w(out, style);
    write(w);
    return out;
}

// The text with every space and newline outside strings removed.
inline std::string strip_layout(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            out += c;
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == ' ' || c == '\n') continue;
        if (c == '"') in_string = true;
        out += c;
    }
    return out;
}

}  // namespace velmora::testing_support
