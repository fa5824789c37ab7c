#pragma once

// The capability gate as QML's CapabilityGated wrapper reads it: enabled, opacity, toolTip,
// accessibleHint and announcedAsButton. Every view model that gates a control hands it out
// through here, so every gated control says the same.

#define VELNOR_CORE_HEADER "core/stores/workspace/capability_gate.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <QString>
#include <QVariantMap>
#include <string_view>

namespace velnor {

// "<label>: <headline>. <detail>" and "<headline>. <detail>", each a translatable pattern with
// the gate's words put in as they are; empty while the gate is open.
QString capabilityGateToolTip(const CapabilityGate& gate);
QString capabilityGateHint(const CapabilityGate& gate);
QVariantMap capabilityGateMap(const CapabilityGate& gate);
inline QVariantMap capabilityGateMap(std::string_view label,
                                     const FeatureAvailability& availability) {
    return capabilityGateMap(CapabilityGate::of(label, availability));
}

}  // namespace velnor
