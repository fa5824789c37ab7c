/*
 * Filters the skill list by typed text and supplies the page's wording and symbols. The filter
 * works on a list the caller owns and hands back pointers into it, while a symbol is looked up in
 * the catalogue by the entry's id. The wording depends only on the chosen tab, and no state is
 * kept between calls.
 */
#include "core/services/skills/skill_library_page.h"

#include "core/models/skill_catalog.h"
#include "core/platform/text/search_fold.h"
#include "core/platform/text/text.h"

namespace velnor {

// The pointers follow the order of `entries` and stay valid only while that vector lives and is
// not reallocated, so a temporary must not be passed. A blank query keeps every entry.
std::vector<const SkillLibraryEntry*> SkillLibraryPage::filtered(
    const std::vector<SkillLibraryEntry>& entries, std::string_view query) {
    // Letter case is ignored as the user's locale ignores it; accents still tell letters apart,
    // so "resume" is not "résumé".
    const text::LocaleCaseNeedle needle(text::trimmed(query));
    std::vector<const SkillLibraryEntry*> result;
    result.reserve(entries.size());
    for (const auto& entry : entries)
        if (needle.empty() || needle.foundIn(entry.displayName) || needle.foundIn(entry.blurb) ||
            needle.foundIn(rawValue(entry.category)))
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
