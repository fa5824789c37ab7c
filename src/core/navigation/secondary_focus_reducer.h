#pragma once

// The keyboard-focus layer of the secondary pane: one pure entry that validates a command against
// its fences and the layer over the pane, then reduces it. Commands that move the route run the
// route reducer and return its reduction inside their own, so the caller adopts both together.

#include "core/navigation/secondary_focus_types.h"

namespace velnor {

struct SecondaryNavigationFocusReducer {
    // Never throws: every refusal is an outcome, and (apart from a return from settings, which
    // consumes the hand-off before it decides) a refusal carries the input focus state.
    static SecondaryCommandReduction reduce(const SecondaryNavigationFocusState& state,
                                            const SecondaryNavigationState& navigation,
                                            const SecondaryNavigationCommand& command,
                                            const SecondaryNavigationFence& fence,
                                            const SecondaryCommandContext& context);

  private:
    // The focus surface and the rail control of a route destination.
    static std::optional<SecondaryFocusSurface> surface(
        const std::optional<SecondaryDestination>& destination);
    static std::optional<SecondaryPrimaryRailControl> rail(
        const std::optional<SecondaryDestination>& destination);
};

}  // namespace velnor
