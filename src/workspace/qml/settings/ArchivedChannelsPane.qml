// The Archived Channels section: "Nothing archived", or every archived channel and conversation
// with "Restore" (back to the sidebar with its history) and a note that nothing here is deleted.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsChannelsViewModel viewModel

    spacing: 0

    SettingsCard {
        objectName: "settings-nothing-archived"
        width: pane.width
        visible: !pane.viewModel.hasArchived
        spacing: 8
        Text {
            text: qsTr("Nothing archived")
            textFormat: Text.PlainText
            font: Theme.font("sectionTitle")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Archive a channel from its \u00B7\u00B7\u00B7 menu to tuck it away here without losing its history.")
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
    }
    SettingsCard {
        width: pane.width
        visible: pane.viewModel.hasArchived
        SettingsList {
            objectName: "settings-archived-channels"
            width: parent.width
            model: pane.viewModel.archived
            delegate: Column {
                id: channel
                required property int index
                required property string channelID
                required property string name
                required property string members
                required property string symbol
                width: parent ? parent.width : 0

                SettingsDivider { width: parent.width; visible: channel.index > 0 }
                Item {
                    width: parent.width
                    height: Math.max(texts.implicitHeight, restore.implicitHeight) + 8
                    Item {
                        id: symbol
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 12
                        Icon {
                            anchors.centerIn: parent
                            name: channel.symbol
                            size: 12
                            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
                        }
                    }
                    // Texts too long for the row wrap, and keep the row's spacing (12) on each
                    // side of a spacer of the default 8 before "Restore".
                    Column {
                        id: texts
                        objectName: "settings-archived-texts"
                        anchors.left: symbol.right
                        anchors.leftMargin: 12
                        anchors.right: restore.left
                        anchors.rightMargin: 32
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: channel.name
                            textFormat: Text.PlainText
                            font: Theme.font("bodyMedium")
                            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: channel.members
                            textFormat: Text.PlainText
                            font: Theme.font("label")
                            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
                        }
                    }
                    CapsuleButton {
                        id: restore
                        objectName: "settings-restore-" + channel.name
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Restore"
                        onClicked: pane.viewModel.restore(channel.channelID)
                    }
                }
            }
        }
    }
    SettingsCard {
        width: pane.width
        visible: pane.viewModel.hasArchived
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Restoring a channel returns it to the sidebar with all of its history intact. Nothing here is ever deleted.")
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
    }
}
