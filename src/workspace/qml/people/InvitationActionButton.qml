// Resend or Revoke on an invitation row: a quiet capsule 28 points high whose title mutes, and
// which ignores presses, while its action is not allowed. A plain button: a press neither
// shrinks nor fades it.
import QtQuick
import Velnor
import "../design"

ButtonBase {
    id: control

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 28
    padding: 0
    disabledOpacity: 1
    pressFeedback: false
    contentColor: enabled ? Theme.primaryText : Theme.tertiaryText
    fillColor: Theme.current.wash(0.045)
    background: Rectangle {
        radius: Theme.capsuleRadius(height)
        color: control.fillColor
    }
    contentItem: Item {
        Text {
            id: label

            anchors.centerIn: parent
            text: control.text
            textFormat: Text.PlainText
            font: Theme.roundedFont(12.5, "medium")
            color: control.contentColor
        }
    }
}
