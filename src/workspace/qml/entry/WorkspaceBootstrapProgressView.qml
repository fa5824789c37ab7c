import QtQuick
import Velnor
import "../design"

// While workspaces are looked up, opened or signed out of, or while this version is checked: the
// logo, a spinner and the label. The workspace flow gives its view model; the launch gate gives
// the label and the appearance alone.
EntrySurface {
    id: view

    property WorkspaceEntryViewModel viewModel: null
    property string label: viewModel ? viewModel.progressLabel : ""

    appearance: viewModel ? viewModel.appearance : null

    Column {
        objectName: "workspace-bootstrap-progress"
        width: parent.width
        spacing: 22
        Accessible.role: Accessible.Grouping

        EntryLogoRow {
            width: parent.width
        }
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            // The large control size.
            size: 32
            running: true
            // The platform's indeterminate indicator: it turns whatever the desktop asks.
            followsReducedMotion: false
            color: view.appearance.secondaryText
        }
        Text {
            objectName: "workspace-bootstrap-label"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.label
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: view.appearance.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
