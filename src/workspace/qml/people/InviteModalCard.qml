// The invite window's card, 430 points wide: the close button and title, the address box with
// its chips, the batch-limit line, the role menu and its explanation, the error, the receipts,
// the permission notice, the send button (behind the admin confirmation when the batch is
// invited as admins) and the closing note. No key closes it: Return acts in the address input.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: card

    property InviteWindowViewModel viewModel

    function focusInput() {
        if (chipField.item)
            chipField.item.focusInput()
    }

    objectName: "invite-composer"
    width: 430
    height: content.implicitHeight + 52
    // A dialog named by its title; its title and controls are read one by one inside it.
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Invite people")

    // Clicks on the card never reach the dimming layer under it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
    SoftShadow {
        anchors.fill: parent
        radius: 24
        blur: 40
        offsetY: 18
        color: Theme.current.shadowInk(0.16)
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: Theme.detailPanelFill
    }

    Column {
        id: content

        x: 30
        y: 18
        width: parent.width - 60

        Item {
            width: parent.width
            height: 26

            PlainButton {
                objectName: "invite-composer-close"
                anchors.right: parent.right
                width: 26
                height: 26
                symbol: "xmark"
                symbolSize: 12
                accessibleName: qsTr("Close invite people")
                onClicked: card.viewModel.close()
            }
        }
        Item { width: 1; height: 2 }
        Text {
            width: parent.width
            text: qsTr("Invite people")
            textFormat: Text.PlainText
            font: Theme.roundedFont(20, "bold")
            color: Theme.primaryText
            // Plain text, as the texts under it.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 7 }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Invite teammates to collaborate in this workspace")
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.secondaryText
        }

        Item { width: 1; height: 24; visible: !card.viewModel.ready }
        Spinner {
            visible: !card.viewModel.ready
            running: visible
            size: 14
        }

        Item { width: 1; height: 24; visible: card.viewModel.ready }
        Text {
            visible: card.viewModel.ready
            text: qsTr("Email addresses")
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "semibold")
            color: Theme.primaryText
        }
        Item { width: 1; height: 10; visible: card.viewModel.ready }
        Loader {
            id: chipField

            active: card.viewModel.ready
            visible: active
            width: parent.width
            sourceComponent: EmailChipField { viewModel: card.viewModel }
        }
        Item { width: 1; height: 8; visible: limitLine.visible }
        Text {
            id: limitLine

            objectName: "invite-composer-limit"
            visible: card.viewModel.batchLimitLine.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: card.viewModel.batchLimitLine
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: Theme.tertiaryText
        }

        Item { width: 1; height: 22; visible: card.viewModel.ready }
        Text {
            visible: card.viewModel.ready
            text: qsTr("Assign role")
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "semibold")
            color: Theme.primaryText
        }
        Item { width: 1; height: 10; visible: card.viewModel.ready }
        ButtonBase {
            id: roleButton

            objectName: "invite-composer-role"
            visible: card.viewModel.ready
            width: parent.width
            height: 44
            padding: 0
            cornerRadius: 14
            accessibleName: card.viewModel.roleAccessibleName
            Accessible.role: Accessible.ButtonMenu
            background: Rectangle {
                radius: 14
                color: Theme.detailPanelFill
                border.width: 1
                border.color: Theme.current.hairline(0.09)
            }
            contentItem: Item {
                Icon {
                    id: roleIcon

                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.viewModel.roleSymbol
                    size: 12
                    color: Theme.primaryText
                }
                Text {
                    anchors.left: roleIcon.right
                    anchors.leftMargin: 9
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.viewModel.roleTitle
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(13, "medium")
                    color: Theme.primaryText
                }
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: 10
                    color: Theme.secondaryText
                }
            }
            onClicked: roleMenu.open()

            PopupLoader {
                id: roleMenu

                MenuCard {
                    y: roleButton.height + 6
                    implicitWidth: roleButton.width
                    // Named as the control that opens it.
                    accessibleName: card.viewModel.roleAccessibleName

                    Repeater {
                        model: card.viewModel.roleChoices

                        MenuRow {
                            required property string modelData
                            required property int index

                            objectName: "invite-composer-role-choice"
                            // A plain entry: no help text under the pointer.
                            toolTipText: ""
                            width: roleButton.width - 12
                            text: modelData
                            symbol: index === card.viewModel.checkedRole ? "checkmark" : ""
                            onClicked: {
                                card.viewModel.chooseRole(index)
                                roleMenu.close()
                                roleButton.forceActiveFocus(Qt.OtherFocusReason)
                            }
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 10; visible: card.viewModel.ready }
        Text {
            visible: card.viewModel.ready
            width: parent.width
            wrapMode: Text.Wrap
            text: card.viewModel.roleExplanation
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: Theme.tertiaryText
        }

        Item { width: 1; height: 12; visible: errorLine.visible }
        Text {
            id: errorLine

            objectName: "invite-composer-error"
            visible: card.viewModel.errorText.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: card.viewModel.errorText
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: Theme.failureTint
        }

        Item { width: 1; height: 12; visible: receipts.visible }
        Column {
            id: receipts

            objectName: "invite-composer-receipts"
            visible: card.viewModel.showsReceipts
            width: parent.width
            spacing: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: [card.viewModel.queuedLine].concat(card.viewModel.failedLines)
                             .filter(line => line.length > 0).join(". ")

            Row {
                visible: card.viewModel.queuedLine.length > 0
                spacing: 6

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle"
                    size: 12
                    color: Theme.authorizedGreen
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.viewModel.queuedLine
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(12, "medium")
                    color: Theme.authorizedGreen
                }
            }
            Repeater {
                model: card.viewModel.failedLines

                Text {
                    required property string modelData

                    width: receipts.width
                    wrapMode: Text.Wrap
                    text: modelData
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(11.5, "regular")
                    color: Theme.failureTint
                }
            }
        }

        Item { width: 1; height: 12; visible: forbiddenLine.visible }
        Text {
            id: forbiddenLine

            objectName: "invite-composer-forbidden"
            visible: card.viewModel.forbidden
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("You don't have permission to invite people to this workspace.")
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: Theme.secondaryText
        }

        Item { width: 1; height: 28; visible: card.viewModel.ready }
        ButtonBase {
            id: sendButton

            objectName: "invite-composer-send"
            visible: card.viewModel.ready
            width: parent.width
            height: 44
            padding: 0
            text: card.viewModel.sendTitle
            enabled: card.viewModel.canSend
            // The same near-black capsule and white ink in both appearances.
            fillColor: Qt.rgba(0.19, 0.18, 0.19, 1)
            contentColor: "white"
            background: Rectangle {
                radius: Theme.capsuleRadius(height)
                color: sendButton.fillColor
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8

                    Spinner {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.viewModel.sending
                        running: visible
                        size: 13
                        color: sendButton.contentColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: sendButton.text
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13.5, "semibold")
                        color: sendButton.contentColor
                    }
                }
            }
            onClicked: card.viewModel.send()
        }
        Item { width: 1; height: 14; visible: card.viewModel.ready }
        Text {
            visible: card.viewModel.ready
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Invitations are emailed by Velnor. Each link works only for the address you enter.")
            textFormat: Text.PlainText
            font: Theme.roundedFont(11.5, "regular")
            color: Theme.tertiaryText
        }
    }

    Loader {
        active: card.viewModel.confirmingAdmin
        sourceComponent: ConfirmationDialog {
            identifier: "invite-composer-admin-confirmation"
            shown: card.viewModel.confirmingAdmin
            title: card.viewModel.adminConfirmationTitle
            message: qsTr("Admins can invite people and manage workspace members.")
            actionTitle: qsTr("Invite as admin")
            onConfirmed: card.viewModel.confirmAdmin()
            onCancelled: card.viewModel.cancelAdmin()
        }
    }
}
