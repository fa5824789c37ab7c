import QtQuick
import Velnor
import "../design"

// A keyboard key as the search overlay draws it: its label in the label face, 8 points either
// side, 24 high, on a lightly filled rounded square with a hairline.
//
//   KeyCap { label: "Esc"; ink: overlay.panelSecondary }
Rectangle {
    property string label
    // The secondary ink of the panel it lies on.
    property color ink: Theme.secondaryText

    implicitWidth: capText.implicitWidth + 16
    implicitHeight: 24
    radius: 7
    color: Theme.current.blackInk(0.035)
    // The hairline, 1 wide, centred on the cap's edge: half of it falls outside (a kit box, so
    // the software renderer antialiases it across the edge too).
    RoundedBox {
        objectName: "key-cap-outline"
        anchors.fill: parent
        anchors.margins: -0.5
        radius: parent.radius + 0.5
        borderWidth: 1
        borderColor: Theme.current.blackInk(0.07)
    }
    Text {
        id: capText
        objectName: "key-cap-label"
        anchors.centerIn: parent
        text: parent.label
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: parent.ink
    }
}
