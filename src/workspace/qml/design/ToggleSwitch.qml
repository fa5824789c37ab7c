// An on/off switch: a 36 by 22 point track, the accent colour while on, with a white knob that
// slides across; an optional label before it that is also its accessible name. Space, Return and
// a click flip it; `toggled` tells the caller, who owns the state (`checked`).
//
//   ToggleSwitch { text: qsTr("Dark appearance"); checked: model.dark
//                  onToggled: model.setDark(checked) }
import QtQuick
import QtQuick.Controls
import Velnor

ButtonBase {
    id: control

    checkable: true
    implicitHeight: 22
    implicitWidth: (label.visible ? label.implicitWidth + 10 : 0) + track.width
    padding: 0
    cornerRadius: 11
    contentColor: Theme.primaryText
    property font labelFont: Theme.font("caption")
    // The track as drawn; the contrast test reads the knob against it.
    fillColor: checked ? Theme.accentFill : Theme.current.hairline(0.16)
    readonly property color knobColor: Theme.accentForeground
    readonly property int accessibleRole: Accessible.CheckBox
    Accessible.role: accessibleRole
    Accessible.checkable: true
    Accessible.checked: checked

    background: Item {}
    contentItem: Item {
        Text {
            id: label
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text.length > 0
            text: control.text
            textFormat: Text.PlainText
            font: control.labelFont
            color: control.contentColor
        }
        Rectangle {
            id: track
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 22
            radius: 11
            color: control.fillColor
            border.width: Theme.increasedContrast ? 1 : 0
            border.color: Theme.primaryText
            Behavior on color { ColorAnimation { duration: Theme.reduceMotion ? 0 : 150 } }
            Rectangle {
                objectName: "toggle-knob"
                width: 18
                height: 18
                radius: 9
                y: 2
                x: control.checked ? track.width - width - 2 : 2
                color: control.knobColor
                border.width: 1
                border.color: Theme.current.hairline(0.06)
                Behavior on x {
                    NumberAnimation { duration: Theme.reduceMotion ? 0 : 150; easing.type: Easing.OutQuad }
                }
            }
        }
    }
    // The ring goes around the track, not the label.
    FocusRing {
        anchors.fill: undefined
        x: track.x + control.width - track.width - gap
        width: track.width + 2 * gap
        height: track.height + 2 * gap
        y: (control.height - height) / 2
        shown: control.visualFocus
        radius: 13
    }
}
