import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The small modal window in which the user names a new top-level channel. "Create" needs a name
// with something besides white space; Return creates, Escape cancels.
Popup {
    id: sheet

    required property ShellViewModel shell
    // The settings page replaces the workspace: the sheet closes under it.
    property bool covered: false

    objectName: "new-channel-sheet"
    modal: true
    focus: true
    width: 420
    padding: 26
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    visible: shell.newChannelPresented && !covered
    // The name as typed.
    property string name
    onOpened: {
        name = ""
        nameField.focusField()
    }
    onClosed: shell.newChannelPresented = false
    // Heard as a dialog named by its heading; the item that carries it is the popup's own.
    Component.onCompleted: {
        contentItem.parent.Accessible.role = Accessible.Dialog
        contentItem.parent.Accessible.name = qsTr("Create a channel")
    }

    function create() {
        if (shell.createChannel(name))
            close()
    }
    // Return is the sheet's default action wherever focus stands, on Cancel too: it creates
    // (nothing happens while the name is blank). Space still presses the focused button.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened
        onActivated: sheet.create()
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
        InputField {
            id: nameField

            objectName: "channel-name"
            width: parent.width
            text: sheet.name
            prompt: qsTr("Channel name")
            textFont: Theme.roundedFont(15, "regular")
            onEdited: (text) => sheet.name = text
            onAccepted: sheet.create()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            SecondaryButton {
                objectName: "cancel"
                text: qsTr("Cancel")
                onClicked: sheet.close()
            }
            PrimaryButton {
                objectName: "create"
                text: qsTr("Create")
                enabled: sheet.shell.canCreateChannel(sheet.name)
                onClicked: sheet.create()
            }
        }
    }
}
