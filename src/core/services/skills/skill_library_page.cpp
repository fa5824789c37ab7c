#include "core/services/skills/skill_library_page.h"

#include "core/models/skill_catalog.h"
#include "core/platform/text/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace velnor {
namespace {

// Case-insensitive containment under the user's locale (Turkish and Azeri fold their dotted and
// dotless i by their own rules); accents still tell letters apart, so "resume" is not "résumé".
bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    const std::string_view language = icu::Locale::getDefault().getLanguage();
    const uint32_t options =
        language == "tr" || language == "az" ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    const auto folded = [options](std::string_view s) {
        const std::string composed = text::nfc(s);
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(composed));
        u.foldCase(options);
        std::string out;
        u.toUTF8String(out);
        return icu::UnicodeString::fromUTF8(icu::StringPiece(text::nfc(out)));
    };
    return folded(haystack).indexOf(folded(needle)) >= 0;
}

}  // namespace

std::vector<const SkillLibraryEntry*> SkillLibraryPage::filtered(
    const std::vector<SkillLibraryEntry>& entries, std::string_view query) {
    const std::string needle = text::trimmed(query);
    std::vector<const SkillLibraryEntry*> result;
    result.reserve(entries.size());
    for (const auto& entry : entries)
        if (needle.empty() || containsIgnoringCase(entry.displayName, needle) ||
            containsIgnoringCase(entry.blurb, needle) ||
            containsIgnoringCase(rawValue(entry.category), needle))
            result.push_back(&entry);
    return result;
}

std::string_view SkillLibraryPage::symbol(const SkillLibraryEntry& entry) {
    const auto* skill = SkillCatalog::skill(entry.id());
    return skill ? std::string_view(skill->systemImage) : std::string_view("sparkles");
}

std::string_view SkillLibraryPage::title(ExtensionsTab tab) {
    return tab == ExtensionsTab::skills ? "Skills" : "Plugins";
}

std::string_view SkillLibraryPage::subtitle(ExtensionsTab tab) {
    return tab == ExtensionsTab::skills ? "Extend agents with task-specific skills"
                                        : "Work with Velnor across your favorite tools";
}

std::string_view SkillLibraryPage::searchPrompt(ExtensionsTab tab) {
    return tab == ExtensionsTab::skills ? "Search skills" : "Search plugins";
}

}  // namespace velnor
