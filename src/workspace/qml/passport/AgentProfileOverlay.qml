import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// One agent's profile card over a dimming of the whole window, while the store presents an agent
// profile. A click on the dimming or Escape closes it; the card's own controls act inside it.
//
//   AgentProfileOverlay { anchors.fill: parent; viewModel: canvas.profileOverlay }
Item {
    id: overlay

    required property AgentProfileOverlayViewModel viewModel

    objectName: "agent-profile-overlay"
    visible: viewModel.presented
    focus: visible
    Keys.onEscapePressed: viewModel.dismiss()

    Rectangle {
        objectName: "agent-profile-dimming"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, overlay.viewModel.dimmingOpacity(Theme.dark))

        MouseArea {
            objectName: "agent-profile-dimming-area"
            anchors.fill: parent
            onClicked: overlay.viewModel.dismiss()
        }
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Close profile")
    }

    Rectangle {
        id: card

        objectName: "agent-profile-card"
        anchors.centerIn: parent
        width: 380
        height: content.implicitHeight + 56
        radius: 24
        color: Theme.detailPanelFill
        border.width: 1
        border.color: Theme.detailPanelStroke
        Accessible.role: Accessible.Dialog
        Accessible.name: overlay.viewModel.cardAccessibleName

        // Clicks on the card stay on the card: they never reach the dimming.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: content

            x: 28
            y: 28
            width: parent.width - 56

            MemberAvatar {
                name: overlay.viewModel.name
                isAgent: overlay.viewModel.isAgent
                avatarStyle: overlay.viewModel.avatarStyle
                avatarURL: overlay.viewModel.avatarURL
                size: 96
            }
            Item { width: 1; height: 26 }
            Row {
                spacing: 10

                Text {
                    objectName: "agent-profile-name"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, content.width - badge.width - 10)
                    elide: Text.ElideRight
                    text: overlay.viewModel.name
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(24, "bold")
                    color: Theme.primaryText
                }
                PlainButton {
                    id: badge

                    objectName: "agent-profile-badge"
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 0
                    accessibleName: qsTr("Open agent passport")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Open agent passport")
                    hoverEnabled: true
                    onClicked: overlay.viewModel.openPassport()
                    contentItem: Text {
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 5
                        bottomPadding: 5
                        text: qsTr("Agent")
                        textFormat: Text.PlainText
                        font: Theme.font("label")
                        color: overlay.viewModel.badgeText
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: overlay.viewModel.badgeFill
                        border.width: badge.visualFocus ? 2 : 0
                        border.color: Theme.settingsAccent
                    }
                }
            }
            Item { width: 1; height: 10 }
            Text {
                objectName: "agent-profile-caption"
                width: content.width
                visible: text.length > 0
                text: overlay.viewModel.caption
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.roundedFont(15, "regular")
                color: Theme.secondaryText
            }
            Item { width: 1; height: 28 }
            PlainButton {
                id: passport

                objectName: "agent-profile-passport"
                width: content.width
                height: 48
                accessibleName: text
                text: qsTr("Agent passport")
                onClicked: overlay.viewModel.openPassport()
                contentItem: Text {
                    text: passport.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.roundedFont(15, "medium")
                    color: overlay.viewModel.passportButtonText
                }
                background: Rectangle {
                    radius: 24
                    color: overlay.viewModel.passportButtonFill
                    border.width: passport.visualFocus ? 2 : 0
                    border.color: Theme.settingsAccent
                }
            }
        }
    }
}
