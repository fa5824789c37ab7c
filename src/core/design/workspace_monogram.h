#pragma once

// The workspace monogram: the tile at the top of the icon rail that stands for the workspace
// menu. Two pure decisions: how the tile draws (tint, border, focus ring) from the interaction
// state of its control and the desktop's accessibility settings, and the accessible wording of
// the workspace menu (label, value, hint), which the mark and the menu trigger both announce.
// The letter on the tile never depends on the workspace; the name reaches only the label.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/foundation/localized_text.h"

namespace velnor {

// The interaction state of the control that hosts the mark, as a bit set with the usual set
// operations; a list of bits (`I{I::hovered, I::focused}`) is their union.
struct WorkspaceMonogramInteraction {
    using Self = WorkspaceMonogramInteraction;
    enum Bit : std::uint8_t { hovered = 1, pressed = 2, focused = 4, menuOpen = 8 };
    std::uint8_t rawValue = 0;

    constexpr WorkspaceMonogramInteraction() = default;
    constexpr explicit WorkspaceMonogramInteraction(std::uint8_t raw) : rawValue(raw) {}
    constexpr WorkspaceMonogramInteraction(std::initializer_list<Bit> bits) {
        for (const Bit bit : bits)
            rawValue = static_cast<std::uint8_t>(rawValue | bit);
    }

    constexpr bool contains(Bit bit) const { return (rawValue & bit) != 0; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr Self unionWith(Self other) const {
        return Self(static_cast<std::uint8_t>(rawValue | other.rawValue));
    }
    constexpr Self intersection(Self other) const {
        return Self(static_cast<std::uint8_t>(rawValue & other.rawValue));
    }
    constexpr Self symmetricDifference(Self other) const {
        return Self(static_cast<std::uint8_t>(rawValue ^ other.rawValue));
    }
    constexpr Self subtracting(Self other) const {
        return Self(static_cast<std::uint8_t>(rawValue & ~other.rawValue));
    }
    constexpr bool isSubset(Self of) const { return (rawValue & ~of.rawValue) == 0; }
    constexpr bool isSuperset(Self of) const { return of.isSubset(*this); }
    constexpr bool isDisjoint(Self with) const { return (rawValue & with.rawValue) == 0; }
    // Adds `bit`; whether it was absent before.
    constexpr bool insert(Bit bit) {
        const bool absent = !contains(bit);
        rawValue = static_cast<std::uint8_t>(rawValue | bit);
        return absent;
    }
    // Removes `bit`; whether it was present.
    constexpr bool remove(Bit bit) {
        const bool present = contains(bit);
        rawValue = static_cast<std::uint8_t>(rawValue & ~bit);
        return present;
    }
    // Adds `bit`; whether it was already present.
    constexpr bool update(Bit bit) { return !insert(bit); }
    constexpr Self with(Bit bit, bool on = true) const {
        return on ? unionWith(Self{bit}) : subtracting(Self{bit});
    }
    bool operator==(const WorkspaceMonogramInteraction&) const = default;
};

// Whether the workspace menu can be used; a disabled one says why.
struct WorkspaceMonogramAvailability {
    std::optional<LocalizedText> disabledReason;  // nothing: enabled

    static WorkspaceMonogramAvailability enabled() { return {}; }
    static WorkspaceMonogramAvailability disabled(LocalizedText reason) {
        return {std::move(reason)};
    }
    bool isEnabled() const { return !disabledReason.has_value(); }
    bool operator==(const WorkspaceMonogramAvailability&) const = default;
};

// The accessible wording, each text to be looked up in the user's language (context
// "WorkspaceMonogram") when it is shown.
struct WorkspaceMonogramAccessibilityCopy {
    LocalizedText label;
    LocalizedText value;
    LocalizedText hint;

    // "Workspace menu, <trimmed name>" or "Workspace menu"; "Expanded" only while open and
    // enabled; the hint says what a press does, or why it does nothing. Every text carries
    // `locale`; a disabled reason is the hint as it was given, unless `render` (the user's
    // language) turns it into blank text.
    static WorkspaceMonogramAccessibilityCopy resolve(
        const std::optional<std::string>& currentWorkspaceName, bool isMenuOpen,
        const WorkspaceMonogramAvailability& availability, const std::string& locale,
        const LocalizedTextRenderer& render);
    bool operator==(const WorkspaceMonogramAccessibilityCopy&) const = default;
};

struct WorkspaceMonogramStyle {
    enum class State { rest, active, disabled };
    enum class Border { none, accent, strong };
    State state = State::rest;
    Border border = Border::none;
    bool showsFocusRing = false;

    // Hover, press or an open menu engage the mark; keyboard focus alone only draws the ring.
    // Increased contrast, or differentiating without colour while engaged, turns the accent
    // border into a strong (primary-colour) one. A disabled mark draws plainly, whatever else.
    static WorkspaceMonogramStyle resolve(WorkspaceMonogramInteraction interaction,
                                          const WorkspaceMonogramAvailability& availability,
                                          bool increasedContrast, bool differentiateWithoutColor);
    bool operator==(const WorkspaceMonogramStyle&) const = default;
};

}  // namespace velnor
