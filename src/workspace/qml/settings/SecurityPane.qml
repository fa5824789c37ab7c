// The Security section: how people sign in and where this computer keeps the session (as the
// keychain answers, never assumed).
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel

    spacing: 0

    SettingsCard {
        width: pane.width
        Row {
            width: parent.width
            spacing: 12
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.shield"
                size: 18
                color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
            }
            Column {
                width: parent.width - 30
                spacing: 4
                Text {
                    text: qsTr("Google sign-in only")
                    textFormat: Text.PlainText
                    font: Theme.font("sectionTitle")
                    color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("This workspace authenticates exclusively with Google. Password, passkey, and recovery settings are managed in your Google account.")
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
                }
            }
        }
    }
    SettingsCard {
        width: pane.width
        LabeledRow {
            objectName: "settings-session-storage"
            width: parent.width
            title: "Session storage"
            value: pane.viewModel.sessionStorage.length > 0 ? pane.viewModel.sessionStorage
                                                            : "\u2026"
        }
        SettingsDivider { width: parent.width }
        LabeledRow { width: parent.width; title: "Sign-in redirect"; value: "velnor:// deep link" }
        SettingsDivider { width: parent.width }
        LabeledRow { width: parent.width; title: "Two-factor"; value: "Managed by Google" }
    }
}
