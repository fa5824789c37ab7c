/*
 * Decides what the workspace menu announces and how its tile is drawn, as two independent
 * functions of their arguments. Both treat availability as overriding: a disabled menu is never
 * announced as expanded, and its tile ignores interaction and contrast settings. The wording is
 * returned as unrendered texts; the renderer passed in serves only to test whether a disabled
 * reason comes out blank.
 */
#include "core/design/workspace_monogram.h"

#include "core/platform/text/text.h"

namespace velnor {

WorkspaceMonogramAccessibilityCopy WorkspaceMonogramAccessibilityCopy::resolve(
    const std::optional<std::string>& currentWorkspaceName, bool isMenuOpen,
    const WorkspaceMonogramAvailability& availability, const std::string& locale,
    const LocalizedTextRenderer& render) {
    // Each text is written out in full where it is chosen, so that the translation tool finds it.
    const auto made = [&](LocalizedText text, std::optional<std::string> argument = std::nullopt) {
        text.argument = std::move(argument);
        text.locale = locale;
        return text;
    };
    // A missing name and one of nothing but whitespace both end up empty and get the label without
    // a name.
    WorkspaceMonogramAccessibilityCopy copy;
    const std::string name =
        currentWorkspaceName ? text::trimmed(*currentWorkspaceName) : "";
    copy.label =
        name.empty()
            ? made(VELNOR_TRANSLATE_NOOP3(
                  "WorkspaceMonogram", "Workspace menu",
                  "Accessible name for the workspace menu when no authoritative name is "
                  "available."))
            : made(VELNOR_TRANSLATE_NOOP3(
                       "WorkspaceMonogram", "Workspace menu, %1",
                       "Accessible name for the workspace menu with the current workspace name."),
                   name);
    // The open flag may still be set while the menu is disabled; the value then reads "Collapsed".
    const bool open = isMenuOpen && availability.isEnabled();
    copy.value = open ? made(VELNOR_TRANSLATE_NOOP3("WorkspaceMonogram", "Expanded", ""))
                      : made(VELNOR_TRANSLATE_NOOP3("WorkspaceMonogram", "Collapsed", ""));
    if (availability.isEnabled())
        copy.hint =
            isMenuOpen
                ? made(VELNOR_TRANSLATE_NOOP3("WorkspaceMonogram", "Close workspace menu", ""))
                : made(VELNOR_TRANSLATE_NOOP3("WorkspaceMonogram", "Open workspace menu", ""));
    else if (!text::trimmed(render(*availability.disabledReason)).empty())
        copy.hint = *availability.disabledReason;  // the reason itself, untrimmed
    else
        copy.hint =
            made(VELNOR_TRANSLATE_NOOP3("WorkspaceMonogram", "Workspace menu is unavailable.", ""));
    return copy;
}

WorkspaceMonogramStyle WorkspaceMonogramStyle::resolve(
    WorkspaceMonogramInteraction interaction, const WorkspaceMonogramAvailability& availability,
    bool increasedContrast, bool differentiateWithoutColor) {
    using I = WorkspaceMonogramInteraction;
    // Returns before focus is read, so a disabled tile shows no focus ring either.
    if (!availability.isEnabled())
        return {State::disabled, Border::none, false};
    // Focus is left out on purpose of the state: focused alone gives rest, no border and a ring,
    // while hovered with focused gives active, an accent border and a ring.
    const bool engaged =
        interaction.contains(I::hovered) || interaction.contains(I::pressed) ||
        interaction.contains(I::menuOpen);
    WorkspaceMonogramStyle style;
    style.state = engaged ? State::active : State::rest;
    style.showsFocusRing = interaction.contains(I::focused);
    // Tested first, so increased contrast gives a strong border even at rest; differentiating
    // without colour matters only while engaged.
    if (increasedContrast)
        style.border = Border::strong;
    else if (engaged)
        style.border = differentiateWithoutColor ? Border::strong : Border::accent;
    return style;
}

}  // namespace velnor
