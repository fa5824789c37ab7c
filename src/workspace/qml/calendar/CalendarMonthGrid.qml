import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The month mode of the calendar tab: the weekday names over six weeks of day cells. A cell shows
// its number (today on a circle), its first two events and "+n more"; a click selects its day and
// a double click starts an event on it. Tab reaches every cell; Return and Space select.
//
//   CalendarMonthGrid { width: 700; viewModel: tab.viewModel }
Column {
    id: grid

    required property CalendarTabViewModel viewModel
    readonly property real cellWidth: width / 7

    objectName: "calendar-month-grid"

    Row {
        bottomPadding: 10
        Repeater {
            model: grid.viewModel.weekdaySymbols
            Text {
                required property string modelData
                width: grid.cellWidth
                leftPadding: 14
                text: modelData
                textFormat: Text.PlainText
                font: Theme.font("label")
                color: Theme.secondaryText
            }
        }
    }

    Grid {
        columns: 7

        Repeater {
            model: grid.viewModel.monthCells

            AbstractButton {
                id: cell

                required property int index
                required property string dayNumber
                required property bool inMonth
                required property bool isToday
                required property bool isSelected
                required property string accessibleValue
                required property int chipCount
                required property string chip1Title
                required property string chip1Time
                required property color chip1Fill
                required property color chip1Dot
                required property string chip2Title
                required property string chip2Time
                required property color chip2Fill
                required property color chip2Dot
                required property string overflowText

                objectName: "calendar-cell:" + index
                width: grid.cellWidth
                height: Math.max(112, stack.implicitHeight + 10)
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: dayNumber
                Accessible.description: accessibleValue
                Accessible.selected: isSelected
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: grid.viewModel.selectCell(index)
                onDoubleClicked: grid.viewModel.createOnCell(index)

                background: Item {
                    // Grid lines inside the grid only: over each row's top after the first and
                    // each cell's leading edge after the first.
                    Rectangle {
                        visible: cell.index >= 7
                        width: parent.width
                        height: 1
                        color: Theme.current.hairline(0.06)
                    }
                    Rectangle {
                        visible: cell.index % 7 !== 0
                        width: 1
                        height: parent.height
                        color: Theme.current.hairline(0.06)
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 3
                        radius: 10
                        color: cell.isSelected ? Theme.current.wash(0.055)
                                               : cell.hovered ? Theme.current.wash(0.035) : "transparent"
                        border.width: cell.isSelected ? 1.5 : 0
                        border.color: Theme.current.withOpacity(Theme.primaryText, 0.22)
                        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
                    }
                    FocusRing {
                        anchors.margins: 1
                        shown: cell.visualFocus
                        radius: 11
                    }
                }

                contentItem: Column {
                    id: stack
                    spacing: 8
                    topPadding: 10

                    Item {
                        x: 10
                        width: cell.isToday ? 26 : number.implicitWidth
                        height: 26
                        Rectangle {
                            anchors.fill: parent
                            visible: cell.isToday
                            radius: 13
                            color: Theme.todayMarkFill
                        }
                        Text {
                            id: number
                            anchors.centerIn: parent
                            text: cell.dayNumber
                            textFormat: Text.PlainText
                            font: cell.isToday ? Theme.roundedFont(13, "semibold") : Theme.font("bodyMedium")
                            color: cell.isToday ? Theme.todayMarkInk
                                                : cell.inMonth ? Theme.primaryText : Theme.tertiaryText
                        }
                    }
                    EventChip {
                        x: 7
                        width: cell.width - 14
                        visible: cell.chipCount > 0
                        title: cell.chip1Title
                        time: cell.chip1Time
                        color: cell.chip1Fill
                        dot: cell.chip1Dot
                    }
                    EventChip {
                        x: 7
                        width: cell.width - 14
                        visible: cell.chipCount > 1
                        title: cell.chip2Title
                        time: cell.chip2Time
                        color: cell.chip2Fill
                        dot: cell.chip2Dot
                    }
                    Text {
                        visible: cell.overflowText.length > 0
                        leftPadding: 12
                        text: cell.overflowText
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(10.5, "medium")
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }
}
