// One figure of the usage pane: the number over its label.
//
//   UsageStat { value: vm.channelCount; label: "Channels" }
import QtQuick
import Velnor

Column {
    property string value
    property string label

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ", " + value
    Text {
        text: parent.value
        textFormat: Text.PlainText
        font: Theme.font("pageTitle")
        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    }
    Text {
        text: parent.label
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
    }
}
