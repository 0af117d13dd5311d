#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text in lower case by the full Unicode case mapping of the root locale (so "ẞ" becomes "ß"
// and "İ" becomes "i̇"), independent of the process locale. Text that is not valid UTF-8 comes
// back unchanged.
std::string unicode_lower(std::string_view utf8);

}  // namespace velmora
