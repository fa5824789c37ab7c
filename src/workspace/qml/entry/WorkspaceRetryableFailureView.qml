import QtQuick
import Velnor
import "../design"

// The session could not reach or open the workspaces: the session's message as it is, and
// "Try again". No title line.
EntrySurface {
    id: view

    required property WorkspaceEntryViewModel viewModel

    appearance: viewModel.appearance

    Column {
        objectName: "retryable-failure"
        width: parent.width
        spacing: 16
        Accessible.role: Accessible.Grouping

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "wifi.exclamationmark"
            size: 30
            color: view.appearance.secondaryText
        }
        Text {
            objectName: "retryable-failure-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.failureMessage
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: view.appearance.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        EntryPrimaryButton {
            id: retryButton

            objectName: "retryable-failure-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            appearance: view.appearance
            title: view.viewModel.tryAgainTitle
            onClicked: view.viewModel.retry()
        }
    }
}
