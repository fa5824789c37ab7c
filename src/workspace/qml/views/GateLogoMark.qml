import QtQuick
import Velnor

// The product mark at the top of the launch gates: 35 points square, drawn scaled by 1.4 about
// its centre, in the primary text colour.
//
//   GateLogoMark { appearance: gate.appearance }
Item {
    id: mark

    required property EntryAppearance appearance

    implicitWidth: 35
    implicitHeight: 35
    scale: 1.4
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Velnor")

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: "transparent"
        border.width: 1.5
        border.color: mark.appearance.primaryText
    }
    Text {
        anchors.centerIn: parent
        text: "V"
        font.family: "serif"
        font.pixelSize: 22
        color: mark.appearance.primaryText
    }
}
