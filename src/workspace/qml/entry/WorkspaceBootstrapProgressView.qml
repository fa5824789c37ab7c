import QtQuick
import Velnor
import "../design"

// While workspaces are looked up, opened or signed out of: the logo, a spinner and the label.
EntrySurface {
    id: view

    required property WorkspaceEntryViewModel viewModel

    appearance: viewModel.appearance

    Column {
        objectName: "workspace-bootstrap-progress"
        width: parent.width
        spacing: 22
        Accessible.role: Accessible.Grouping
        Accessible.name: view.viewModel.progressLabel

        EntryLogoRow {
            width: parent.width
            appearance: view.appearance
        }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 28
            running: true
            color: view.appearance.secondaryText
        }
        Text {
            objectName: "workspace-bootstrap-label"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.progressLabel
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: view.appearance.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
