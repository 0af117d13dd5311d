/*
 * Turns a message key with its named parameters into two forms: a JSON object with "key" and
 * "params", and a one-line debug text whose strings are quoted and escaped.
 */
#include "app/i18n_message.hpp"

namespace velmora {

nlohmann::json I18nMessage::to_json(const I18nMessage& message) {
    // Starts as an object so that a message without parameters gives {} and not null.
    nlohmann::json params = nlohmann::json::object();
    for (auto& [name, value] : message.params) params[name] = value;
    return nlohmann::json{{"key", message.key}, {"params", std::move(params)}};
}

namespace {
void append_quoted(std::string& out, const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u{";
                    if (c >= 16) out += hex[c >> 4];
                    out += hex[c & 15];
                    out += '}';
                } else {
                    // Bytes from 0x80 up land here unchanged, which keeps multi-byte UTF-8
                    // characters whole.
                    out += ch;
                }
        }
    }
    out += '"';
}
}  // namespace

std::string I18nMessage::debug_text(const I18nMessage& message) {
    std::string out = "I18nMessage { key: ";
    append_quoted(out, message.key);
    out += ", params: {";
    bool first = true;
    for (auto& [name, value] : message.params) {
        if (!first) out += ", ";
        first = false;
        append_quoted(out, name);
        out += ": ";
        append_quoted(out, value);
    }
    out += "} }";
    return out;
}

}  // namespace velmora
