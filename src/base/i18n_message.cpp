/*
 * Renders a message, its key and named parameters, either as JSON or as one line of debug text.
 */
#include "base/i18n_message.hpp"

#include "platform/debug_quote.hpp"

namespace velmora {

nlohmann::json I18nMessage::to_json(const I18nMessage& message) {
    // Starts as an object so that a message without parameters gives {} and not null.
    nlohmann::json params = nlohmann::json::object();
    for (auto& [name, value] : message.params) params[name] = value;
    return nlohmann::json{{"key", message.key}, {"params", std::move(params)}};
}

std::string I18nMessage::debug_text(const I18nMessage& message) {
    std::string out = "I18nMessage { key: ";
    append_debug_quoted(out, message.key);
    out += ", params: {";
    bool first = true;
    for (auto& [name, value] : message.params) {
        // The separator goes before each entry but the first.
        if (!first) out += ", ";
        first = false;
        append_debug_quoted(out, name);
        out += ": ";
        append_debug_quoted(out, value);
    }
    out += "} }";
    return out;
}

}  // namespace velmora
