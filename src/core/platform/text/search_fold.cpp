#include "core/platform/text/search_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "core/platform/text/text.h"

namespace velnor::text {

namespace {

// The combining marks a search ignores: the diacritic blocks only, so the vowel signs and viramas
// of Indic and other scripts, which change the letter, still count.
bool isCombiningDiacritic(UChar32 c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace

std::string searchFolded(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* caseFold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    const auto source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString folded = caseFold->normalize(source, status);
    icu::UnicodeString split = decompose->normalize(folded, status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < split.length();) {
        const UChar32 c = split.char32At(i);
        if (!isCombiningDiacritic(c))
            kept.append(c);
        i += U16_LENGTH(c);
    }
    std::string out;
    kept.toUTF8String(out);
    return out;
}

std::string caseOnlyFolded(std::string_view text) {
    // ASCII folds to its lower case and is already composed: most names need no ICU.
    std::string ascii(text);
    for (char& c : ascii) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return nfc(caseFolded(text));
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return ascii;
}

}  // namespace velnor::text
