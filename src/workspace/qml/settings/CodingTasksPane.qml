// The Coding tasks section: the tasks as their events last reported them, in the order given,
// with Cancel and Stop on every task that has not finished. No progress or time is made up.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Column {
    id: pane

    required property LocalCodingActivityViewModel viewModel

    spacing: 12

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: pane.viewModel.notice
        textFormat: Text.PlainText
        font: Theme.font("body")
        color: Theme.secondaryText
    }
    Text {
        objectName: "coding-tasks-empty"
        visible: pane.viewModel.empty
        text: qsTr("No coding tasks.")
        textFormat: Text.PlainText
        font: Theme.font("body")
        color: Theme.tertiaryText
    }
    // The rows are children of the pane itself, 12 apart as the notice and the empty line.
    Repeater {
        objectName: "coding-tasks"
        model: pane.viewModel.tasks
        delegate: Column {
            id: task
            objectName: "coding-task-row:" + taskID
            required property string taskID
            required property string taskState
            required property string detail
            required property bool needsInput
            required property bool isTerminal
            required property string accessibleName
            width: parent ? parent.width : 0
            spacing: 6
            topPadding: 8
            bottomPadding: 8
            Text {
                text: task.taskState
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: Theme.primaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: task.accessibleName
            }
            Text {
                objectName: "coding-task-detail"
                width: parent.width
                wrapMode: Text.Wrap
                text: task.detail
                textFormat: Text.PlainText
                font: Theme.font("body")
                color: Theme.secondaryText
            }
            Text {
                visible: task.needsInput
                text: qsTr("Needs input")
                textFormat: Text.PlainText
                font: Theme.font("body")
                color: Theme.primaryText
            }
            Row {
                visible: !task.isTerminal
                spacing: 8
                // The toolkit's own push buttons, not the settings capsule.
                Button {
                    objectName: "coding-task-cancel"
                    text: qsTr("Cancel")
                    onClicked: pane.viewModel.cancel(task.taskID)
                }
                Button {
                    objectName: "coding-task-stop"
                    text: qsTr("Stop")
                    onClicked: pane.viewModel.stop(task.taskID)
                }
            }
        }
    }
}
