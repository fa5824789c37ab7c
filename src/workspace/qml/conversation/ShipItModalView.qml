// The ship-it confirmation: a card over a dimmed backdrop with its cover, "Ship it?", the status
// sentence and Cancel and Confirm. Cancel or a click on the backdrop closes it; Confirm says why
// it cannot be used.
//
// The scene shows it, fades it and takes it away as the store presents it.
//
//   ShipItModalView { anchors.fill: parent; shipIt: conversation.shipIt }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: root

    required property ShipItViewModel shipIt

    implicitWidth: 800
    implicitHeight: 600

    // The backdrop: a click outside the card closes the modal.
    Rectangle {
        anchors.fill: parent
        color: Theme.shipItGlow
        Rectangle {
            anchors.fill: parent
            color: Theme.current.scrim(0.12)
        }
        MouseArea {
            objectName: "ship-it-backdrop"
            anchors.fill: parent
            onClicked: root.shipIt.dismiss()
        }
    }

    Rectangle {
        id: card
        objectName: "ship-it-card"
        anchors.centerIn: parent
        width: 340
        height: content.implicitHeight + 30
        radius: 20
        color: Theme.detailPanelFill
        // A click on the card stays on the card.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            x: 15
            y: 15
            width: parent.width - 30
            spacing: 0

            // The cover: a pastel sky with a soft disc.
            Rectangle {
                width: 310
                height: 180
                radius: 12
                clip: true
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.shipItSkyLeft }
                    GradientStop { position: 0.5; color: Theme.shipItSkyMiddle }
                    GradientStop { position: 1; color: Theme.shipItSkyRight }
                }
                Rectangle {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: 8
                    width: 168
                    height: 168
                    radius: 84
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.shipItDiscTop }
                        GradientStop { position: 0.35; color: Theme.shipItDiscUpper }
                        GradientStop { position: 0.65; color: Theme.shipItDiscLower }
                        GradientStop { position: 1; color: Theme.shipItDiscBottom }
                    }
                    border.width: 1
                    border.color: Theme.current.whiteInk(0.35)
                }
                Accessible.ignored: true
            }

            Column {
                width: parent.width
                topPadding: 18
                spacing: 6
                Text {
                    objectName: "ship-it-title"
                    text: root.shipIt.title
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(21, "bold")
                    color: Theme.primaryText
                }
                Text {
                    objectName: "ship-it-subtitle"
                    width: parent.width
                    text: root.shipIt.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
            }

            Row {
                topPadding: 20
                spacing: 10
                ButtonBase {
                    objectName: "ship-it-cancel"
                    width: (content.width - 10) / 2
                    height: 40
                    text: qsTr("Cancel")
                    cornerRadius: 11
                    hoverScale: 1.02
                    contentColor: Theme.lightCardInk
                    fillColor: Theme.shipItCancelFill
                    onClicked: root.shipIt.dismiss()
                    contentItem: Item {}
                    background: Rectangle {
                        radius: 11
                        color: Theme.shipItCancelFill
                        border.width: 1
                        border.color: Theme.current.hairline(0.07)
                        Text {
                            anchors.centerIn: parent
                            text: qsTr("Cancel")
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13.5, "medium")
                            color: Theme.lightCardInk
                        }
                    }
                }
                ButtonBase {
                    id: confirm
                    objectName: "ship-it-confirm"
                    width: (content.width - 10) / 2
                    height: 40
                    text: qsTr("Confirm")
                    cornerRadius: 11
                    enabled: root.shipIt.confirmEnabled
                    disabledOpacity: 0.45
                    contentColor: Theme.accentForeground
                    fillColor: Theme.shipItConfirmFill
                    unavailableReason: enabled ? "" : root.shipIt.confirmHelp
                    Accessible.description: root.shipIt.confirmHint
                    ToolTip.delay: 400
                    contentItem: Item {}
                    background: Rectangle {
                        radius: 11
                        color: Theme.shipItConfirmFill
                        Text {
                            anchors.centerIn: parent
                            text: qsTr("Confirm")
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13.5, "medium")
                            color: Theme.accentForeground
                        }
                    }
                }
            }
        }
    }
}
