/*
 * Trims white space from both ends of UTF-8 text one code point at a time, first forward from the
 * start, then backward from the end. Bytes that do not decode stop the trimming on their side and
 * stay. The result is a view into the caller's text and lasts only as long as that storage.
 */
#include "platform/unicode_space.hpp"

#include <cstddef>
#include <optional>

namespace velmora {
namespace {

struct Decoded {
    char32_t code_point;
    std::size_t size;
};

bool is_continuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// The code point whose encoding starts at `at`; nothing for a byte that starts no sequence.
std::optional<Decoded> decode_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t size = 0;
    char32_t code_point = 0;
    if (lead < 0x80u) return Decoded{lead, 1};
    if ((lead & 0xE0u) == 0xC0u) {
        size = 2;
        code_point = lead & 0x1Fu;
    } else if ((lead & 0xF0u) == 0xE0u) {
        size = 3;
        code_point = lead & 0x0Fu;
    } else if ((lead & 0xF8u) == 0xF0u) {
        size = 4;
        code_point = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    // A sequence cut short by the end of the text is refused, which also keeps the loop below
    // inside the view.
    if (at + size > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!is_continuation(byte)) return std::nullopt;
        // Each continuation byte adds six bits: E2 80 89 goes from 0x2 to 0x80 to 0x2009, a space.
        code_point = (code_point << 6) | (byte & 0x3Fu);
    }
    return Decoded{code_point, size};
}

}  // namespace

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto decoded = decode_at(text, begin);
        if (!decoded || !is_unicode_space(decoded->code_point)) break;
        begin += decoded->size;
    }
    std::size_t end = text.size();
    // Stopping at begin makes text of nothing but spaces come out empty.
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
        const auto decoded = decode_at(text, start);
        // The sequence must reach exactly to end: in 61 20 80 the step back lands on the space,
        // whose single byte leaves the stray 80 uncovered, so nothing is cut.
        if (!decoded || start + decoded->size != end || !is_unicode_space(decoded->code_point)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace velmora
