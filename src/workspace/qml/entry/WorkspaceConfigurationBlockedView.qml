import QtQuick
import Velnor
import "../design"

// The session's own configuration-blocked state: the support code, "Retry" (the session tries
// again) and "Check for Updates".
EntrySurface {
    id: view

    required property WorkspaceEntryViewModel viewModel

    appearance: viewModel.appearance
    Component.onCompleted: retryButton.forceActiveFocus(Qt.OtherFocusReason)

    Column {
        objectName: "configuration-blocked"
        width: parent.width
        spacing: 22
        Accessible.role: Accessible.Grouping
        Accessible.name: view.viewModel.blockedTitle

        EntryLogoRow {
            width: parent.width
            appearance: view.appearance
        }
        Text {
            objectName: "configuration-blocked-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.blockedTitle
            textFormat: Text.PlainText
            font.family: Theme.serifFamily
            font.pixelSize: 34
            color: view.appearance.primaryText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.blockedMessage
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: view.appearance.secondaryText
        }
        Text {
            objectName: "configuration-blocked-support-code"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            text: view.viewModel.blockedSupportCodeLine
            textFormat: Text.PlainText
            font.family: "monospace"
            font.pixelSize: 13
            color: view.appearance.secondaryText
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            EntryPrimaryButton {
                id: retryButton

                objectName: "configuration-blocked-retry"
                appearance: view.appearance
                sidePadding: 22
                title: view.viewModel.retryTitle
                onClicked: view.viewModel.retry()
            }
            EntryPrimaryButton {
                objectName: "configuration-blocked-check-updates"
                appearance: view.appearance
                sidePadding: 22
                title: qsTr("Check for Updates")
                onClicked: view.viewModel.checkForUpdates()
            }
        }
    }
}
