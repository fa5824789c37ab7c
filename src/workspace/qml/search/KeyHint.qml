import QtQuick
import Velnor

// A key hint of the search overlay: its key caps, then what they do, in the caption face.
//
//   KeyHint { caps: ["\u21B5"]; label: qsTr("Open"); ink: overlay.panelSecondary }
Row {
    id: hint

    property var caps: []
    property string label
    // The secondary ink of the panel it lies on.
    property color ink: Theme.secondaryText

    spacing: 7
    Repeater {
        model: hint.caps
        KeyCap { required property string modelData; label: modelData; ink: hint.ink }
    }
    Text {
        objectName: "key-hint-label"
        anchors.verticalCenter: parent.verticalCenter
        text: hint.label
        textFormat: Text.PlainText
        font: Theme.font("caption")
        color: hint.ink
    }
}
