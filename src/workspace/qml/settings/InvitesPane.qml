// The Invites section: the way to the invite window, and the addresses an earlier version queued
// on this computer and never sent (read from its outbox, which is never changed).
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel

    spacing: 0

    SettingsCard {
        width: pane.width
        CardHeadline {
            width: parent.width
            title: qsTr("Invite teammates")
            caption: qsTr("Velnor emails each invitation. Recipients sign in with the invited Google account to accept.")
            CapsuleButton {
                objectName: "settings-invite-people"
                text: "Invite people"
                onClicked: pane.viewModel.invitePeople()
            }
        }
    }
    SettingsCard {
        width: pane.width
        Text {
            objectName: "settings-no-leftover"
            visible: !pane.viewModel.hasLeftoverAddresses
            text: pane.viewModel.noLeftoverText
            textFormat: Text.PlainText
            font: Theme.font("body")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
        Text {
            visible: pane.viewModel.hasLeftoverAddresses
            bottomPadding: 8
            text: qsTr("Never sent \u2014 left over from an older version")
            textFormat: Text.PlainText
            font: Theme.font("cardTitle")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        // One line per leftover address, all of them on the card.
        SettingsList {
            objectName: "settings-leftover-addresses"
            width: parent.width
            visible: count > 0
            model: pane.viewModel.leftoverAddresses
            delegate: Text {
                required property string address
                topPadding: 4
                bottomPadding: 4
                text: address
                textFormat: Text.PlainText
                font: Theme.font("body")
                color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
            }
        }
    }
}
