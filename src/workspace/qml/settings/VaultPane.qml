// The Vault section: the Google Drive row, the credential vault (or why it is closed) and the way
// to the Connectors section.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel
    readonly property bool vaultClosed: pane.viewModel.vaultNotice.title !== undefined

    spacing: 0

    SettingsCard {
        width: pane.width
        DriveConnectorRow { width: parent.width; viewModel: pane.viewModel }
    }
    SettingsCard {
        width: pane.width
        SettingsNotice {
            width: parent.width
            visible: pane.vaultClosed
            notice: pane.viewModel.vaultNotice
        }
        Text {
            width: parent.width
            visible: !pane.vaultClosed
            wrapMode: Text.Wrap
            text: qsTr("Credentials in the vault are scoped per agent and never leave this workspace. Agents request access in-channel; you approve each grant.")
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
    }
    SettingsCard {
        width: pane.width
        CardHeadline {
            width: parent.width
            // 16 apart on each side of a spacer of at least 12.
            gap: 16 + 12 + 16
            title: qsTr("Connectors")
            caption: qsTr("Browse every connector in the catalogue and see which ones this workspace can use.")
            CapsuleButton {
                objectName: "settings-vault-browse"
                text: "Browse"
                onClicked: pane.viewModel.browseConnectorsSection()
            }
        }
    }
}
