import QtQuick
import Velnor
import "../design"

// The month mode of the calendar tab: the weekday names over six weeks of day cells. A cell shows
// its number (today on a circle), its first two events and "+n more"; a click selects its day and
// a double click starts an event on it. The grid is one Tab stop (the selected day, else today,
// else the 1st); the arrow keys walk its cells by a day or a week, Return and Space select.
//
//   CalendarMonthGrid { width: 700; viewModel: tab.viewModel }
Column {
    id: grid

    required property CalendarTabViewModel viewModel
    readonly property real cellWidth: width / 7
    // What every cell draws alike, worked out once for the grid rather than once a cell.
    readonly property color lineColor: Theme.current.hairline(0.06)
    readonly property font numberFont: Theme.font("bodyMedium")
    readonly property font todayFont: Theme.roundedFont(13, "semibold")
    readonly property font overflowFont: Theme.roundedFont(10.5, "medium")

    objectName: "calendar-month-grid"

    // The cell the arrow keys moved the keyboard to; -1: the view model's.
    property int arrowCell: -1
    readonly property int tabCell: arrowCell >= 0 ? arrowCell : viewModel.keyboardCell
    Connections {
        target: grid.viewModel
        function onHeaderChanged() { grid.arrowCell = -1 }
    }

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
        // A week's shorter cells stand at the middle of its tallest one.
        verticalItemAlignment: Grid.AlignVCenter

        Repeater {
            id: cells
            model: grid.viewModel.monthCells

            RowButton {
                id: cell

                required property int index
                required property string dayNumber
                required property bool inMonth
                required property bool isToday
                required property bool isSelected
                required property string accessibleLabel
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
                // The spacer closing the stack adds one more spacing below the content.
                height: Math.max(112, stack.implicitHeight + stack.spacing)
                selected: isSelected
                selectedFill: Theme.current.wash(0.055)
                highlightedFill: Theme.current.blackInk(0.035)  // the same black in both appearances
                pressHighlights: false
                selectedStroke: Theme.current.withOpacity(Theme.primaryText, 0.22)
                selectedStrokeWidth: 1.5
                inset: 3
                fadeMs: 120
                showsFocusRing: true
                focusPolicy: index === grid.tabCell ? Qt.StrongFocus : Qt.ClickFocus
                Keys.onPressed: (event) => {
                    const dx = event.key === Qt.Key_Left ? -1 : event.key === Qt.Key_Right ? 1 : 0
                    const dy = event.key === Qt.Key_Up ? -1 : event.key === Qt.Key_Down ? 1 : 0
                    if (dx === 0 && dy === 0)
                        return
                    event.accepted = true
                    const next = grid.viewModel.placeAfterArrow(index, dx, dy, false)
                    if (next === index)
                        return
                    // Focus first: the cell that has it may not leave the Tab order.
                    cells.itemAt(next).forceActiveFocus(Qt.TabFocusReason)
                    grid.arrowCell = next
                }
                accessibleName: accessibleLabel
                accessibleDescription: accessibleValue
                onClicked: grid.viewModel.selectCell(index)
                onDoubleClicked: grid.viewModel.createOnCell(index)

                // The height of the cell's week: that of its tallest cell.
                readonly property real weekHeight: {
                    const first = index - index % 7
                    let tallest = height
                    for (let k = first; k < first + 7 && k < cells.count; ++k) {
                        const other = cells.itemAt(k)
                        if (other)
                            tallest = Math.max(tallest, other.height)
                    }
                    return tallest
                }

                // Grid lines inside the grid only: over each week's top after the first and each
                // cell's leading edge after the first.
                Rectangle {
                    objectName: "calendar-week-line"
                    visible: cell.index >= 7
                    y: (cell.height - cell.weekHeight) / 2
                    width: cell.width
                    height: 1
                    color: grid.lineColor
                }
                Rectangle {
                    visible: cell.index % 7 !== 0
                    width: 1
                    height: cell.height
                    color: grid.lineColor
                }

                contentItem: Column {
                    id: stack
                    spacing: 8
                    topPadding: 10

                    // The number, on the filled circle when the cell is today.
                    Rectangle {
                        x: 10
                        width: cell.isToday ? 26 : number.implicitWidth
                        height: 26
                        radius: cell.isToday ? 13 : 0
                        color: cell.isToday ? Theme.todayMarkFill : "transparent"
                        Text {
                            id: number
                            anchors.centerIn: parent
                            text: cell.dayNumber
                            textFormat: Text.PlainText
                            font: cell.isToday ? grid.todayFont : grid.numberFont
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
                        fill: cell.chip1Fill
                        dot: cell.chip1Dot
                    }
                    EventChip {
                        x: 7
                        width: cell.width - 14
                        visible: cell.chipCount > 1
                        title: cell.chip2Title
                        time: cell.chip2Time
                        fill: cell.chip2Fill
                        dot: cell.chip2Dot
                    }
                    Text {
                        visible: cell.overflowText.length > 0
                        leftPadding: 12
                        text: cell.overflowText
                        textFormat: Text.PlainText
                        font: grid.overflowFont
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }
}
