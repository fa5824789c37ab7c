// The Account section: the username and the display name, checked as they are typed, and Save.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel

    spacing: 0

    AccountTextField {
        objectName: "settings-account-username-block"
        fieldName: "settings.account.username"
        width: pane.width
        title: qsTr("Username")
        caption: pane.viewModel.usernameCaption
        isError: pane.viewModel.usernameIsError
        text: pane.viewModel.accountUsername
        onEdited: (text) => pane.viewModel.accountUsername = text
    }
    Item { width: 1; height: 26 }
    AccountTextField {
        objectName: "settings-account-display-name-block"
        fieldName: "settings.account.displayName"
        width: pane.width
        title: qsTr("Display name")
        caption: pane.viewModel.displayNameCaption
        isError: pane.viewModel.displayNameIsError
        text: pane.viewModel.accountDisplayName
        onEdited: (text) => pane.viewModel.accountDisplayName = text
    }
    Item {
        width: pane.width
        height: 50
        PlainButton {
            objectName: "settings.account.save"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            enabled: pane.viewModel.accountCanSave
            pressFeedback: false
            // Text only: the title ends at the fields' trailing edge.
            padding: 0
            accessibleName: qsTr("Save")
            onClicked: pane.viewModel.saveAccount()
            contentItem: Text {
                text: qsTr("Save")
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: pane.viewModel.accountCanSave ? Theme.primaryText : Theme.tertiaryText
            }
        }
    }
}
