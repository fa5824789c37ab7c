// The passport of one generated avatar, at the gallery's trailing edge: the avatar, its palette
// and family, its four tones and the agents that wear it (each opens its passport). A fixed white
// card, so its text is the fixed dark ink in either appearance. Escape or the close button
// closes it.
//
//   AvatarPassportPanel { width: 404; height: parent.height; viewModel: gallery }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

FocusScope {
    id: panel

    required property AvatarGalleryViewModel viewModel

    Keys.onEscapePressed: panel.viewModel.closePanel()

    // Swallows clicks, so the scrim behind does not close the panel.
    MouseArea { anchors.fill: parent }

    SoftShadow {
        anchors.fill: card
        radius: 24
        blur: 34
        offsetY: 14
        color: Theme.dark ? Theme.current.blackInk(0.48) : Theme.current.blackInk(0.12)
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: 24
        color: Theme.lightCardFill

        Column {
            id: rows
            x: 22
            y: 22
            width: parent.width - 44
            spacing: 0

            Item {
                width: parent.width
                height: 64 + 14
                ZaviAvatar {
                    familyIndex: panel.viewModel.panelFamilyIndex
                    paletteIndex: panel.viewModel.panelPaletteIndex
                    size: 64
                    visible: panel.viewModel.panelOpen
                }
                ButtonBase {
                    objectName: "avatar-passport-close"
                    anchors.right: parent.right
                    width: 28
                    height: 28
                    pressFeedback: false
                    accessibleName: qsTr("Close avatar passport")
                    contentColor: Theme.lightCardSecondaryInk
                    fillColor: Theme.current.blackInk(0.05)
                    background: Rectangle { radius: 14; color: parent.fillColor }
                    contentItem: Item {
                        Icon { anchors.centerIn: parent; name: "xmark"; size: 12
                               color: Theme.lightCardSecondaryInk }
                    }
                    onClicked: panel.viewModel.closePanel()
                }
            }
            Row {
                spacing: 8
                bottomPadding: 4
                Text {
                    objectName: "avatar-passport-title"
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.viewModel.panelPaletteName
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(22, "bold")
                    color: Theme.lightCardInk
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: chip.implicitWidth + 16
                    height: 20
                    radius: 10
                    color: Theme.avatarChipFill
                    Text {
                        id: chip
                        anchors.centerIn: parent
                        text: qsTr("Avatar")
                        font: Theme.font("label")
                        color: Theme.avatarChipInk
                    }
                }
            }
            Text {
                width: parent.width
                bottomPadding: 18
                wrapMode: Text.Wrap
                text: panel.viewModel.panelFamilyLine
                textFormat: Text.PlainText
                font: Theme.roundedFont(13.5, "regular")
                color: Theme.lightCardSecondaryInk
            }
            Text {
                bottomPadding: 8
                objectName: "avatar-passport-tones-caption"
                text: qsTr("Tones")
                font: Theme.roundedFont(12, "semibold")
                color: Theme.lightCardTertiaryInk
            }
            Row {
                spacing: 12
                bottomPadding: 22
                Repeater {
                    model: [
                        { tone: panel.viewModel.toneDeep, label: qsTr("Deep") },
                        { tone: panel.viewModel.toneMid, label: qsTr("Mid") },
                        { tone: panel.viewModel.tonePale, label: qsTr("Pale") },
                        { tone: panel.viewModel.toneAccent, label: qsTr("Accent") }
                    ]
                    Column {
                        required property var modelData
                        spacing: 5
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 30
                            height: 30
                            radius: 15
                            color: parent.modelData.tone
                            border.width: 1
                            border.color: Theme.current.blackInk(0.07)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: parent.modelData.label
                            font: Theme.roundedFont(10.5, "regular")
                            color: Theme.lightCardTertiaryInk
                        }
                    }
                }
            }
            Text {
                bottomPadding: 8
                objectName: "avatar-passport-used-by-caption"
                text: qsTr("Used by")
                font: Theme.roundedFont(12, "semibold")
                color: Theme.lightCardTertiaryInk
            }
            Text {
                objectName: "avatar-passport-unassigned"
                visible: !panel.viewModel.hasWearers
                width: parent.width
                wrapMode: Text.Wrap
                text: panel.viewModel.notAssignedText
                font: Theme.roundedFont(13, "regular")
                color: Theme.lightCardSecondaryInk
            }
        }
        ListView {
            objectName: "avatar-passport-wearers"
            visible: panel.viewModel.hasWearers
            anchors.top: rows.bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 22
            x: 22
            width: parent.width - 44
            clip: true
            spacing: 6
            boundsBehavior: Flickable.StopAtBounds
            model: panel.viewModel.wearers
            delegate: HoverScaleButton {
                id: wearer
                required property string memberID
                required property string name
                required property string role
                required property string rowLabel
                objectName: "wearer:" + name
                width: ListView.view.width
                height: wearerRow.implicitHeight + 14
                cornerRadius: 10
                accessibleName: wearer.rowLabel
                background: Rectangle { radius: 10; color: Theme.current.blackInk(0.03) }
                contentItem: Item {
                    Row {
                        id: wearerRow
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        ZaviAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            seed: wearer.name
                            size: 28
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1
                            Text {
                                text: wearer.name
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(13, "semibold")
                                color: Theme.lightCardInk
                            }
                            Text {
                                visible: wearer.role.length > 0
                                text: wearer.role
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(11.5, "regular")
                                color: Theme.lightCardSecondaryInk
                            }
                        }
                    }
                    Icon {
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.right"
                        size: 10
                        color: Theme.lightCardTertiaryInk
                    }
                }
                onClicked: panel.viewModel.openWearer(memberID)
            }
        }
    }
}
