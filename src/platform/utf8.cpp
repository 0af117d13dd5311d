/*
 * Reads and writes UTF-8 with one forward decoder at the centre. utf8_step judges the bytes at one
 * position and says how far to move; validation, lossy conversion, decoding, trimming and
 * splitting are loops that advance by that length, so they agree on where a character ends and on
 * what is ill-formed. No state is kept between calls. The trimming and splitting functions return
 * slices of the caller's text, which must outlive them. append_utf8 goes the other way and does
 * not use the decoder.
 */
#include "platform/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

// One step of a UTF-8 reading at p: the bytes of a well-formed sequence (valid), or of the
// maximal subpart of an ill-formed one (at least one byte).
struct Utf8Step {
    // The defaults describe one bad byte, which is what utf8_step returns for a byte that cannot
    // begin a sequence.
    int length = 1;
    bool valid = false;
    char32_t code_point = U'\uFFFD';
};

// Reads *p at once, so p must lie before end. The length returned is at least 1, which is what
// lets the callers' loops finish.
Utf8Step utf8_step(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    if (c < 0x80) return {1, true, c};
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    char32_t cp = 0;
    // 0xc0 and 0xc1 could begin only overlong forms, so they fall through to the last branch
    // together with stray continuation bytes and 0xf5 and above.
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
        cp = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        cp = c & 0x0fu;
        // The second byte alone rules out the bad ranges: after 0xe0 a value under 0xa0 would be
        // overlong, and after 0xed one above 0x9f would be a surrogate.
        if (c == 0xe0) low = 0xa0;
        if (c == 0xed) high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        cp = c & 0x07u;
        // Likewise, after 0xf0 a byte under 0x90 would be overlong, and after 0xf4 one above 0x8f
        // would pass U+10FFFF.
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;
    } else {
        return {};
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xbf;
        // The byte that does not fit is left out of the length, so it is read again as a possible
        // start: E2 82 41 gives a bad step of 2 bytes, then 'A'.
        if (p + i >= end || p[i] < lo || p[i] > hi) return {i, false, U'\uFFFD'};
        // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3fu);
    }
    return {length, true, cp};
}

template <class Visit>
void walk_utf8(std::string_view bytes, Visit&& visit) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const Utf8Step step = utf8_step(p, end);
        visit(step, p);
        p += step.length;
    }
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Eight ASCII bytes at a time: the common case of a project file.
        while (end - p >= 8) {
            std::uint64_t word;
            // memcpy because p may be unaligned. The mask tests the top bit of each byte, so byte
            // order does not matter.
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ull) != 0) break;
            p += 8;
        }
        // The fast loop may have used up the text, and utf8_step must not be called at the end.
        if (p == end) break;
        const Utf8Step step = utf8_step(p, end);
        if (!step.valid) return false;
        p += step.length;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    walk_utf8(bytes, [&](const Utf8Step& step, const unsigned char* p) {
        if (step.valid) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(step.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
    });
    return out;
}

std::vector<char32_t> utf8_code_points(std::string_view bytes) {
    std::vector<char32_t> out;
    // A step takes at least one byte, so there are at most as many code points as bytes.
    out.reserve(bytes.size());
    walk_utf8(bytes, [&](const Utf8Step& step, const unsigned char*) { out.push_back(step.code_point); });
    return out;
}

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    std::size_t first = 0;
    while (first < text.size()) {
        const Utf8Step step = utf8_step(begin + first, end);
        if (!step.valid || !is_white_space(step.code_point)) break;
        first += static_cast<std::size_t>(step.length);
    }
    return trim_white_space_end(text.substr(first));
}

std::string_view trim_white_space_end(std::string_view text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    // Walk forward to find where the last non-blank character ends.
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = utf8_step(begin + at, end);
        at += static_cast<std::size_t>(step.length);
        // Stays 0 when all is white space, which gives an empty slice.
        if (!step.valid || !is_white_space(step.code_point)) last = at;
    }
    return text.substr(0, last);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> words;
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    std::size_t word_start = 0;
    bool in_word = false;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Step step = utf8_step(begin + at, end);
        const bool blank = step.valid && is_white_space(step.code_point);
        // Closes the word before `at` moves past the blank. In a run of blanks only the first
        // finds in_word set, so no empty words appear.
        if (blank && in_word) words.push_back(text.substr(word_start, at - word_start));
        if (!blank && !in_word) word_start = at;
        in_word = !blank;
        at += static_cast<std::size_t>(step.length);
    }
    // A word that reaches the end has no blank after it to close it.
    if (in_word) words.push_back(text.substr(word_start));
    return words;
}

void append_utf8(std::string& out, char32_t cp) {
    if ((cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) cp = 0xfffd;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        // U+1F600 becomes F0 9F 98 80: the bits are taken 3, 6, 6 and 6 at a time from the top.
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

}  // namespace velmora
