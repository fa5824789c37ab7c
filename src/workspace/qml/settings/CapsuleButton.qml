// The settings pages' capsule button: its title on a white capsule with a hairline outline,
// 36 points high, in both appearances; the kit's press feedback, focus ring and keys.
//
//   CapsuleButton { text: "Sign out"; onClicked: page.viewModel.signOut() }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

ButtonBase {
    id: control

    implicitHeight: 36
    implicitWidth: label.implicitWidth + 44
    cornerRadius: 18
    contentColor: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    fillColor: Theme.lightCardFill

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: Theme.capsuleRadius(height)
            color: control.fillColor
        }
        // The hairline, 1 wide, centred on the capsule's edge: half of it falls outside (a kit
        // box, so the software renderer antialiases it across the edge too).
        RoundedBox {
            objectName: "capsule-button-outline"
            anchors.fill: parent
            anchors.margins: -0.5
            radius: Theme.capsuleRadius(parent.height) + 0.5
            borderWidth: 1
            borderColor: Theme.current.hairline(0.08)
        }
    }
    contentItem: Item {
        Text {
            id: label
            anchors.centerIn: parent
            text: control.text
            textFormat: Text.PlainText
            font: Theme.font("bodyMedium")
            color: control.contentColor
        }
    }
}
