import QtQuick
import Velnor

// The product mark at the top of the launch gates: 35 points square, drawn 1.4 times that size
// about its centre, in the primary text colour. It is drawn at that size rather than scaled up,
// which would magnify the software renderer's 1:1 drawing of the rounded outline.
//
//   GateLogoMark { appearance: gate.appearance }
Item {
    id: mark

    required property EntryAppearance appearance
    property real drawnScale: 1.4

    implicitWidth: 35
    implicitHeight: 35
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Velnor")

    Rectangle {
        anchors.centerIn: parent
        width: mark.width * mark.drawnScale
        height: mark.height * mark.drawnScale
        radius: 9 * mark.drawnScale
        color: "transparent"
        border.width: 1.5 * mark.drawnScale
        border.color: mark.appearance.primaryText
    }
    Text {
        anchors.centerIn: parent
        text: "V"
        font.family: "serif"
        font.pixelSize: 22 * mark.drawnScale
        color: mark.appearance.primaryText
    }
}
