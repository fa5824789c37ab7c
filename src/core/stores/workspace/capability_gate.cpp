/*
 * Turns a feature's availability into the look and words of its control, copying the texts so the
 * gate does not depend on the label or availability passed in.
 */
#include "core/stores/workspace/capability_gate.h"

namespace velnor {

CapabilityGate CapabilityGate::of(std::string_view label, const FeatureAvailability& availability) {
    switch (availability.kind) {
        case FeatureAvailability::Kind::available:
            return {};
        case FeatureAvailability::Kind::unavailable:
            // `headline` alone would name the gate's own field inside this member function, so the
            // qualifier is needed to reach the free function.
            return {.enabled = false,
                    .opacity = kDimmedOpacity,
                    .label = std::string(label),
                    .headline = std::string(velnor::headline(availability.reason)),
                    .detail = std::string(nextStep(availability.reason)),
                    .announcedAsButton = false};
        case FeatureAvailability::Kind::denied:
            return {.enabled = false,
                    .opacity = kDimmedOpacity,
                    .label = std::string(label),
                    .headline = std::string(availability.denial.headline()),
                    .detail = std::string(availability.denial.detail()),
                    .announcedAsButton = true};
    }
    return {};
}

}  // namespace velnor
