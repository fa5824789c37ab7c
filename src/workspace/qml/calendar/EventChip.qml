import QtQuick
import Velnor
import "../design"

// One event as a chip of the month grid and the week: the tint's dot and title over its start
// time, on the tint's pale fill. The fill keeps its colour in both appearances, so the text takes
// the fixed dark ink of light cards. A chip has no action: a click is the cell's or column's.
//
//   EventChip { width: 120; title: "Standup"; time: "9:00 AM"; fill: model.fill; dot: model.dot }
Rectangle {
    id: chip

    property string title
    property string time
    property color dot

    implicitHeight: lines.implicitHeight + 14
    radius: 10
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ", " + time

    Column {
        id: lines
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 9
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Row {
            width: parent.width
            spacing: 5
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: chip.dot
            }
            Text {
                width: parent.width - 11
                text: chip.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.roundedFont(11, "medium")
                color: Theme.lightCardInk
            }
        }
        Text {
            leftPadding: 11
            text: chip.time
            textFormat: Text.PlainText
            font: Theme.roundedFont(10.5, "regular")
            color: Theme.lightCardSecondaryInk
        }
    }
}
