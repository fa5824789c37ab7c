// The Channels section, read-only: every active channel with its stored member count. Direct
// conversations and archived channels are not listed; with none the card stays empty.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsChannelsViewModel viewModel

    spacing: 0

    SettingsCard {
        width: pane.width
        SettingsList {
            objectName: "settings-channels"
            width: parent.width
            model: pane.viewModel.channels
            delegate: Column {
                id: channel
                required property int index
                required property string name
                required property string members
                width: parent ? parent.width : 0

                SettingsDivider { width: parent.width; visible: channel.index > 0 }
                Item {
                    width: parent.width
                    height: nameText.implicitHeight + 12
                    // No element of its own: the name and the count are each heard as shown.
                    Icon {
                        id: symbol
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        name: "number"
                        size: 12
                        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
                    }
                    // A name too long for the row wraps, and keeps the row's spacing (12) on
                    // each side of a spacer of the default 8 before the count.
                    Text {
                        id: nameText
                        objectName: "settings-channel-name"
                        anchors.left: symbol.right
                        anchors.leftMargin: 12
                        anchors.right: members.left
                        anchors.rightMargin: 32
                        anchors.verticalCenter: parent.verticalCenter
                        wrapMode: Text.Wrap
                        text: channel.name
                        textFormat: Text.PlainText
                        font: Theme.font("bodyMedium")
                        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                        // Qt 6.4 exposes a Text only when given a role.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        id: members
                        objectName: "settings-channel-members"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: channel.members
                        textFormat: Text.PlainText
                        font: Theme.font("label")
                        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
