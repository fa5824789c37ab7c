// The agent's daily activity on its passport: one square a day, shaded in the agent's tint by
// how much it worked that day against its busiest day. It draws the grid it is given, whatever
// its number of rows and of days in a row.
//
//   ActivityHeatmap {
//       grid: page.viewModel.heatmapGrid
//       tint: page.viewModel.tint
//       label: page.viewModel.heatmapLabel
//       dayLabel: index => page.viewModel.cellLabel(index)
//   }
import QtQuick
import Velnor

Column {
    id: heatmap

    // Rows of day values in [0, 1], oldest first.
    property var grid: []
    property color tint
    property string label
    // What the day at an index, counted row by row, says.
    property var dayLabel: index => qsTr("Day figure not available")
    // A day's index is its row times the first row's length, plus its column.
    readonly property int firstRowLength: grid.length > 0 ? grid[0].length : 0
    readonly property real cellSize: 312 / 17

    objectName: "agent-passport-heatmap"
    spacing: 3
    Accessible.role: Accessible.Grouping
    Accessible.name: heatmap.label

    Repeater {
        model: heatmap.grid

        delegate: Row {
            id: week

            required property var modelData
            required property int index

            objectName: "agent-passport-heatmap-row"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 3

            Repeater {
                model: week.modelData

                delegate: Rectangle {
                    required property var modelData
                    required property int index

                    objectName: "agent-passport-heatmap-cell"
                    width: heatmap.cellSize
                    height: heatmap.cellSize
                    radius: 2.5
                    color: modelData <= 0
                           ? Theme.current.blackInk(0.035)
                           : Theme.current.withOpacity(heatmap.tint, 0.26 + 0.64 * modelData)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: heatmap.dayLabel(week.index * heatmap.firstRowLength + index)
                }
            }
        }
    }
}
