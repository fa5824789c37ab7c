// The Memory tab of the passport: what the agent remembers, a line each, or the notice that says
// why nothing is listed.
//
//   PassportMemoryList { viewModel: page.viewModel; ink: page.ink; inkSecondary: page.inkSecondary; inkTertiary: page.inkTertiary }
import QtQuick
import Velnor
import "../design"
import "../conversation"

Column {
    id: memory

    required property AgentPassportViewModel viewModel
    required property color ink
    required property color inkSecondary
    required property color inkTertiary

    objectName: "agent-passport-memory"
    spacing: 10
    topPadding: 2

    Repeater {
        model: memory.viewModel.memoryLines
        delegate: Row {
            required property string modelData
            width: parent ? parent.width : 0
            spacing: 10

            Icon { id: bullet; name: "circle.fill"; size: 5; color: memory.inkTertiary; y: 6 }
            Text {
                width: parent.width - bullet.width - 10
                wrapMode: Text.Wrap
                text: modelData
                textFormat: Text.PlainText
                font: Theme.roundedFont(14, "regular")
                color: memory.ink
            }
        }
    }
    // Nothing remembered here: the notice says why.
    Loader {
        objectName: "agent-passport-memory-notice"
        active: memory.viewModel.memoryNoticeTitle.length > 0
        visible: active
        width: parent.width
        sourceComponent: TruthStateNotice {
            width: parent ? parent.width : 0
            notice: memory.viewModel.memoryNotice
            titleInk: memory.ink
            messageInk: memory.inkSecondary
            referenceInk: memory.inkTertiary
        }
    }
}
