// A symbol alone on a round button: a soft wash while hovered, a raised round fill when
// `raised` (the jump-to-latest button floating over a list). The accessible name is required in
// practice: a symbol says nothing to assistive technology.
//
//   IconButton { symbol: "ellipsis"; accessibleName: qsTr("Room actions"); onClicked: menu.open() }
import QtQuick
import QtQuick.Controls
import Velnor

ButtonBase {
    id: control

    property real symbolSize: 14
    property bool raised: false
    // The wash under an unraised button while the pointer is over it.
    property real hoverWash: 0.05
    // The hairline round a raised button.
    property real rimOpacity: 0.07

    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    contentColor: raised ? Theme.primaryText : Theme.secondaryText
    fillColor: raised ? Theme.raisedControlFill : "transparent"
    // Off for a button that shows no help text of its own (its reason, when it has one, still
    // shows).
    property bool namesOnHover: true
    ToolTip.visible: showsHoverTip && (namesOnHover || unavailableReason.length > 0)
    ToolTip.text: unavailableReason.length > 0 ? unavailableReason : namesOnHover ? accessibleName : ""
    ToolTip.delay: 600

    background: Rectangle {
        radius: control.cornerRadius
        color: control.hovered && control.enabled && !control.raised ? Theme.current.wash(control.hoverWash)
                                                                     : control.fillColor
        border.width: control.raised ? 1 : 0
        border.color: Theme.current.hairline(control.rimOpacity)
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.symbol
            size: control.symbolSize
            color: control.contentColor
        }
    }
}
