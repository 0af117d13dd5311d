#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD, one replacement per maximal
// subpart (the bytes that began a sequence which could not be completed).
std::string utf8_lossy(std::string_view bytes);

// The code points of the text; ill-formed sequences count as U+FFFD, as in utf8_lossy.
std::vector<char32_t> utf8_code_points(std::string_view bytes);

// The text without the Unicode White_Space characters at both ends (U+00A0, U+2000-200A,
// U+3000 and the others count, not only ASCII blanks).
std::string_view trim_white_space(std::string_view text);
// The same at the end only.
std::string_view trim_white_space_end(std::string_view text);

// The text's words: the slices between runs of the same white space; none for a blank text.
std::vector<std::string_view> split_white_space(std::string_view text);

// Appends the UTF-8 form of one code point (surrogates and values past U+10FFFF as U+FFFD).
void append_utf8(std::string& out, char32_t cp);

}  // namespace velmora
