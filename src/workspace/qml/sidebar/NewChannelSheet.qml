import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The small modal window in which the user names a new top-level channel. "Create" needs a name
// with something besides white space; Return creates, Escape cancels.
Popup {
    id: sheet

    required property ShellViewModel shell

    objectName: "new-channel-sheet"
    modal: true
    focus: true
    width: 420
    padding: 26
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    visible: shell.newChannelPresented
    onOpened: {
        nameField.text = ""
        nameField.forceActiveFocus()
    }
    onClosed: shell.newChannelPresented = false

    function create() {
        if (shell.createChannel(nameField.text))
            close()
    }

    background: SoftGlassCard {
        radius: 16
        fillOpacity: 0.98
        shadowOpacity: 0.14
    }

    contentItem: Column {
        spacing: 20

        Column {
            spacing: 6
            Text {
                text: qsTr("Create a channel")
                textFormat: Text.PlainText
                font: Theme.roundedFont(22, "semibold")
                color: Theme.primaryText
            }
            Text {
                text: qsTr("Give your team a focused place to coordinate work.")
                textFormat: Text.PlainText
                font: Theme.roundedFont(14, "regular")
                color: Theme.secondaryText
            }
        }
        TextField {
            id: nameField

            objectName: "channel-name"
            width: parent.width
            placeholderText: qsTr("Channel name")
            font: Theme.roundedFont(15, "regular")
            onAccepted: sheet.create()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Button {
                objectName: "cancel"
                text: qsTr("Cancel")
                onClicked: sheet.close()
            }
            Button {
                objectName: "create"
                text: qsTr("Create")
                highlighted: true
                enabled: sheet.shell.canCreateChannel(nameField.text)
                onClicked: sheet.create()
            }
        }
    }
}
