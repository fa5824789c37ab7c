// Offers, greys out or refuses the control it holds according to the feature's availability, as
// the view model's capability gate says (CapabilityGate: enabled, opacity, toolTip,
// accessibleHint, announcedAsButton). While the feature is open the control is left as it is.
// The holder keeps the pointer so the explanation shows on hover even while the control is off.
// The hint is the caller's to put on the control; the holder stays out of the accessible tree.
//
//   CapabilityGated { gate: vm.memoryGate
//                     ToggleSwitch { checked: vm.memoryEnabled; onToggled: vm.setMemory(checked) } }
import QtQuick
import QtQuick.Controls
import Velnor

Item {
    id: gated

    property var gate: ({})
    default property alias content: holder.data
    readonly property bool open: gate.enabled !== false
    readonly property bool announcedAsButton: gate.announcedAsButton !== false
    readonly property string toolTip: gate.toolTip || ""

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        enabled: gated.open
        opacity: gated.gate.opacity === undefined ? 1 : gated.gate.opacity
        // A closed gate dims the control once; the control's own disabled look would dim it
        // again, so it is set aside while the gate is closed and given back when it opens (a
        // control its caller disabled still looks disabled). The held control may arrive after
        // this item completes, so each arrival is handled.
        property var held: []
        property var ownDisabledOpacity: []
        function applyGate() {
            for (let i = 0; i < children.length; ++i) {
                const child = children[i]
                if (child.disabledOpacity === undefined)
                    continue
                let at = held.indexOf(child)
                if (at < 0) {
                    held.push(child)
                    ownDisabledOpacity.push(child.disabledOpacity)
                    at = held.length - 1
                }
                child.disabledOpacity = gated.open ? ownDisabledOpacity[at] : 1
            }
        }
        onChildrenChanged: applyGate()
        Component.onCompleted: applyGate()
        Connections {
            target: gated
            function onOpenChanged() { holder.applyGate() }
        }
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && toolTip.length > 0
    ToolTip.text: toolTip
    ToolTip.delay: 600
}
