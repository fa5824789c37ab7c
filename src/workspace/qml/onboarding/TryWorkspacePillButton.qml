// The dark start pill ("Start this space", "Get started"): white text on a near-black capsule,
// the same in both appearances.
//
//   TryWorkspacePillButton { text: qsTr("Start this space"); pillFill: vm.startFill
//                            pillText: vm.startText; onClicked: vm.startSpace() }
import QtQuick
import Velnor
import "../design"

ButtonBase {
    id: control

    // The view model's fixed pair, so the text reads in either appearance.
    required property color pillFill
    required property color pillText

    implicitWidth: label.implicitWidth + 52
    implicitHeight: 42
    contentColor: pillText
    fillColor: pillFill

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: Theme.capsuleRadius(height)
            blur: 14
            offsetY: 6
            color: Theme.current.shadowInk(0.18)
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.capsuleRadius(height)
            color: control.fillColor
        }
    }
    contentItem: Text {
        id: label
        text: control.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Theme.font("bodyMedium")
        color: control.contentColor
    }
}
