// One pending invitation on the section's card: the recipient, the summary (role, inviter,
// delivery and expiry), the cooldown line while a resend must wait, the delivery badge, and
// Resend and Revoke, shown muted and inert whenever the store does not allow them. A divider
// follows every row but the last.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: row

    required property PeopleAccessViewModel viewModel
    required property string rowKey
    required property string recipient
    required property string summary
    required property string cooldown
    required property string badgeLabel
    required property string badgeSymbol
    required property int badgeTone
    required property string badgeAccessibleName
    required property bool canResend
    required property bool canRevoke
    required property string resendAccessibleName
    required property string revokeAccessibleName
    required property bool invitationLast

    objectName: "people-invitation-row"
    // 15 above and below the tallest of the texts, the badge and the buttons, then the divider.
    readonly property real rowHeight: Math.max(texts.implicitHeight, badge.height, actions.height) + 30
    implicitHeight: rowHeight + (invitationLast ? 0 : 1)
    // A container of the recipient, the summary, the badge and the buttons, each read on its own.
    Accessible.role: Accessible.Row

    Rectangle {
        objectName: "people-invitation-divider"
        visible: !row.invitationLast
        x: 20
        y: row.rowHeight
        width: parent.width - 40
        height: 1
        color: Theme.current.wash(0.05)
    }

    Column {
        id: texts

        x: 20
        y: 15
        width: parent.width - 40 - badge.width - actions.width - 32
        spacing: 4

        Text {
            width: parent.width
            elide: Text.ElideRight
            text: row.recipient
            textFormat: Text.PlainText
            font: Theme.roundedFont(13.5, "semibold")
            color: Theme.primaryText
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: row.summary
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: Theme.secondaryText
        }
        Text {
            objectName: "people-invitation-cooldown"
            width: parent.width
            visible: row.cooldown.length > 0
            wrapMode: Text.Wrap
            text: row.cooldown
            textFormat: Text.PlainText
            font: Theme.roundedFont(11.5, "regular")
            color: Theme.tertiaryText
        }
    }
    DeliveryStatusBadge {
        id: badge

        anchors.right: actions.left
        anchors.rightMargin: 16
        y: 15
        label: row.badgeLabel
        symbol: row.badgeSymbol
        tone: row.badgeTone
        Accessible.role: Accessible.StaticText
        Accessible.name: row.badgeAccessibleName
    }
    Row {
        id: actions

        anchors.right: parent.right
        anchors.rightMargin: 20
        y: 15
        spacing: 8

        InvitationActionButton {
            objectName: "invitation-resend"
            text: qsTr("Resend")
            accessibleName: row.resendAccessibleName
            enabled: row.canResend
            onClicked: row.viewModel.askResend(row.rowKey)
        }
        InvitationActionButton {
            objectName: "invitation-revoke"
            text: qsTr("Revoke")
            accessibleName: row.revokeAccessibleName
            enabled: row.canRevoke
            onClicked: row.viewModel.askRevoke(row.rowKey)
        }
    }
}
