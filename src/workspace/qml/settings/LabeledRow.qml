// A fact of a settings card: its title at the leading edge, its value at the trailing edge.
//
//   LabeledRow { width: parent.width; title: "Time zone"; value: page.viewModel.timeZone }
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    property string title
    property string value

    implicitHeight: Math.max(titleText.implicitHeight, valueText.implicitHeight) + 16
    implicitWidth: titleText.implicitWidth + valueText.implicitWidth + 16
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ", " + value

    Text {
        id: titleText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        font: Theme.font("body")
        color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
    }
    Text {
        id: valueText
        objectName: "labeled-row-value"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        // A value too long for the row wraps onto more lines (the row grows) rather than
        // losing any of itself.
        width: Math.min(implicitWidth, row.width - titleText.implicitWidth - 16)
        wrapMode: Text.Wrap
        text: row.value
        textFormat: Text.PlainText
        font: Theme.font("bodyMedium")
        color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    }
}
