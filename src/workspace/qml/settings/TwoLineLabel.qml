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

    spacing: 2
    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: parent.title
        textFormat: Text.PlainText
        font: Theme.font("bodyMedium")
        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    }
    Text {
        objectName: "two-line-detail"
        width: parent.width
        wrapMode: Text.Wrap
        text: parent.detail
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
    }
}
