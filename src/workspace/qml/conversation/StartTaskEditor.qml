// The inline editor of a board task, opened by the empty channel's "Create Task" card: the title
// with its counter, the outcome of the last submission, Cancel, "Try again" and the primary
// button. While the keyboard is in the editor, Escape cancels and Return presses the primary
// button, from the field or from any of the buttons.
//
//   StartTaskEditor { editor: conversation.taskEditor; width: 600 }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

SoftGlassCard {
    id: root

    required property StartTaskEditorViewModel editor

    radius: 16
    fillOpacity: 0.94
    shadowOpacity: 0.03
    implicitWidth: 600
    height: column.implicitHeight + 32
    Accessible.role: Accessible.Grouping
    Accessible.name: root.editor.heading

    Connections {
        target: root.editor
        function onTitleFocusRequested() { Qt.callLater(field.focusField) }
    }

    // The keys are the editor's while the keyboard is in it; elsewhere in the window (the
    // composer, a list) Escape and Return stay theirs.
    readonly property bool holdsKeyboard: {
        for (let item = Window.activeFocusItem; item; item = item.parent)
            if (item === root)
                return true;
        return false;
    }
    Shortcut {
        sequence: "Esc"
        enabled: root.holdsKeyboard && !root.editor.pending
        onActivated: root.editor.cancel()
    }
    // Return on Cancel or "Try again" is the primary button's, as in the field.
    Item {
        id: defaultAction
        Keys.onReturnPressed: root.editor.submit()
        Keys.onEnterPressed: root.editor.submit()
    }

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: headingText.implicitHeight
            // At least 12 between the heading and the counter: a heading too long for the
            // line is cut at its end.
            Text {
                id: headingText
                objectName: "task-heading"
                width: Math.min(implicitWidth, parent.width - counter.width - 12)
                elide: Text.ElideRight
                text: root.editor.heading
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: Theme.primaryText
            }
            Text {
                id: counter
                objectName: "task-counter"
                anchors.right: parent.right
                anchors.baseline: headingText.baseline
                text: root.editor.counterText
                textFormat: Text.PlainText
                font: Theme.font("label")
                color: Theme.tertiaryText
                Accessible.name: root.editor.counterAccessibleText
            }
        }

        InputField {
            id: field
            objectName: "task-title"
            width: parent.width
            text: root.editor.title
            prompt: root.editor.placeholder
            // The field takes all that is pasted; the editor keeps the title's first 100000
            // characters.
            maximumLength: root.editor.titleFieldLimit
            enabled: !root.editor.pending
            accessibleDescription: root.editor.fieldHint
            onEdited: (text) => {
                root.editor.title = text
                if (root.editor.title !== text)
                    field.showText()
            }
            onAccepted: root.editor.submit()
        }

        Row {
            visible: root.editor.showsOutcome
            width: parent.width
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: root.editor.outcomeText
            Icon {
                name: root.editor.outcomeSymbol
                visible: name.length > 0
                size: 13
                color: Theme.secondaryText
            }
            Text {
                objectName: "task-outcome"
                // Heard once, as the notice itself.
                Accessible.ignored: true
                width: parent.width - 19
                text: root.editor.outcomeText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font("caption")
                color: Theme.secondaryText
            }
        }

        Item {
            width: parent.width
            height: 30
            SecondaryButton {
                objectName: "task-cancel"
                anchors.left: parent.left
                text: qsTr("Cancel")
                enabled: !root.editor.pending
                Keys.forwardTo: [defaultAction]
                onClicked: root.editor.cancel()
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    objectName: "task-retry"
                    visible: root.editor.showsRetry
                    text: qsTr("Try again")
                    enabled: !root.editor.pending
                    Keys.forwardTo: [defaultAction]
                    onClicked: root.editor.submit()
                }
                PrimaryButton {
                    objectName: "task-add"
                    text: root.editor.primaryLabel
                    busy: root.editor.pending
                    // "Adding…" says it; the spinner is only drawn.
                    announcesSpinner: false
                    labelSpacing: 8
                    enabled: root.editor.canSubmit
                    Accessible.description: root.editor.pending ? qsTr("Pending") : ""
                    onClicked: root.editor.submit()
                }
            }
        }
    }
}
