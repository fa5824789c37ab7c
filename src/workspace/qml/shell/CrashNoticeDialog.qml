import QtQuick
import QtQuick.Controls
import Velnor

// Says at the start of a session that the last one crashed, and where its report was kept.
// Shown until dismissed; the answer goes back to the shell.
Dialog {
    id: dialog

    required property ShellViewModel shell

    objectName: "crash-notice"
    anchors.centerIn: parent
    width: 480
    modal: true
    closePolicy: Popup.CloseOnEscape
    visible: shell.crashNoticeShown
    title: shell.crashNoticeTitle

    Label {
        objectName: "crash-notice-text"
        width: parent.width
        text: dialog.shell.crashNoticeText
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        Accessible.name: text
    }

    footer: DialogButtonBox {
        Button {
            id: okButton
            objectName: "crash-notice-ok"
            text: qsTr("OK")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onOpened: okButton.forceActiveFocus(Qt.OtherFocusReason)
    onClosed: shell.dismissCrashNotice()
}
