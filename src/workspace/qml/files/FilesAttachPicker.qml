import QtQuick
import QtQuick.Dialogs
import Velnor

// The files tab's picker, in a file of its own so the dialog module loads at the first Attach.
// The answer reaches the tab only while its view model still lives; a cancelled pick adds nothing.
FileDialog {
    required property FilesTabViewModel viewModel

    objectName: "files-attach-picker"
    title: qsTr("Attach files")
    fileMode: FileDialog.OpenFiles
    currentFolder: Pickers.startFolder
    onVisibleChanged: if (visible) Pickers.makeRowsReadable(this)
    onAccepted: {
        if (viewModel)
            viewModel.attach(selectedFiles)
    }
}
