// The message box under a conversation: the draft editor above a toolbar with the send button,
// which becomes a stop button while an agent answers. Every decision is the view model's.
//
//   ComposerView { composer: conversation.composer; width: 700 }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: root

    required property ComposerViewModel composer

    implicitWidth: 600
    implicitHeight: card.height

    Connections {
        target: root.composer
        function onFocusRequested() { editor.forceActiveFocus() }
        // The editor owns its text and caret while the user types; the view model's own changes
        // (a sent draft, a committed mention) are applied here, and only when they differ, so a
        // keystroke is never answered by a stale caret.
        function onDraftChanged() {
            if (editor.text !== root.composer.draft)
                editor.text = root.composer.draft
        }
        function onCaretMoveRequested() {
            if (editor.cursorPosition !== root.composer.caretPosition)
                editor.cursorPosition = root.composer.caretPosition
        }
    }

    // Members offered for the "@" at the caret, above the card.
    Rectangle {
        id: popover
        objectName: "composer-suggestions"
        visible: root.composer.showsSuggestions
        z: 2
        x: 8
        y: -height - 8
        width: Math.min(320, root.width - 16)
        height: suggestionColumn.implicitHeight + 12
        radius: 14
        color: Theme.dark ? Qt.rgba(0.16, 0.16, 0.18, 0.98) : Qt.rgba(1, 1, 1, 0.98)
        border.width: 1
        border.color: Theme.hairline(0.1)

        Column {
            id: suggestionColumn
            x: 6
            y: 6
            width: parent.width - 12
            Repeater {
                model: root.composer.suggestions
                delegate: Rectangle {
                    id: suggestion
                    required property var modelData
                    required property int index
                    width: suggestionColumn.width
                    height: 46
                    radius: 10
                    color: index === root.composer.highlightedIndex ? Theme.hairline(0.08)
                                                                     : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.name
                    Row {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        MemberAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            name: suggestion.modelData.name
                            isAgent: suggestion.modelData.isAgent
                            avatarStyle: suggestion.modelData.avatarStyle
                            avatarURL: suggestion.modelData.avatarURL
                            size: 26
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                text: suggestion.modelData.name
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(14, "semibold")
                                color: Theme.primaryText
                            }
                            Text {
                                text: suggestion.modelData.role
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(12, "regular")
                                color: Theme.secondaryText
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.composer.commitSuggestion(suggestion.index)
                    }
                }
            }
        }
    }

    Rectangle {
        id: card
        objectName: "composer-card"
        width: parent.width
        height: content.implicitHeight + 20
        radius: 20
        color: Theme.dark ? Qt.rgba(0.16, 0.16, 0.18, 0.96) : Qt.rgba(1, 1, 1, 0.96)
        border.width: 1
        border.color: Theme.hairline(0.1)

        Column {
            id: content
            x: 8
            y: 12
            width: parent.width - 16
            spacing: 12

            Item {
                width: parent.width
                height: 38

                ScrollView {
                    id: scroller
                    anchors.fill: parent
                    clip: true

                    TextArea {
                        id: editor
                        objectName: "composer-editor"
                        Component.onCompleted: text = root.composer.draft
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font: Theme.roundedFont(14, "regular")
                        color: Theme.primaryText
                        selectionColor: Theme.hairline(0.25)
                        leftPadding: 9
                        topPadding: 2
                        background: null
                        Accessible.name: qsTr("Message")
                        onTextChanged: {
                            if (text === root.composer.draft)
                                return
                            root.composer.draft = text
                            root.composer.caretPosition = cursorPosition
                        }
                        onCursorPositionChanged: root.composer.caretPosition = cursorPosition
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down
                                    || event.key === Qt.Key_Tab || event.key === Qt.Key_Escape)
                                event.accepted = root.composer.handleKey(event.key, event.modifiers)
                        }
                        Keys.onReturnPressed: (event) => {
                            event.accepted = root.composer.handleReturn(event.modifiers)
                        }
                        Keys.onEnterPressed: (event) => {
                            event.accepted = root.composer.handleReturn(event.modifiers)
                        }
                    }
                }
                Text {
                    objectName: "composer-placeholder"
                    x: 9
                    y: 2
                    visible: root.composer.showsPlaceholder
                    text: root.composer.placeholder
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(14, "regular")
                    color: Theme.tertiaryText
                }
            }

            Item {
                width: parent.width
                height: 28

                Text {
                    objectName: "composer-limit"
                    anchors.left: parent.left
                    anchors.right: sendButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 6
                    visible: text.length > 0
                    text: root.composer.limitMessage
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.roundedFont(12, "medium")
                    color: "#c0392b"
                }

                AbstractButton {
                    id: sendButton
                    objectName: "composer-send"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    enabled: root.composer.sendButtonEnabled
                    Accessible.name: root.composer.sendButtonLabel
                    ToolTip.visible: hovered
                    ToolTip.text: root.composer.sendButtonLabel
                    ToolTip.delay: 600
                    onClicked: root.composer.pressSendButton()
                    scale: pressed ? 0.92 : (hovered ? 1.05 : 1)
                    Behavior on scale { NumberAnimation { duration: Theme.pressMs } }

                    contentItem: Item {}
                    background: Rectangle {
                        radius: 14
                        color: sendButton.enabled
                               ? (Theme.dark ? "#f2f2f2" : "#1c1c1e")
                               : Theme.hairline(0.12)
                        Icon {
                            anchors.centerIn: parent
                            name: root.composer.sendButtonSymbol
                            size: root.composer.isStopping ? 12 : 15
                            color: sendButton.enabled ? (Theme.dark ? "#1c1c1e" : "#ffffff")
                                                      : Theme.tertiaryText
                        }
                    }
                }
            }
        }
    }
}
