// A name over its detail, as device and connector rows show them.
//
//   TwoLineLabel { title: "Google Drive"; detail: vm.driveDetail }
import QtQuick
import Velnor
import "../design"

Column {
    property string title
    property string detail

    spacing: 2
    Text {
        text: parent.title
        textFormat: Text.PlainText
        font: Theme.font("bodyMedium")
        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    }
    Text {
        objectName: "two-line-detail"
        text: parent.detail
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
    }
}
