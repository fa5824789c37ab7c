// The invite window's address box: the chips entered so far, laid left to right and wrapped
// onto further lines, and under them the one-line input. Text holding a comma, a semicolon, a
// space or a line break becomes chips at once (typed or pasted); Return hands over the rest.
// A click anywhere in the box puts the caret in the input.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Rectangle {
    id: box

    required property InviteWindowViewModel viewModel

    function focusInput() { input.forceActiveFocus(Qt.OtherFocusReason) }

    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: Theme.detailPanelFill
    border.width: 1
    border.color: Theme.current.hairline(0.09)

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onClicked: box.focusInput()
    }

    Column {
        id: column

        x: 12
        y: 12
        width: parent.width - 24
        spacing: 12

        Flow {
            id: chips

            objectName: "invite-composer-chips"
            visible: repeater.count > 0
            width: parent.width
            spacing: 9

            Repeater {
                id: repeater

                model: box.viewModel.chips

                EmailChip {
                    onRemoveRequested: {
                        // Removing the chip destroys this delegate and its context with it:
                        // hold the box before that, so the input can still take the focus back.
                        const field = box
                        field.viewModel.removeChip(chipID)
                        field.focusInput()
                    }
                }
            }
        }
        TextField {
            id: input

            objectName: "invite-composer-input"
            width: parent.width
            leftPadding: 4
            rightPadding: 0
            topPadding: 2
            bottomPadding: 2
            background: null
            text: box.viewModel.draft
            placeholderText: qsTr("name@company.com")
            placeholderTextColor: Theme.tertiaryText
            color: Theme.primaryText
            selectionColor: Theme.settingsAccent
            selectedTextColor: Theme.accentForeground
            font: Theme.font("caption")
            Accessible.name: qsTr("Email addresses to invite")
            Accessible.description: qsTr("Type an address and press Return, or paste several at once")
            onTextEdited: box.viewModel.setDraft(text)
            onAccepted: box.viewModel.commitDraft()
        }
    }
}
