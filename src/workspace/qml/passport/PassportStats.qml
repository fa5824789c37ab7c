// An agent's work figures on its passport: effort, tokens and sessions, each a value over its
// title, in three equal columns. A screen reader finds one group holding each cell's value and
// title as two texts of their own.
//
//   PassportStats { width: body.width; viewModel: page.viewModel; ink: page.ink; inkTertiary: page.inkTertiary }
import QtQuick
import Velnor

Row {
    id: stats

    required property AgentPassportViewModel viewModel
    required property color ink
    required property color inkTertiary

    objectName: "agent-passport-stats"
    Accessible.role: Accessible.Grouping

    Repeater {
        model: [
            { value: stats.viewModel.effortValue, title: qsTr("Efforts (hours)") },
            { value: stats.viewModel.tokensValue, title: stats.viewModel.tokensTitle },
            { value: stats.viewModel.sessionsValue, title: qsTr("Sessions") }
        ]
        delegate: Column {
            required property var modelData

            width: stats.width / 3
            spacing: 3

            Text {
                text: modelData.value
                textFormat: Text.PlainText
                font: Theme.roundedFont(24, "bold")
                color: stats.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                text: modelData.title
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "regular")
                color: stats.inkTertiary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
