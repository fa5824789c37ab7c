import QtQuick
import QtQuick.Dialogs
import Velnor

// The new-message composer's file panel, in a file of its own so that the dialog module loads at
// the first pick. A cancelled panel changes nothing.
FileDialog {
    required property NewMessageCanvasViewModel viewModel

    objectName: "new-message-file-picker"
    title: qsTr("Add files")
    fileMode: FileDialog.OpenFiles
    onAccepted: {
        if (viewModel)
            viewModel.addFiles(selectedFiles)
    }
}
