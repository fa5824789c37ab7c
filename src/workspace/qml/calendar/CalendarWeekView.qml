import QtQuick
import Velnor
import "../design"

// The week mode of the calendar tab: seven day columns, Sunday first, each with its weekday and
// number and every event of the day as a chip. A click selects the day; a mostly vertical drag of
// at least 10 points picks a half-hour range between 8:00 and 20:00, shown as a band while it
// lasts, and on release starts an event for it. The week is one Tab stop (the selected day, else
// today); Left and Right walk its columns, Return selects.
//
//   CalendarWeekView { width: 700; viewModel: tab.viewModel }
Row {
    id: week

    required property CalendarTabViewModel viewModel
    readonly property real columnWidth: width / 7

    objectName: "calendar-week"

    // The column the arrow keys moved the keyboard to; -1: the view model's.
    property int arrowColumn: -1
    readonly property int tabColumn: arrowColumn >= 0 ? arrowColumn : viewModel.keyboardColumn
    Connections {
        target: week.viewModel
        function onHeaderChanged() { week.arrowColumn = -1 }
    }

    Repeater {
        id: columns
        model: week.viewModel.weekColumns

        RowButton {
            id: column

            required property int index
            required property string weekday
            required property string dayNumber
            required property bool isToday
            required property bool isSelected
            required property string accessibleLabel
            required property string accessibleValue
            required property bool bandVisible
            required property real bandTop
            required property real bandHeight
            required property string bandText

            objectName: "calendar-column:" + index
            width: week.columnWidth
            // The spacer closing the stack adds one more spacing below the chips.
            height: Math.max(460, stack.implicitHeight + stack.spacing)
            selected: isSelected
            selectedFill: Theme.current.wash(0.05)
            highlightedFill: Theme.current.blackInk(0.03)  // the same black in both appearances
            pressHighlights: false
            radius: 12
            inset: 3
            fadeMs: 120
            showsFocusRing: true
            focusPolicy: index === week.tabColumn ? Qt.StrongFocus : Qt.ClickFocus
            Keys.onPressed: (event) => {
                const dx = event.key === Qt.Key_Left ? -1 : event.key === Qt.Key_Right ? 1 : 0
                if (dx === 0)
                    return
                event.accepted = true
                const next = week.viewModel.placeAfterArrow(index, dx, 0, true)
                if (next === index)
                    return
                // Focus first: the cell that has it may not leave the Tab order.
                columns.itemAt(next).forceActiveFocus(Qt.TabFocusReason)
                week.arrowColumn = next
            }
            accessibleName: accessibleLabel
            accessibleDescription: accessibleValue
            // The pointer's clicks and drags are the area's below; this is the keyboard's press.
            onClicked: week.viewModel.selectColumn(index)

            Rectangle {
                visible: column.index > 0
                width: 1
                height: column.height
                color: Theme.current.hairline(0.06)
            }

            contentItem: Column {
                id: stack
                spacing: 10
                topPadding: 12

                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: column.weekday
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(10, "semibold")
                        color: Theme.secondaryText
                    }
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 28
                        height: 28
                        Rectangle {
                            anchors.fill: parent
                            visible: column.isToday
                            radius: 14
                            color: Theme.todayMarkFill
                        }
                        Text {
                            anchors.centerIn: parent
                            text: column.dayNumber
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(14, column.isToday ? "semibold" : "medium")
                            color: column.isToday ? Theme.todayMarkInk : Theme.primaryText
                        }
                    }
                }
                Column {
                    x: 7
                    width: column.width - 14
                    spacing: 6
                    Repeater {
                        model: week.viewModel.weekChips(column.index)
                        EventChip {
                            required title
                            required time
                            required dot
                            required fill
                            width: parent.width
                        }
                    }
                }
            }

            // Clicks select; a drag of 10 points or more picks a range instead.
            MouseArea {
                id: dragArea

                property real startX: 0
                property real startY: 0
                property bool dragging: false

                anchors.fill: parent
                // A drag picks a range: the scrolling tab around it must not take it over.
                preventStealing: true
                onPressed: (mouse) => {
                    startX = mouse.x
                    startY = mouse.y
                    dragging = false
                }
                onPositionChanged: (mouse) => {
                    const dx = mouse.x - startX
                    const dy = mouse.y - startY
                    if (!dragging && Math.sqrt(dx * dx + dy * dy) < 10)
                        return
                    dragging = true
                    week.viewModel.dragColumn(column.index, startY, mouse.y, dx, dy, column.height)
                }
                onReleased: (mouse) => {
                    if (dragging) {
                        // The release point ends the range, whether or not a move reported it.
                        week.viewModel.dragColumn(column.index, startY, mouse.y, mouse.x - startX,
                                                  mouse.y - startY, column.height)
                        week.viewModel.endDrag(column.index)
                    } else {
                        week.viewModel.selectColumn(column.index)
                    }
                    dragging = false
                }
                onCanceled: {
                    if (dragging)
                        week.viewModel.endDrag(-1)
                    dragging = false
                }
            }

            Rectangle {
                objectName: "calendar-drag-band"
                visible: column.bandVisible
                x: 6
                y: column.bandTop
                width: column.width - 12
                height: column.bandHeight
                radius: 8
                // The drag accent is one blue in both appearances.
                readonly property color accent: Qt.rgba(0.24, 0.44, 0.90, 1)
                color: Theme.current.withOpacity(accent, 0.16)
                border.width: 1
                border.color: Theme.current.withOpacity(accent, 0.7)
                Text {
                    x: 8
                    y: 5
                    text: column.bandText
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(11, "semibold")
                    color: parent.accent
                }
            }
        }
    }
}
