#pragma once

// Search text folded once, matched many times. A list filtered on every keystroke folds each name
// when the name changes and the typed text once per keystroke, and then only compares bytes.

#include <string>
#include <string_view>

namespace velnor::text {

// The combining marks a search that ignores diacritics drops: the diacritic blocks only, so the
// vowel signs and viramas of Indic and other scripts, which change the letter, still count.
bool isCombiningDiacritic(char32_t c);

// The text with compatibility forms unified, case folded and combining diacritics removed: two
// texts that differ only in letter case, accents or width fold to the same bytes ("Café" and
// "CAFE" both give "cafe"). Valid UTF-8; malformed bytes become U+FFFD.
std::string searchFolded(std::string_view text);

// How a language maps letter case: Turkish and Azeri pair "I" with the dotless "ı" and "İ" with
// "i"; every other language by the default rules.
enum class CaseRules { standard, turkic };
// The case rules of the user's locale, as it stands now.
CaseRules userCaseRules();
// searchFolded() under the given case rules: under the Turkic rules "I" folds to "ı" and "İ" to
// "i", so "ırmak" finds "IRMAK" and "i" finds "İzmir" but not "IRMAK"; everything else folds as
// searchFolded() folds it. For a search that follows the user's locale.
std::string searchFolded(std::string_view text, CaseRules rules);

// The text with letter case folded and nothing else: accents and character widths still count
// ("cafe" is not found in "Café", "ＡＢ" not in "ab"), composed (NFC) so that canonically equal
// spellings compare equal. For a search that ignores case only.
std::string caseOnlyFolded(std::string_view text);

// The text with letter case folded as the user's locale folds it and nothing else: Turkish and
// Azeri fold "I" to the dotless "ı" and "İ" to "i", every other language by the default rules;
// accents and widths still count ("resume" is not found in "résumé"). Composed (NFC) before and
// after folding, so that canonically equal spellings compare equal.
std::string localeCaseFolded(std::string_view text);

// A search text folded once as localeCaseFolded() folds it, looked for in many texts: an ASCII
// text is searched in place, without folding a copy. The user's locale is read when it is made.
class LocaleCaseNeedle {
  public:
    explicit LocaleCaseNeedle(std::string_view needle);
    bool empty() const { return folded_.empty(); }
    // Whether the needle occurs in `haystack`; an empty needle occurs in every text.
    bool foundIn(std::string_view haystack) const;

  private:
    std::string folded_;
    bool turkic_ = false;
    bool ascii_ = true;
};

// Whether the folded `needle` occurs in the folded `haystack` (both from searchFolded). An empty
// needle is contained in nothing, like localizedContains.
inline bool foldedContains(std::string_view foldedHaystack, std::string_view foldedNeedle) {
    return !foldedNeedle.empty() && foldedHaystack.find(foldedNeedle) != std::string_view::npos;
}

}  // namespace velnor::text
