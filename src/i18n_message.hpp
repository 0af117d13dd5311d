#pragma once

#include <map>
#include <string>

namespace velmora {

// A localisable message: the interface translates the key and fills in the parameters.
struct I18nMessage {
    std::string key;
    std::map<std::string, std::string> params;
    bool operator==(const I18nMessage&) const = default;
};

}  // namespace velmora
