#include "workspace/viewmodels/common/capability_gate_presentation.h"

#include "workspace/viewmodels/common/qt_text.h"

namespace velnor {

QVariantMap capabilityGateMap(const CapabilityGate& gate) {
    return {{"enabled", gate.enabled},
            {"opacity", gate.opacity},
            {"toolTip", toQString(gate.toolTip)},
            {"accessibleHint", toQString(gate.accessibleHint)},
            {"announcedAsButton", gate.announcedAsButton}};
}

}  // namespace velnor
