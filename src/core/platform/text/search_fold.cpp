#include "core/platform/text/search_fold.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/platform/text/text.h"

namespace velnor::text {

namespace {

// Turkish and Azeri fold the dotted and dotless i by their own rules.
bool userLocaleIsTurkic() {
    const std::string_view language = icu::Locale::getDefault().getLanguage();
    return language == "tr" || language == "az";
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One ASCII character folded; under the Turkic rules "I" leaves ASCII, so it is given a byte no
// ASCII needle holds.
char foldedAscii(char c, bool turkic) {
    if (c == 'I' && turkic)
        return '\x80';
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string localeCaseFolded(std::string_view text, bool turkic) {
    if (isAscii(text) && !(turkic && text.find('I') != std::string_view::npos)) {
        std::string out(text);
        for (char& c : out)
            c = foldedAscii(c, false);
        return out;
    }
    const std::string composed = nfc(text);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(composed));
    u.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    std::string out;
    u.toUTF8String(out);
    return nfc(out);
}

}  // namespace

bool isCombiningDiacritic(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

std::string localeCaseFolded(std::string_view text) {
    return localeCaseFolded(text, userLocaleIsTurkic());
}

LocaleCaseNeedle::LocaleCaseNeedle(std::string_view needle)
    : turkic_(userLocaleIsTurkic()) {
    folded_ = localeCaseFolded(needle, turkic_);
    ascii_ = isAscii(folded_);
}

bool LocaleCaseNeedle::foundIn(std::string_view haystack) const {
    if (folded_.empty())
        return true;
    if (ascii_ && isAscii(haystack)) {
        const bool turkic = turkic_;
        return std::search(haystack.begin(), haystack.end(), folded_.begin(), folded_.end(),
                           [turkic](char a, char b) { return foldedAscii(a, turkic) == b; }) !=
               haystack.end();
    }
    return localeCaseFolded(haystack, turkic_).find(folded_) != std::string::npos;
}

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
        if (!isCombiningDiacritic(static_cast<char32_t>(c)))
            kept.append(c);
        i += U16_LENGTH(c);
    }
    std::string out;
    kept.toUTF8String(out);
    return out;
}

CaseRules userCaseRules() {
    return userLocaleIsTurkic() ? CaseRules::turkic : CaseRules::standard;
}

std::string searchFolded(std::string_view text, CaseRules rules) {
    // Only an "I" (or a form of it outside ASCII) folds otherwise under the Turkic rules.
    if (rules == CaseRules::standard || (isAscii(text) && text.find('I') == std::string_view::npos))
        return searchFolded(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatible = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status))
        return searchFolded(text);
    // Compatibility forms first, so that a full-width "Ｉ" or an "I" with a combining dot above
    // folds as "I" or "İ" does.
    icu::UnicodeString unified =
        compatible->normalize(icu::UnicodeString::fromUTF8(
                                  icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                              status);
    if (U_FAILURE(status))
        return searchFolded(text);
    unified.foldCase(U_FOLD_CASE_EXCLUDE_SPECIAL_I);
    std::string folded;
    unified.toUTF8String(folded);
    return searchFolded(folded);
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
