// Kept apart from the tokenizer: ICU's and Oniguruma's headers both claim the name UChar.
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "voice/tokenizer.hpp"

namespace velmora {

// A failure in ICU gives the text back unchanged, so callers cannot tell it from text that was
// already normal.
std::string nfc_normalize(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // Text already in NFC keeps its original bytes instead of being encoded again.
    if (nfc->isNormalized(source, status) && U_SUCCESS(status)) return std::string(text);
    // ICU functions do nothing when handed a failed status, so it is cleared before the next call.
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = nfc->normalize(source, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

}  // namespace velmora
