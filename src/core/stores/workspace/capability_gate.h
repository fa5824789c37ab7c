#pragma once

// How a control gated by a feature's availability is offered: as it is while the feature is
// available; disabled, dimmed and explained while it is unavailable (the reason's headline and
// next step, as any unavailable action says them) or refused (the denial's headline and detail).
// Every gated control of the application takes its look and words from here; the views join the
// words into the tooltip "<label>: <headline>. <detail>" and the hint "<headline>. <detail>"
// through translatable patterns, so a translation may put its own separators between them.

#include <string>
#include <string_view>

#include "core/services/release/feature_state.h"

namespace velnor {

struct CapabilityGate {
    static constexpr double kDimmedOpacity = 0.45;

    bool enabled = true;   // false: the control is disabled whatever its caller says
    double opacity = 1.0;  // kDimmedOpacity while closed
    std::string label;     // the feature as the user knows it; empty when open
    std::string headline;  // the reason's headline; empty when open
    std::string detail;    // the reason's next step, or the denial's detail
    // An unavailable control is no longer announced as a button; a refused one still is.
    bool announcedAsButton = true;

    static CapabilityGate of(std::string_view label, const FeatureAvailability& availability);

    bool operator==(const CapabilityGate&) const = default;
};

}  // namespace velnor
