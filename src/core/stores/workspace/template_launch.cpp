/*
 * Turns a launch argument into an adopted template space. The argument is parsed first, then the
 * template is looked up and checked, and the store is touched only once all of that has passed.
 */
#include "core/stores/workspace/template_launch.h"

#include <cstdio>

#include "core/services/templates/onboarding_template_catalog.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

std::optional<std::string> TemplateLaunch::requestedTemplate(
    const std::vector<std::string>& arguments) {
    std::optional<std::string> requested;
    // Keeps scanning after a match, so a later argument replaces an earlier one: with ids a and
    // then b, b is returned.
    for (const auto& argument : arguments)
        if (argument.starts_with(adoptFlag))
            requested = argument.substr(adoptFlag.size());
    return requested;
}

bool TemplateLaunch::apply(WorkspaceStore& store, AuthBuildFlavor flavor,
                           const std::vector<std::string>& arguments) {
    if (flavor == AuthBuildFlavor::production)
        return false;
    const auto id = requestedTemplate(arguments);
    if (!id)
        return false;
    const auto* templ = OnboardingTemplateCatalog::find(*id);
    if (!templ) {
        std::fprintf(stderr, "velnor: no template \"%s\" in the catalogue\n", id->c_str());
        return false;
    }
    // Checked before the store is called, so a refused template leaves the workspace as it was.
    if (!OnboardingTemplateCatalog::isAdoptable(*templ)) {
        std::fprintf(stderr,
                     "velnor: template \"%s\" cannot be adopted: its default channel is missing\n",
                     id->c_str());
        return false;
    }
    const auto space = store.adoptTemplate(*templ);
    std::fprintf(stderr, "velnor: adopted template \"%s\" as the space \"%s\"\n", id->c_str(),
                 space.name.c_str());
    return true;
}

}  // namespace velnor
