#include "core/design/workspace_monogram.h"

#include "core/platform/text/text.h"

namespace velnor {

WorkspaceMonogramAccessibilityCopy WorkspaceMonogramAccessibilityCopy::resolve(
    const std::optional<std::string>& currentWorkspaceName, bool isMenuOpen,
    const WorkspaceMonogramAvailability& availability, const std::string& locale) {
    const auto text = [&](const char* source, const char* comment = "",
                          std::optional<std::string> argument = std::nullopt) {
        return LocalizedText{kContext, source, comment, std::move(argument), locale};
    };
    WorkspaceMonogramAccessibilityCopy copy;
    const std::string name =
        currentWorkspaceName ? text::trimmed(*currentWorkspaceName) : "";
    copy.label =
        name.empty()
            ? text("Workspace menu",
                   "Accessible name for the workspace menu when no authoritative name is "
                   "available.")
            : text("Workspace menu, %1",
                   "Accessible name for the workspace menu with the current workspace name.",
                   name);
    const bool open = isMenuOpen && availability.isEnabled();
    copy.value = text(open ? "Expanded" : "Collapsed");
    if (availability.isEnabled())
        copy.hint = text(isMenuOpen ? "Close workspace menu" : "Open workspace menu");
    else if (!text::trimmed(availability.disabledReason->english()).empty())
        copy.hint = *availability.disabledReason;  // the reason itself, untrimmed
    else
        copy.hint = text("Workspace menu is unavailable.");
    return copy;
}

WorkspaceMonogramStyle WorkspaceMonogramStyle::resolve(
    WorkspaceMonogramInteraction interaction, const WorkspaceMonogramAvailability& availability,
    bool increasedContrast, bool differentiateWithoutColor) {
    using I = WorkspaceMonogramInteraction;
    if (!availability.isEnabled())
        return {State::disabled, Border::none, false};
    const bool engaged =
        interaction.contains(I::hovered) || interaction.contains(I::pressed) ||
        interaction.contains(I::menuOpen);
    WorkspaceMonogramStyle style;
    style.state = engaged ? State::active : State::rest;
    style.showsFocusRing = interaction.contains(I::focused);
    if (increasedContrast)
        style.border = Border::strong;
    else if (engaged)
        style.border = differentiateWithoutColor ? Border::strong : Border::accent;
    return style;
}

}  // namespace velnor
