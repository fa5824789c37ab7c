// A name over its detail, as device and connector rows show them. Given a width, a line too long
// for it wraps (the label grows) rather than running past it.
//
//   TwoLineLabel { width: 240; title: "Google Drive"; detail: vm.driveDetail }
import QtQuick
import Velnor
import "../design"

Column {
    property string title
    property string detail
    // Each line heard as the text it is (Qt 6.4 exposes a Text only when given a role); off where
    // the row speaks for both lines at once.
    property bool linesHeard: false

    spacing: 2
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: parent.title
        textFormat: Text.PlainText
        font: Theme.font("bodyMedium")
        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !parent.linesHeard
    }
    Text {
        objectName: "two-line-detail"
        width: parent.width
        wrapMode: Text.Wrap
        text: parent.detail
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !parent.linesHeard
    }
}
