import QtQuick
import Velnor

// The signed-in user belongs to no workspace yet: the invitation to create the first one.
EntrySurface {
    id: view

    required property WorkspaceEntryViewModel viewModel

    appearance: viewModel.appearance

    Column {
        objectName: "no-workspace"
        width: parent.width
        spacing: 22
        Accessible.role: Accessible.Grouping

        EntryLogoRow {
            width: parent.width
        }
        Text {
            objectName: "no-workspace-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.noWorkspaceTitle
            textFormat: Text.PlainText
            font.family: Theme.serifFamily
            font.pixelSize: 34
            color: view.appearance.primaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "no-workspace-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.noWorkspaceMessage
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: view.appearance.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        EntryPrimaryButton {
            id: createButton

            objectName: "no-workspace-create"
            anchors.horizontalCenter: parent.horizontalCenter
            appearance: view.appearance
            title: view.viewModel.noWorkspaceCreateTitle
            onClicked: view.viewModel.openCreate()
        }
        Text {
            objectName: "no-workspace-invitations"
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.invitationLine
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 13
            color: view.appearance.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
