// The Connectors section: the way to the Connectors page of the main window, and the Google
// Drive row.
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
            // 16 apart on each side of a spacer of at least 12.
            gap: 16 + 12 + 16
            title: qsTr("Browse connectors")
            caption: qsTr("Review workspace connector status in the Connectors subpage.")
            CapsuleButton {
                objectName: "settings-browse-connectors"
                text: "Browse Connectors"
                onClicked: pane.viewModel.openConnectorsPage()
            }
        }
    }
    SettingsCard {
        width: pane.width
        DriveConnectorRow { width: parent.width; viewModel: pane.viewModel }
    }
}
