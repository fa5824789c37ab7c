#pragma once

// How a control gated by a feature's availability is offered: as it is while the feature is
// available; disabled, dimmed and explained while it is unavailable (the same words as any
// unavailable action, truth_state::unavailableHelp) or refused (the denial's headline and
// detail). Every gated control of the application takes its look and texts from here.

#include <string>
#include <string_view>

#include "core/services/release/feature_state.h"

namespace velnor {

struct CapabilityGate {
    static constexpr double kDimmedOpacity = 0.45;

    bool enabled = true;        // false: the control is disabled whatever its caller says
    double opacity = 1.0;       // kDimmedOpacity while closed
    std::string toolTip;        // "<label>: <headline>. <next step or detail>"; empty when open
    std::string accessibleHint; // "<headline>. <next step or detail>"; empty when open
    // An unavailable control is no longer announced as a button; a refused one still is.
    bool announcedAsButton = true;

    static CapabilityGate of(std::string_view label, const FeatureAvailability& availability);

    bool operator==(const CapabilityGate&) const = default;
};

}  // namespace velnor
