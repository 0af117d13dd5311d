#pragma once

#include <string_view>

namespace velmora {

// Whether the code point has the Unicode White_Space property (no-break spaces included).
bool is_unicode_space(char32_t code_point);

// The text without the white space at both ends, by the Unicode White_Space property. The text is
// taken as UTF-8; a byte that does not start a well-formed sequence is kept as text.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace velmora
