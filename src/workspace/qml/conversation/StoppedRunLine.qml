// The line under the last message that says the agent run was stopped, in the message column.
//
//   StoppedRunLine { visible: conversation.showsStoppedLine; width: parent.width
//                    columnWidth: 878; columnShift: -46 }
import QtQuick
import Velnor
import "../design"

Item {
    id: line

    required property real columnWidth
    required property real columnShift

    objectName: "stopped-run-line"
    height: visible ? 32 : 0
    Row {
        x: (parent.width - line.columnWidth) / 2 + line.columnShift + 44
        y: 12
        spacing: 7
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "stop.circle"
            size: 11
            color: Theme.tertiaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Stopped.")
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "regular")
            color: Theme.tertiaryText
            // Heard through the line's own name.
            Accessible.ignored: true
        }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("The agent run was stopped")
}
