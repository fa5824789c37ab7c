import QtQuick
import QtQuick.Dialogs
import Velnor

// The composer's file picker, in a file of its own so that the dialog module loads at the first
// pick instead of with every window. The files picked go with the next message.
FileDialog {
    required property ComposerViewModel composer

    objectName: "composer-file-picker"
    title: qsTr("Attach files")
    fileMode: FileDialog.OpenFiles
    currentFolder: Pickers.startFolder
    onVisibleChanged: if (visible) Pickers.makeRowsReadable(this)
    onAccepted: composer.addAttachmentFiles(selectedFiles)
}
