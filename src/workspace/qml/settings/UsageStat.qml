// One figure of the usage pane: the number over its label. No element of its own: the number
// and the label are each heard as shown.
//
//   UsageStat { value: vm.channelCount; label: "Channels" }
import QtQuick
import Velnor

Column {
    property string value
    property string label

    spacing: 4
    Text {
        text: parent.value
        textFormat: Text.PlainText
        font: Theme.font("pageTitle")
        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        // Qt 6.4 exposes a Text only when given a role.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        text: parent.label
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
