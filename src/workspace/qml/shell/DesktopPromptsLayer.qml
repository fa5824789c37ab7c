import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Velnor

// The desktop's questions for work running elsewhere, one at a time: the agent-tool approval as a
// modal dialog, and the attachment and folder pickers as the desktop's own file dialogs.
Item {
    id: layer

    required property DesktopPromptsViewModel prompts

    anchors.fill: parent

    Dialog {
        id: approval

        objectName: "tool-approval"
        anchors.centerIn: parent
        width: 420
        modal: true
        closePolicy: Popup.CloseOnEscape
        visible: layer.prompts.kind === DesktopPromptsViewModel.Approval
        title: layer.prompts.title

        Label {
            width: parent.width
            text: layer.prompts.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        footer: DialogButtonBox {
            Button {
                objectName: "tool-approval-cancel"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "tool-approval-approve"
                text: layer.prompts.acceptText
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        // Any ending other than Approve refuses.
        onAccepted: layer.prompts.approve()
        onRejected: layer.prompts.refuse()
    }

    FileDialog {
        id: attachments

        title: layer.prompts.title
        acceptLabel: layer.prompts.acceptText
        fileMode: layer.prompts.multipleSelection ? FileDialog.OpenFiles : FileDialog.OpenFile
        currentFolder: Pickers.startFolder
        onVisibleChanged: if (visible) Pickers.makeRowsReadable(this)
        onAccepted: layer.prompts.choose(selectedFiles)
        onRejected: layer.prompts.cancel()
    }

    FolderDialog {
        id: folder

        title: layer.prompts.title
        acceptLabel: layer.prompts.acceptText
        currentFolder: Pickers.startFolder
        onVisibleChanged: if (visible) Pickers.makeRowsReadable(this)
        onAccepted: layer.prompts.choose([selectedFolder])
        onRejected: layer.prompts.cancel()
    }

    Connections {
        target: layer.prompts
        function onCurrentChanged() {
            layer.openPicker()
        }
    }
    // A layer created for a prompt already waiting shows it at once.
    Component.onCompleted: openPicker()
    // A picker that cannot be made is never opened: its question is answered "no", as a cancel.
    function openPicker() {
        if (layer.prompts.kind === DesktopPromptsViewModel.Attachments && !attachments.visible)
            openIfMade(attachments, "FileDialog")
        else if (layer.prompts.kind === DesktopPromptsViewModel.Folder && !folder.visible)
            openIfMade(folder, "FolderDialog")
    }
    function openIfMade(dialog, type) {
        const problem = Pickers.problem(type)
        if (problem.length > 0)
            layer.prompts.pickerFailed(problem)
        else
            dialog.open()
    }
}
