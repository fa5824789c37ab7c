// A scripted task chip (or authorization), centred and bare: an optional state label, then a
// clipboard chip with the task's title. The label looks the same for every state.
//
//   DelegateChoice { roleValue: OnboardingKind.TaskChip; TaskChipLineView { width: list.width } }
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    required property string chipState
    required property string chipTitle

    implicitHeight: line.height + 4

    Row {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        y: 2
        spacing: 9
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.chipState.length > 0
            text: row.chipState
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: Theme.secondaryText
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: chip.width + 20
            height: 26
            radius: 8
            color: Theme.current.frost(0.9)
            // The hairline, 1 wide, centred on the chip's edge: half of it falls outside (a kit
            // box, so the software renderer antialiases it across the edge too).
            RoundedBox {
                anchors.fill: parent
                anchors.margins: -0.5
                radius: parent.radius + 0.5
                borderWidth: 1
                borderColor: Theme.current.hairline(0.07)
            }
            Row {
                id: chip
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "list.clipboard"
                    size: 11
                    color: Theme.secondaryText
                }
                Text {
                    objectName: "chip-title"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, row.width - 80)
                    text: row.chipTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.roundedFont(12.5, "semibold")
                    color: Theme.primaryText
                }
            }
        }
    }
}
