// An agent asks to be authorized for a provider: the card names the message's own provider and
// agent, and claims nothing about the authorization's state. Its one button authorizes the drive
// (only a drive card offers it) or says why it cannot; "Disconnect" sits in its context menu
// while the drive is authorized.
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
    required property string authorizationAgent
    required property string authorizationStatus
    required property bool authorizationAuthorized
    required property bool authorizationIsDrive
    required property string authorizationFolderText
    required property bool authorizationActionAvailable
    required property string authorizationActionReason
    required property bool authorizationCanDisconnect

    bodyHeight: authorizationRow.height

    Row {
        id: authorizationRow
        x: 4
        spacing: 10
        Item { width: 30; height: 1 }
        Card {
            width: Math.min(525, row.columnWidth - 44)
            height: Math.max(authColumn.implicitHeight + 26, 80)
            Column {
                id: authColumn
                x: 16
                y: 13
                width: parent.width - 32
                spacing: 10
                Text {
                    width: parent.width
                    text: row.authorizationProvider.length > 0
                          ? qsTr("Authorize %1 for %2").arg(row.authorizationProvider)
                                                       .arg(row.authorizationAgent)
                          : qsTr("Authorize for %1").arg(row.authorizationAgent)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.roundedFont(15, "semibold")
                    color: Theme.primaryText
                }
                Text {
                    objectName: "message-body"
                    width: parent.width
                    text: row.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.roundedFont(14, "regular")
                    color: Theme.secondaryText
                }
                PillButton {
                    id: folderButton
                    objectName: "authorization-button"
                    width: Math.min(308, parent.width)
                    enabled: row.authorizationActionAvailable
                    symbol: row.authorizationIsDrive ? "externaldrive.fill" : "link"
                    trailingSymbol: "arrow.up.right"
                    text: row.authorizationFolderText
                    status: row.authorizationStatus
                    statusPositive: row.authorizationAuthorized
                    accessibleName: row.authorizationFolderText + ", " + row.authorizationStatus
                    unavailableReason: row.authorizationActionReason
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
                Text {
                    objectName: "authorization-reason"
                    visible: row.authorizationActionReason.length > 0
                    width: parent.width
                    text: row.authorizationActionReason
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.roundedFont(12, "medium")
                    color: Theme.secondaryText
                }
            }
        }
    }
}
