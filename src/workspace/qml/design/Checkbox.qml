// A square check box with its label after it; the label is its accessible name. Space, Return
// and a click flip it; `toggled` tells the caller, who owns `checked`.
//
//   Checkbox { text: qsTr("Notify the channel"); checked: form.notify
//              onToggled: form.notify = checked }
import QtQuick
import QtQuick.Controls
import Velnor

ButtonBase {
    id: control

    checkable: true
    implicitHeight: 20
    implicitWidth: box.width + (label.visible ? label.implicitWidth + 8 : 0)
    padding: 0
    cornerRadius: 5
    contentColor: Theme.primaryText
    // The box while checked; the contrast test reads the tick against it.
    fillColor: Theme.accentFill
    readonly property color tickColor: Theme.accentForeground
    readonly property int accessibleRole: Accessible.CheckBox
    Accessible.role: accessibleRole
    Accessible.checkable: true
    Accessible.checked: checked

    background: Item {}
    contentItem: Item {
        Rectangle {
            id: box
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 4
            color: control.checked ? control.fillColor : Theme.current.frost(0.9)
            border.width: control.checked ? 0 : 1
            border.color: Theme.increasedContrast ? Theme.primaryText : Theme.current.hairline(0.25)
            FocusRing {
                shown: control.visualFocus
                radius: 4 + gap
            }
            Icon {
                anchors.centerIn: parent
                visible: control.checked
                name: "checkmark"
                size: 10
                color: control.tickColor
            }
        }
        Text {
            id: label
            anchors.left: box.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text.length > 0
            text: control.text
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: control.contentColor
        }
    }
}
