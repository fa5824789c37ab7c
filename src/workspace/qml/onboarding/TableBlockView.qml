// A small table inside a message bubble: the heading, then a bordered grid whose first row is the
// header (semibold, tinted). Columns keep their widths (120 for the first cell, 330 for the
// others) whatever the space; a short row simply ends earlier.
//
//   TableBlockView { heading: row.tableHeading; rows: row.tableRows }
import QtQuick
import Velnor

Column {
    id: table

    required property string heading
    required property var rows
    // The width the bubble offers; the grid is at least that wide.
    property real availableWidth: 0
    readonly property real widestRow: {
        let widest = 0
        for (let i = 0; i < rows.length; ++i)
            widest = Math.max(widest, cellsWidth(rows[i].length))
        return widest
    }

    function cellsWidth(count) {
        return count === 0 ? 0 : (120 + 24) + (count - 1) * (330 + 24)
    }

    // The header tint and the dividers have their own light and dark pairs, fainter in the dark
    // than a hairline of the same light strength.
    readonly property color headerTint: Theme.dark ? Qt.rgba(1, 1, 1, 0.048) : Qt.rgba(0, 0, 0, 0.03)
    readonly property color dividerColor: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)

    spacing: 10

    // The heading wraps within the width offered; only the grid may reach past it.
    Text {
        objectName: "table-heading"
        width: table.availableWidth > 0 ? Math.min(implicitWidth, table.availableWidth) : implicitWidth
        text: table.heading
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.roundedFont(15, "semibold")
        color: Theme.primaryText
    }
    Item {
        visible: table.rows.length > 0
        width: Math.max(table.availableWidth, table.widestRow)
        height: grid.height

        Column {
            id: grid
            width: parent.width
            Repeater {
                model: table.rows
                Column {
                    id: tableRow
                    required property int index
                    required property var modelData
                    width: grid.width
                    Item {
                        width: grid.width
                        height: cells.height
                        // The header's tint follows the grid's rounded top corners: a rectangle
                        // rounded all round, its lower corners cut off below the row.
                        Item {
                            visible: tableRow.index === 0
                            anchors.fill: parent
                            clip: true
                            Rectangle {
                                objectName: "table-header"
                                width: parent.width
                                height: parent.height + radius
                                radius: 10
                                color: table.headerTint
                            }
                        }
                        Row {
                            id: cells
                            Repeater {
                                model: tableRow.modelData
                                Text {
                                    required property int index
                                    required property string modelData
                                    objectName: "table-cell"
                                    // A shorter cell sits in the middle of its row's height.
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: (index === 0 ? 120 : 330) + 24
                                    leftPadding: 12
                                    rightPadding: 12
                                    topPadding: 8
                                    bottomPadding: 8
                                    text: modelData
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: Theme.roundedFont(12.5, tableRow.index === 0 ? "semibold"
                                                                                       : "regular")
                                    color: Theme.primaryText
                                    opacity: tableRow.index === 0 ? 0.9 : 0.85
                                }
                            }
                        }
                    }
                    Rectangle {
                        visible: tableRow.index < table.rows.length - 1
                        width: grid.width
                        height: 1
                        objectName: "table-divider"
                        color: table.dividerColor
                    }
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: Theme.current.hairline(0.07)
        }
    }
}
