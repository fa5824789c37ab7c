#pragma once

// The words and the text filter of the plugins-and-skills page. The filter looks for the trimmed
// text in a skill's name, else its blurb, else its category's name, ignoring letter case as the
// user's locale does; there is no category picker, categories are found by typing.

#include <string>
#include <string_view>
#include <vector>

#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/services/skills/skill_library_projection.h"

namespace velnor {

struct SkillLibraryPage {
    static std::vector<const SkillLibraryEntry*> filtered(
        const std::vector<SkillLibraryEntry>& entries, std::string_view query);
    // The built-in skill's symbol, or "sparkles" for an id the catalogue lacks.
    static std::string_view symbol(const SkillLibraryEntry& entry);

    static std::string_view title(ExtensionsTab tab);
    static std::string_view subtitle(ExtensionsTab tab);
    static std::string_view searchPrompt(ExtensionsTab tab);
};

}  // namespace velnor
