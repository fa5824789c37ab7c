#include "core/stores/workspace/capability_gate.h"

#include "core/stores/workspace/truth_state.h"

namespace velnor {

CapabilityGate CapabilityGate::of(std::string_view label, const FeatureAvailability& availability) {
    switch (availability.kind) {
        case FeatureAvailability::Kind::available:
            return {};
        case FeatureAvailability::Kind::unavailable:
            return {.enabled = false,
                    .opacity = kDimmedOpacity,
                    .toolTip = truth_state::unavailableHelp(label, availability.reason),
                    .accessibleHint = truth_state::unavailableHint(availability.reason),
                    .announcedAsButton = false};
        case FeatureAvailability::Kind::denied: {
            const std::string hint = std::string(availability.denial.headline()) + ". " +
                                     std::string(availability.denial.detail());
            return {.enabled = false,
                    .opacity = kDimmedOpacity,
                    .toolTip = std::string(label) + ": " + hint,
                    .accessibleHint = hint,
                    .announcedAsButton = true};
        }
    }
    return {};
}

}  // namespace velnor
