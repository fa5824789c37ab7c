// A small table inside a message bubble: the heading, then a bordered grid whose first row is the
// header (semibold, tinted). Columns keep their widths (120 for the first cell, 330 for the
// others) whatever the space; a short row simply ends earlier.
//
//   TableBlockView { heading: row.tableHeading; rows: row.tableRows }
import QtQuick
import Velnor
import "../design"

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
        // The grid is clipped to its rounded box. Of all it holds only the hairline and the
        // header's tint reach into the rounded corners, and each is cut to them below.
        clip: true

        // Behind the grid, its hairline: 1 wide and centred on the grid's edge, then clipped with
        // the grid, so that only the half inside the edge shows. The header's tint and the
        // dividers lie over it.
        Item {
            anchors.fill: parent
            // With shaders the whole line is drawn into a layer of the box, which leaves its
            // outer half off, and the layer's corners are rounded off as the grid's are.
            layer.enabled: Theme.drawsShaders
            layer.textureSize: layer.enabled ? ScreenPixels.textureSize : Qt.size(0, 0)
            layer.smooth: true
            layer.effect: ShaderEffect {
                readonly property size itemSize: Qt.size(width, height)
                readonly property rect clipRect: Qt.rect(0, 0, width, height)
                readonly property real radius: 10
                fragmentShader: "qrc:/shaders/rounded_clip.frag.qsb"
            }
            RoundedBox {
                anchors.fill: parent
                // The software renderer has no shaders to clip with: there the kit box strokes
                // just the half that stays, half a point wide inside the edge.
                anchors.margins: Theme.drawsShaders ? -0.5 : 0
                radius: Theme.drawsShaders ? 10.5 : 10
                borderWidth: Theme.drawsShaders ? 1 : 0.5
                borderColor: Theme.current.hairline(0.07)
            }
        }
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
    }
}
