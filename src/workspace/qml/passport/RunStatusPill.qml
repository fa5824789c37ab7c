// A run's outcome on a 22-point capsule, in the outcome's own ink and fill. The page keeps
// its white in both appearances, so the neutral fill is the light one.
//
//   RunStatusPill { status: "completed"; label: "Done"; neutralInk: page.inkSecondary }
import QtQuick
import Velnor

Rectangle {
    id: pillRoot

    required property string status
    required property string label
    required property color neutralInk
    readonly property bool completed: status === "completed"
    readonly property bool failed: status === "failed"

    objectName: "agent-passport-run-pill"
    width: word.implicitWidth + 18
    height: 22
    radius: Theme.capsuleRadius(height)
    color: completed ? Qt.rgba(0.90, 0.97, 0.92, 1)
           : failed ? Qt.rgba(0.99, 0.92, 0.92, 1)
           : Theme.current.blackInk(0.05)
    Accessible.ignored: true

    Text {
        id: word
        objectName: "agent-passport-run-status"
        anchors.centerIn: parent
        text: pillRoot.label
        textFormat: Text.PlainText
        font: Theme.roundedFont(12, "medium")
        color: pillRoot.completed ? Qt.rgba(0.20, 0.60, 0.36, 1)
               : pillRoot.failed ? Qt.rgba(0.74, 0.24, 0.24, 1)
               : pillRoot.neutralInk
    }
}
