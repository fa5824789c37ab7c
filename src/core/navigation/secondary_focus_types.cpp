/*
 * Turns selection effects into focus events and sets up the first focus state of a route. The
 * three public event factories run one shared template, eventOf, and differ only in the function
 * that turns their identity into a row. The fences pass through unchanged, so comparing them is
 * left to whoever receives the event.
 */
#include "core/navigation/secondary_focus_types.h"

namespace velnor {

SecondaryNavigationFocusState::SecondaryNavigationFocusState(
    const SecondaryNavigationState& navigation, std::optional<SecondaryFocusAnchor> initialFocus)
    : tenant(navigation.tenant), isMounted(navigation.isMounted) {
    // The anchor is stamped with the fence the route has right now. Without an anchor currentFocus
    // stays empty, and the pending transfer, hand-off and filtered token start empty either way.
    if (initialFocus)
        currentFocus = SecondaryFocusRequest{navigation.currentFence(), std::move(*initialFocus)};
}

namespace {

template <typename Identity>
std::optional<SecondarySelectionFocusEvent> eventOf(
    const StableSelectionEffect<Identity>& effect, const SecondaryNavigationFence& routeFence,
    const SecondarySelectionFocusFence& selectionFence,
    SecondaryRowIdentity (*rowOf)(const Identity&)) {
    using EK = typename StableSelectionEffect<Identity>::Kind;
    using CK = SecondarySelectionFocusChange::Kind;
    // Must come before the dereference below; an effect without an identity has no row to report.
    if (!effect.identity)
        return std::nullopt;
    const auto row = rowOf(*effect.identity);
    std::optional<SecondarySelectionFocusChange> change;
    switch (effect.kind) {
        // A newly selected row and a kept one both become preserved, so the receiver cannot tell
        // them apart.
        case EK::selected:
        case EK::preservedSelection:
            change = SecondarySelectionFocusChange::of(CK::preserved, row);
            break;
        case EK::temporarilyFiltered:
            change = SecondarySelectionFocusChange::of(CK::temporarilyFiltered, row);
            break;
        case EK::restoredFilteredSelection:
            change = SecondarySelectionFocusChange::of(CK::restored, row);
            break;
        case EK::invalidatedSelection:
            // Without a reason change stays empty, and the invalidation yields no event at all.
            if (effect.reason)
                change = SecondarySelectionFocusChange::invalidated(row, *effect.reason);
            break;
        // Catches kinds added later too: they produce no event until they get a case here.
        default:
            break;
    }
    if (!change)
        return std::nullopt;
    return SecondarySelectionFocusEvent{routeFence, selectionFence, *change};
}

SecondaryRowIdentity connectorRow(const ConnectorID& id) {
    return SecondaryRowIdentity::connector(id);
}
SecondaryRowIdentity extensionRow(const ExtensionSelection& s) {
    return SecondaryRowIdentity::extensionSelection(s);
}
SecondaryRowIdentity agentRow(const AgentInstallationID& id) {
    return SecondaryRowIdentity::agentInstallation(id);
}

}  // namespace

std::optional<SecondarySelectionFocusEvent> SecondarySelectionFocusEvent::connector(
    const StableSelectionEffect<ConnectorID>& effect, const SecondaryNavigationFence& routeFence,
    const SecondarySelectionFocusFence& selectionFence) {
    return eventOf(effect, routeFence, selectionFence, &connectorRow);
}

std::optional<SecondarySelectionFocusEvent> SecondarySelectionFocusEvent::extensionSelection(
    const StableSelectionEffect<ExtensionSelection>& effect,
    const SecondaryNavigationFence& routeFence,
    const SecondarySelectionFocusFence& selectionFence) {
    return eventOf(effect, routeFence, selectionFence, &extensionRow);
}

std::optional<SecondarySelectionFocusEvent> SecondarySelectionFocusEvent::agent(
    const StableSelectionEffect<AgentInstallationID>& effect,
    const SecondaryNavigationFence& routeFence,
    const SecondarySelectionFocusFence& selectionFence) {
    return eventOf(effect, routeFence, selectionFence, &agentRow);
}

}  // namespace velnor
