#pragma once

// The fifteen industry templates of the onboarding gallery. Each template's channel tree comes
// from its script file in the resources; the catalogue reads them all once, on first use (never
// at start-up), and keeps them for the life of the process.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/release/environment_policy.h"
#include "core/services/templates/onboarding_template.h"

namespace velnor {

class OnboardingTemplateCatalog {
  public:
    struct Loaded {
        std::vector<OnboardingTemplate> templates;
        // Why a template has no channels: its script is missing or was refused (template id to
        // the error, naming the row at fault).
        std::map<std::string, std::string, std::less<>> problems;
    };

    OnboardingTemplateCatalog() = delete;

    // The application's catalogue, read from its resources the first time it is asked for.
    static const std::vector<OnboardingTemplate>& all();
    // The whole catalogue for every policy; the policy filters nothing.
    static const std::vector<OnboardingTemplate>& templates(const EnvironmentPolicy& policy);
    static const std::map<std::string, std::string, std::less<>>& problems();
    static const OnboardingTemplate* find(std::string_view id);
    // A template a workspace may be made from: its script loaded and its default channel a
    // selectable node of the tree.
    static bool isAdoptable(const OnboardingTemplate& templ);

    // The catalogue over the scripts of one resources folder.
    static Loaded load(const std::filesystem::path& resourcesDirectory);
    // The catalogue's entries without any channels: titles, people, agents, glyphs and colours.
    static std::vector<OnboardingTemplate> entries();
};

}  // namespace velnor
