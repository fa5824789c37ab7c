// A fact of a settings card: its title at the leading edge, its value at the trailing edge. No
// element of its own: the title and the value are each heard as shown.
//
//   LabeledRow { width: parent.width; title: "Time zone"; value: page.viewModel.timeZone }
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    property string title
    property string value
    // The least room between title and value: the platform's spacing (8) on each side of a
    // spacer of the default 8.
    readonly property real gap: 24

    implicitHeight: Math.max(titleText.implicitHeight, valueText.implicitHeight) + 16
    implicitWidth: titleText.implicitWidth + valueText.implicitWidth + gap

    Text {
        id: titleText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        font: Theme.font("body")
        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        // Qt 6.4 exposes a Text only when given a role.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: valueText
        objectName: "labeled-row-value"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        // A value too long for the row wraps onto more lines (the row grows) rather than
        // losing any of itself.
        width: Math.min(implicitWidth, row.width - titleText.implicitWidth - row.gap)
        wrapMode: Text.Wrap
        text: row.value
        textFormat: Text.PlainText
        font: Theme.font("bodyMedium")
        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
