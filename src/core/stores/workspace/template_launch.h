#pragma once

// A development launch that starts on a template's space: "--adopt-template=<id>" adopts the
// template into the launch's workspace as soon as the store exists, as the onboarding gallery's
// "Start this space" will. Production builds never look at their arguments.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/auth/auth_configuration.h"

namespace velnor {

class WorkspaceStore;

struct TemplateLaunch {
    TemplateLaunch() = delete;

    static constexpr std::string_view adoptFlag = "--adopt-template=";

    // The template id the arguments ask for (the last such argument), if any.
    static std::optional<std::string> requestedTemplate(const std::vector<std::string>& arguments);
    // Adopts the requested template when the flavour allows development arguments and the
    // template is in the catalogue with a loaded script; reports what it did on stderr.
    // True when a space was made.
    static bool apply(WorkspaceStore& store, AuthBuildFlavor flavor,
                      const std::vector<std::string>& arguments);
};

}  // namespace velnor
