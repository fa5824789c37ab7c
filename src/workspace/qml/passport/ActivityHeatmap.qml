// The agent's daily activity on its passport: one square a day, shaded in the agent's tint by
// how much it worked that day against its busiest day.
//
//   ActivityHeatmap { viewModel: page.viewModel }
import QtQuick
import Velnor

Grid {
    id: heatmap

    required property AgentPassportViewModel viewModel
    readonly property real cellSize: 312 / 17

    objectName: "agent-passport-heatmap"
    columns: heatmap.viewModel.gridColumns
    spacing: 3
    Accessible.role: Accessible.Grouping
    Accessible.name: heatmap.viewModel.heatmapLabel

    Repeater {
        model: heatmap.viewModel.gridRows * heatmap.viewModel.gridColumns
        delegate: Rectangle {
            required property int index

            width: heatmap.cellSize
            height: heatmap.cellSize
            radius: 2.5
            color: heatmap.viewModel.cellEmpty(index)
                   ? Theme.current.blackInk(0.035)
                   : Theme.current.withOpacity(heatmap.viewModel.tint,
                                               heatmap.viewModel.cellOpacity(index))
            Accessible.role: Accessible.StaticText
            Accessible.name: heatmap.viewModel.cellLabel(index)
        }
    }
}
