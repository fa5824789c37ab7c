// The square mark of a connector, plugin or skill: the neutral circle with the capability's
// symbol (this build admits no brand artwork), an outline when the user asks for more contrast,
// and a focus ring while its row has keyboard focus. Decorative by default: the row speaks.
//
//   CapabilityBrandMark { symbol: "envelope.fill"; size: 38; focused: row.activeFocus }
import QtQuick
import Velnor
import "../design"

Item {
    id: root

    property string symbol: "puzzlepiece.extension"
    property real size: 38
    property bool focused: false

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.navigationSurface
    }
    Icon {
        anchors.centerIn: parent
        name: root.symbol
        size: Math.round(root.size * 0.36)
        color: Theme.primaryText
    }
    Rectangle {
        anchors.fill: parent
        visible: Theme.increasedContrast
        color: "transparent"
        border.width: 1
        border.color: Theme.primaryText
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -0.5
        visible: root.focused
        color: "transparent"
        border.width: 1
        border.color: Theme.settingsAccent
    }
}
