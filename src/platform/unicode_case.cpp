/*
 * Lowercases by way of ICU's UTF-16 string and back; validity is checked first because the
 * conversion would turn malformed bytes into U+FFFD.
 */
#include "platform/unicode_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/utf8.hpp"

namespace velmora {

std::string unicode_lower(std::string_view utf8) {
    if (!is_valid_utf8(utf8)) return std::string(utf8);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    text.toLower(icu::Locale::getRoot());
    std::string lower;
    text.toUTF8String(lower);
    return lower;
}

}  // namespace velmora
