// The floating panel that carries the detail column: content clipped to a 24-point rounded
// rectangle on the panel fill, with a soft shadow and a hairline outline that is left off along
// the leading 24 points, where the panel meets the column beside it.
//
//   FloatingPanel { anchors.fill: parent; themeIndex: workspace.backgroundIndex
//                   DetailColumnView { anchors.fill: parent } }
import QtQuick
import Qt5Compat.GraphicalEffects
import Velnor

Item {
    id: root

    property int themeIndex: Theme.defaultThemeIndex
    // A fill of the caller's in place of the panel fill.
    property color fillOverride: "transparent"
    property bool hasFillOverride: false
    default property alias content: holder.data
    readonly property real cornerRadius: 24

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.hasFillOverride ? root.fillOverride : Theme.detailPanelFill
        visible: false
    }
    DropShadow {
        anchors.fill: fill
        source: fill
        color: Theme.detailPanelShadow
        radius: 18
        samples: 37
        verticalOffset: 8
        horizontalOffset: 0
    }
    Item {
        id: holder
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: holder.width
                height: holder.height
                radius: root.cornerRadius
            }
        }
    }
    Item {
        // The outline, masked off along the leading edge.
        anchors.fill: parent
        anchors.leftMargin: 24
        clip: true
        Rectangle {
            x: -24
            width: root.width
            height: root.height
            radius: root.cornerRadius
            color: "transparent"
            border.width: 1
            border.color: Theme.detailPanelStroke
        }
    }
}
