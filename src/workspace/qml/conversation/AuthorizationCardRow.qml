// An agent asks to be authorized for a provider: the card names the message's own provider and
// agent, and claims nothing about the authorization's state. Its one button authorizes the drive
// (only a drive card offers it) or, dimmed, says why it cannot in its tooltip and hint;
// "Disconnect" sits in its context menu while the drive is authorized.
//
//   DelegateChoice { roleValue: ConversationViewModel.Authorization; AuthorizationCardRow { ... } }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string text
    required property string authorizationProvider
    required property string authorizationProviderSymbol
    required property string authorizationAgent
    required property string authorizationStatus
    required property bool authorizationAuthorized
    required property bool authorizationIsDrive
    required property string authorizationFolderText
    required property bool authorizationActionAvailable
    required property string authorizationActionReason
    required property bool authorizationCanDisconnect
    required property var authorizationAgentAvatar

    bodyHeight: authorizationRow.height

    Row {
        id: authorizationRow
        x: 4
        spacing: 10
        Item { width: 30; height: 1 }
        // The card's glass: radius 21, fill 0.76, shadow 0.018.
        Card {
            objectName: "authorization-card"
            width: Math.min(525, row.columnWidth - 44)
            height: Math.max(authColumn.implicitHeight + 26, 133)
            Column {
                id: authColumn
                x: 16
                y: 13
                width: parent.width - 32
                spacing: 14
                // "Authorize", the provider's mark and name, "for", the agent's avatar and name,
                // on one line: a name too long for the card is cut at its end.
                Row {
                    id: header
                    objectName: "authorization-header"
                    width: parent.width
                    spacing: 8
                    Text {
                        height: 23
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("Authorize")
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(15, "semibold")
                        color: Theme.primaryText
                    }
                    Item {
                        width: 23
                        height: 23
                        GoogleDriveMark {
                            anchors.centerIn: parent
                            visible: row.authorizationIsDrive
                            size: 23
                        }
                        Icon {
                            objectName: "authorization-provider-mark"
                            anchors.centerIn: parent
                            visible: !row.authorizationIsDrive
                            name: row.authorizationProviderSymbol
                            size: 15
                            color: Theme.primaryText
                        }
                    }
                    Text {
                        objectName: "authorization-provider"
                        height: 23
                        // A provider's name too long for the line is cut, leaving "for" in view.
                        width: Math.max(0, Math.min(implicitWidth, header.width - x - forWord.width - 8))
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        text: row.authorizationProvider
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(15, "semibold")
                        color: Theme.primaryText
                    }
                    Text {
                        id: forWord
                        height: 23
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("for")
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(15, "regular")
                        color: Theme.primaryText
                    }
                    Item {
                        objectName: "authorization-agent-avatar"
                        visible: row.authorizationAgentAvatar.name !== undefined
                        width: 14
                        height: 23
                        MemberAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.authorizationAgentAvatar.name || ""
                            isAgent: row.authorizationAgentAvatar.isAgent === true
                            avatarStyle: row.authorizationAgentAvatar.avatarStyle || "neutral"
                            avatarURL: row.authorizationAgentAvatar.avatarURL || ""
                            size: 14
                        }
                    }
                    Text {
                        id: agentName
                        objectName: "authorization-agent"
                        height: 23
                        // What the line leaves once everything before the name has its room.
                        width: Math.max(0, Math.min(implicitWidth,
                                                    header.width - x))
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        text: row.authorizationAgent
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(15, "medium")
                        color: Theme.primaryText
                    }
                }
                // One line: it shrinks down to 13 of its 14 points (0.92, to whole pixels) to
                // fit, and only then is cut at its end.
                Text {
                    objectName: "message-body"
                    width: parent.width
                    text: row.text
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 13
                    elide: Text.ElideRight
                    font: Theme.roundedFont(14, "regular")
                    color: Theme.secondaryText
                }
                // Closed for want of the drive's feature (or for another provider): the button
                // is unavailable as every kit button is (dimmed, its reason as the hint, no
                // longer a button); the holder keeps the pointer for the tooltip, the reason
                // after the feature's name.
                CapabilityGated {
                    id: folderGate
                    objectName: "authorization-gate"
                    width: folderButton.width
                    height: folderButton.height
                    gate: row.authorizationActionAvailable
                          ? ({})
                          : ({enabled: false,
                              toolTip: qsTr("%1: %2").arg(row.authorizationFolderText)
                                                     .arg(row.authorizationActionReason)})
                    PillButton {
                        id: folderButton
                        objectName: "authorization-button"
                        width: Math.min(308, folderGate.parent.width)
                        driveMark: row.authorizationIsDrive
                        symbol: row.authorizationIsDrive ? "" : "link"
                        trailingSymbol: "arrow.up.right"
                        text: row.authorizationFolderText
                        status: row.authorizationStatus
                        statusPositive: row.authorizationAuthorized
                        // Heard as its label reads: the drive's mark, the folder, the status.
                        accessibleName: (row.authorizationIsDrive ? qsTr("Google Drive") + ", " : "")
                                        + row.authorizationFolderText + ", " + row.authorizationStatus
                        unavailableHint: row.authorizationActionReason
                        onClicked: row.conversation.authorizeFromCard(row.messageId)
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: if (row.authorizationCanDisconnect) folderMenu.popup()
                        }
                        PopupLoader {
                            id: folderMenu
                            Menu {
                                MenuItem {
                                    text: qsTr("Disconnect")
                                    onTriggered: row.conversation.disconnectDrive()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
