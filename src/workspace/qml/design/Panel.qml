// An opaque panel on the panel fill with a hairline rim and a soft shadow: the surface of
// sheets, overlays and menus that sit over the workspace.
//
//   Panel { width: 480; height: 320; radius: 18; Column { ... } }
import QtQuick
import Velnor

Item {
    id: panel

    property real radius: 16
    property real shadowOpacity: 0.08
    property real blur: 18
    property bool hasFillOverride: false
    property color fillOverride: "transparent"
    default property alias content: holder.data
    // The panel's fill as drawn: the contrast test reads text against it.
    readonly property color fillColor: hasFillOverride ? fillOverride : Theme.detailPanelFill
    readonly property color contentColor: Theme.primaryText

    SoftShadow {
        anchors.fill: parent
        radius: panel.radius
        blur: panel.blur
        offsetY: 6
        color: Theme.current.shadowInk(panel.shadowOpacity)
    }
    Rectangle {
        anchors.fill: parent
        radius: panel.radius
        color: panel.fillColor
        border.width: 1
        border.color: Theme.increasedContrast ? Theme.primaryText : Theme.current.hairline(0.07)
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
