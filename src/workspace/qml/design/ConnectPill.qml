// The connect pill: white 12-point semibold rounded text on a settings-accent capsule, with an
// accent shadow and the press feedback of plain buttons. Tab reaches it; Return and Space press.
//
//   ConnectPill { text: qsTr("Connect"); height: 28; onClicked: model.connect() }
import QtQuick
import QtQuick.Controls
import Velnor

AbstractButton {
    id: root

    implicitHeight: 28
    implicitWidth: label.implicitWidth + 32
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    // Once a role is set, Qt 6.4 hands a screen reader's press to the attached object alone.
    Accessible.onPressAction: if (enabled) clicked()

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: Theme.capsuleRadius(height)
            blur: 6
            offsetY: 2
            color: Qt.rgba(Theme.settingsAccent.r, Theme.settingsAccent.g, Theme.settingsAccent.b, 0.25)
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.capsuleRadius(height)
            color: Theme.settingsAccent
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: Theme.capsuleRadius(height)
            color: "transparent"
            border.width: 2
            border.color: Theme.settingsAccent
            visible: root.visualFocus
        }
    }
    contentItem: Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        color: "white"
        font: Theme.roundedFont(12, "semibold")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    // Press feedback: 0.96 and 0.82 while pressed, back within 0.12 s; hover changes nothing.
    scale: pressed ? 0.96 : 1.0
    opacity: pressed ? 0.82 : 1.0
    Behavior on scale { NumberAnimation { duration: Theme.pressMs; easing.type: Easing.OutQuad } }
    Behavior on opacity { NumberAnimation { duration: Theme.pressMs; easing.type: Easing.OutQuad } }
}
