import QtQuick
import QtQuick.Controls
import Velnor

// Asks before an outside link switches away from the mounted workspace. Shown while the shell
// has such a link pending; the answer goes back to the shell.
Dialog {
    id: dialog

    required property ShellViewModel shell

    objectName: "outside-link"
    anchors.centerIn: parent
    width: 440
    modal: true
    closePolicy: Popup.CloseOnEscape
    visible: shell.outsideLinkPending
    title: qsTr("Switch workspace?")

    Label {
        width: parent.width
        text: dialog.shell.outsideLinkText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        Button {
            text: qsTr("Stay here")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            text: qsTr("Switch")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: shell.answerOutsideLink(true)
    onRejected: shell.answerOutsideLink(false)
}
