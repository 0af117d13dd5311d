#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace velmora {

// A localisable message: the interface translates the key and fills in the parameters.
struct I18nMessage {
    std::string key;
    std::map<std::string, std::string> params;
    bool operator==(const I18nMessage&) const = default;

    // {"key": ..., "params": {...}}, members in name order.
    static nlohmann::json to_json(const I18nMessage& message);
    // I18nMessage { key: "k", params: {"a": "b"} }
    static std::string debug_text(const I18nMessage& message);
};

}  // namespace velmora
