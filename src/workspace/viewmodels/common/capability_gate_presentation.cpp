/*
 * Turns a gate into the texts and the map QML reads, the map taking its texts from the two
 * functions above it.
 */
#include "workspace/viewmodels/common/capability_gate_presentation.h"

#include <QCoreApplication>

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

QString capabilityGateToolTip(const CapabilityGate& gate) {
    if (gate.enabled)
        return {};
    // One arg() call takes all the texts, so a "%2" inside a label stays as written; chained calls
    // would replace it.
    return QCoreApplication::translate("CapabilityGate", "%1: %2. %3")
        .arg(toQString(gate.label), toQString(gate.headline), toQString(gate.detail));
}

QString capabilityGateHint(const CapabilityGate& gate) {
    if (gate.enabled)
        return {};
    return QCoreApplication::translate("CapabilityGate", "%1. %2")
        .arg(toQString(gate.headline), toQString(gate.detail));
}

QVariantMap capabilityGateMap(const CapabilityGate& gate) {
    return {{"enabled", gate.enabled},
            {"opacity", gate.opacity},
            {"toolTip", capabilityGateToolTip(gate)},
            {"accessibleHint", capabilityGateHint(gate)},
            {"announcedAsButton", gate.announcedAsButton}};
}

}  // namespace velnor
