#pragma once

// The fifteen industry templates of the onboarding gallery. Each template's channel tree comes
// from its script, compiled into the program (compiled_template_script.h); the catalogue builds
// every scene once, on first use (never at start-up), and keeps the rows for the life of the
// process. Nothing here reads a file or can fail.

#include <string>
#include <string_view>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/services/templates/onboarding_template.h"

namespace velnor {

class OnboardingTemplateCatalog {
  public:
    OnboardingTemplateCatalog() = delete;

    // The application's catalogue, built the first time it is asked for.
    static const std::vector<OnboardingTemplate>& all();
    // The whole catalogue for every policy; the policy filters nothing.
    static const std::vector<OnboardingTemplate>& templates(const EnvironmentPolicy& policy);
    static const OnboardingTemplate* find(std::string_view id);
    // A template a workspace may be made from: its default channel a selectable node of the tree.
    static bool isAdoptable(const OnboardingTemplate& templ);

    // The catalogue made afresh: every entry with the channel tree of its compiled script. What
    // all() keeps.
    static std::vector<OnboardingTemplate> build();
    // The catalogue's entries without any channels: titles, people, agents, glyphs and colours.
    static std::vector<OnboardingTemplate> entries();
};

}  // namespace velnor
