import QtQuick
import Velnor
import "../design"

// One event as a chip of the month grid and the week: the tint's dot and title over its start
// time, on the tint's pale fill. The fill keeps its colour in both appearances, so the text takes
// the fixed dark ink of light cards. A chip has no action: a click is the cell's or column's.
// Its parts are placed by hand, not by positioners: a month draws up to 84 chips at once.
//
//   EventChip { width: 120; title: "Standup"; time: "9:00 AM"; fill: model.fill; dot: model.dot }
Rectangle {
    id: chip

    property string title
    property string time
    property color dot

    readonly property real linesHeight: titleText.implicitHeight + 3 + timeText.implicitHeight

    implicitHeight: linesHeight + 14
    radius: 10
    // The software renderer draws a rounded fill as corner pictures and strips, and in the
    // frame's scale their edges part into thin dark marks at the corners: under it the chip is
    // drawn whole (at twice its size, to stay sharp) and then placed as one picture. A hidden
    // chip (a day with fewer events) makes no picture.
    layer.enabled: visible && GraphicsInfo.api === GraphicsInfo.Software
    layer.textureSize: Qt.size(Math.ceil(width * 2), Math.ceil(height * 2))
    layer.smooth: true
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ", " + time

    // The middle of a height as vertical anchors place it: on a whole pixel when it is odd.
    function centre(h) { return Math.floor(h) % 2 ? (h + 1) / 2 : h / 2 }

    Rectangle {
        x: 9
        y: titleText.y + chip.centre(titleText.height) - chip.centre(height)
        width: 6
        height: 6
        radius: 3
        color: chip.dot
    }
    Text {
        id: titleText
        x: 20
        y: chip.centre(chip.height) - chip.centre(chip.linesHeight)
        width: chip.width - 29
        text: chip.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.roundedFont(11, "medium")
        color: Theme.lightCardInk
    }
    Text {
        id: timeText
        x: 20
        y: titleText.y + titleText.height + 3
        text: chip.time
        textFormat: Text.PlainText
        font: Theme.roundedFont(10.5, "regular")
        color: Theme.lightCardSecondaryInk
    }
}
