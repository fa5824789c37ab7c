// A titled account field: the title, a caption that turns red while the field is in error, and
// the one-line field. Editing it is what clears the page's last save error (its view model does
// that on every change of the draft).
//
//   AccountTextField { width: parent.width; title: qsTr("Username"); caption: vm.usernameCaption
//                      isError: vm.usernameIsError; text: vm.accountUsername
//                      onEdited: (text) => vm.accountUsername = text }
import QtQuick
import Velnor
import "../design"

Column {
    id: block

    property string title
    property string caption
    property bool isError: false
    property string text
    property alias input: field
    // The field's identifier, carried by the text input itself.
    property alias fieldName: field.editorName
    signal edited(string text)

    spacing: 0

    Text {
        bottomPadding: 4
        text: block.title
        textFormat: Text.PlainText
        font: Theme.font("sectionTitle")
        color: Theme.primaryText
    }
    Text {
        objectName: "account-field-caption"
        width: block.width
        bottomPadding: 10
        wrapMode: Text.Wrap
        text: block.caption
        textFormat: Text.PlainText
        font: Theme.font("caption")
        // The system red at 78 %, lighter in the dark appearance as the system's own is.
        color: block.isError ? (Theme.dark ? Qt.rgba(1.0, 0.271, 0.227, 0.78)
                                           : Qt.rgba(1.0, 0.231, 0.188, 0.78))
                             : Theme.secondaryText
    }
    SettingsTextField {
        id: field
        width: block.width
        text: block.text
        placeholder: block.title
        shadowed: true
        focusRing: false
        accessibleName: block.title
        onEdited: (text) => block.edited(text)
    }
}
