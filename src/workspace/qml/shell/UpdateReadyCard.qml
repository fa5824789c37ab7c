import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The card that offers to apply a staged update: the version, "Relaunch", and the reminder that
// quitting installs it anyway. 236 points wide; a long version wraps inside it.
// The card is no accessible element of its own: its texts and the button are heard one by one.
//
//   UpdateReadyCard { viewModel: canvas.updateCard }
Rectangle {
    id: card

    required property UpdateReadyCardViewModel viewModel

    objectName: "update-ready-card"
    implicitWidth: 236
    implicitHeight: content.implicitHeight + 12 + 16
    width: implicitWidth
    color: Theme.detailPanelFill

    Column {
        id: content

        x: 16
        y: 12
        width: card.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: 30 + 8
            Icon {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                name: "arrow.down.circle"
                size: 30
                color: Theme.tiffanyBlueForeground
            }
        }
        Column {
            width: parent.width
            spacing: 4

            Text {
                objectName: "update-ready-title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.viewModel.title
                textFormat: Text.PlainText
                font: Theme.font("cardTitle")
                color: Theme.primaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.viewModel.subtitle
                textFormat: Text.PlainText
                font: Theme.font("caption")
                color: Theme.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        PlainButton {
            id: relaunch

            objectName: "update-ready-relaunch"
            width: parent.width
            height: 34
            padding: 0
            // The platform's plain style: a press changes nothing of its look.
            pressFeedback: false
            text: card.viewModel.relaunchTitle
            accessibleName: text
            onClicked: card.viewModel.relaunch()
            contentItem: Text {
                text: relaunch.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Theme.roundedFont(12, "semibold")
                color: card.viewModel.relaunchText
            }
            background: Item {
                SoftShadow {
                    objectName: "update-ready-relaunch-shadow"
                    anchors.fill: parent
                    radius: 17
                    blur: 6
                    offsetY: 2
                    color: Qt.rgba(Theme.settingsAccent.r, Theme.settingsAccent.g,
                                   Theme.settingsAccent.b, 0.25)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 17
                    objectName: "update-ready-relaunch-capsule"
                    // The settings accent; the dark appearance's reads too weakly under white.
                    color: Theme.dark ? card.viewModel.relaunchDarkFill : Theme.settingsAccent
                    border.width: relaunch.visualFocus ? 2 : 0
                    border.color: Theme.primaryText
                }
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.viewModel.note
            textFormat: Text.PlainText
            font: Theme.font("label")
            color: Theme.tertiaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
