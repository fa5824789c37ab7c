import QtQuick
import Velnor
import "../design"

// The workspace cannot be opened for this account: one fixed text whatever the cause, "Try
// again", and "Sign out" when the shell offers it.
EntrySurface {
    id: view

    required property WorkspaceEntryViewModel viewModel

    appearance: viewModel.appearance

    Column {
        objectName: "access-unavailable"
        width: parent.width
        spacing: 16
        Accessible.role: Accessible.Grouping

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "lock.slash"
            size: 34
            color: view.appearance.secondaryText
        }
        Text {
            objectName: "access-unavailable-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.accessTitle
            textFormat: Text.PlainText
            font.family: Theme.serifFamily
            font.pixelSize: 34
            color: view.appearance.primaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "access-unavailable-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.accessMessage
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: view.appearance.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            EntryPrimaryButton {
                id: retryButton

                objectName: "access-unavailable-retry"
                anchors.verticalCenter: parent.verticalCenter
                appearance: view.appearance
                title: view.viewModel.tryAgainTitle
                onClicked: view.viewModel.retry()
            }
            EntrySecondaryButton {
                objectName: "access-unavailable-sign-out"
                anchors.verticalCenter: parent.verticalCenter
                visible: view.viewModel.signOutAvailable
                appearance: view.appearance
                title: view.viewModel.signOutTitle
                onClicked: view.viewModel.signOut()
            }
        }
    }
}
