// A titled field inside a settings card: the title and caption in the card's dark inks, then the
// field, one line or growing with its text.
//
//   FieldBlock { width: parent.width; title: qsTr("Nickname"); caption: qsTr("...")
//                placeholder: qsTr("..."); text: vm.nickname; onEdited: (t) => vm.nickname = t }
import QtQuick
import Velnor
import "../design"

Column {
    id: block

    property string title
    property string caption
    property string placeholder
    property string text
    property real minimumHeight: 44
    property alias input: field
    signal edited(string text)

    spacing: 0

    Text {
        bottomPadding: 4
        text: block.title
        textFormat: Text.PlainText
        font: Theme.font("sectionTitle")
        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    }
    Text {
        width: block.width
        bottomPadding: 10
        wrapMode: Text.Wrap
        text: block.caption
        textFormat: Text.PlainText
        font: Theme.font("caption")
        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
    }
    SettingsTextField {
        id: field
        width: block.width
        text: block.text
        placeholder: block.placeholder
        accessibleName: block.title
        multiline: block.minimumHeight > 60
        outlineOpacity: 0.07
        // A plain field: its outline stays as it is while it has the keyboard.
        focusRing: false
        minimumHeight: block.minimumHeight
        onEdited: (text) => block.edited(text)
    }
}
