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
    readonly property ComposerPalette palette: ComposerPalette {}

    implicitWidth: 600
    implicitHeight: card.y + card.height
    height: implicitHeight

    // The keyboard comes to the draft editor (Tab out of the conversation's list).
    function focusInput(reason) { editor.forceActiveFocus(reason) }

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

    // A click anywhere outside the suggestions closes them without moving the caret.
    MouseArea {
        objectName: "composer-suggestions-dismissal"
        visible: root.composer.showsSuggestions
        z: 1
        x: -3000
        y: -3000
        width: 6000
        height: 6000
        onClicked: root.composer.dismissSuggestions()
    }

    // The text before the trigger's symbol as the editor's font measures it: the widest of its
    // lines, rounded up to a whole point.
    FontMetrics {
        id: prefixMetrics
        font: editor.font
    }
    readonly property real triggerAnchorX: {
        const prefix = root.composer.triggerPrefix
        if (prefix.length === 0)
            return 0
        let widest = 0
        for (const line of prefix.split(/\r\n|[\n\r\v\f\u0085\u2028\u2029]/))
            widest = Math.max(widest, prefixMetrics.advanceWidth(line))
        return Math.ceil(widest)
    }

    // The members for an "@", or the commands for a "/", above the editor with its leading edge
    // at the trigger's symbol, lifted 30 points and 46 a row. It comes and goes growing from 0.98
    // at its bottom-leading corner with a fade, drawn until faded where it last stood.
    property int liftedRows: 0
    function keepLift() {
        if (root.composer.suggestionCount > 0)
            root.liftedRows = Math.min(root.composer.suggestionCount, 6)
    }
    Component.onCompleted: keepLift()
    Connections {
        target: root.composer
        function onSuggestionsChanged() { root.keepLift() }
    }
    ComposerSuggestionPopover {
        composer: root.composer
        z: 2
        x: content.x + root.triggerAnchorX
        y: card.y + content.y - (30 + 46 * root.liftedRows)
    }

    Row {
        id: pendingAttachments
        objectName: "composer-attachments"
        visible: root.composer.pendingAttachmentCount > 0
        x: 6
        width: parent.width - 12
        spacing: 7
        Repeater {
            model: root.composer.attachments
            delegate: PendingAttachmentChip {
                composer: root.composer
                // As wide as the name, up to the width the row offers.
                nameWidthLimit: Math.max(pendingAttachments.width - 22 - 14 - 14 - 14 - 14, 0)
            }
        }
    }

    SoftShadow {
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        radius: card.radius
        blur: 20
        offsetY: 8
        color: root.palette.shadow
    }

    Rectangle {
        id: card
        y: pendingAttachments.visible ? pendingAttachments.height + 8 : 0
        objectName: "composer-card"
        width: parent.width
        height: content.implicitHeight + 20
        radius: 20
        color: root.palette.cardFill
        border.width: 1
        border.color: root.palette.hairline

        // The whole card rings while the editor has focus that the keyboard brought.
        FocusRing {
            objectName: "composer-focus-ring"
            shown: editor.activeFocus && (editor.focusReason === Qt.TabFocusReason
                                          || editor.focusReason === Qt.BacktabFocusReason
                                          || editor.focusReason === Qt.ShortcutFocusReason)
            radius: card.radius + gap
        }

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
                    ScrollBar.vertical.policy: ScrollBar.AlwaysOff
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                    TextArea {
                        id: editor
                        objectName: "composer-editor"
                        // The editor appears: the composer's own steps come first (a draft from
                        // the command line, a skill armed elsewhere), then the editor takes the
                        // draft and caret it has; setting the text moves the editor's caret, so
                        // the caret is kept.
                        Component.onCompleted: {
                            root.composer.editorAppeared()
                            const caret = root.composer.caretPosition
                            text = root.composer.draft
                            cursorPosition = caret
                            holdsDraft = true
                        }
                        // Until then the editor's own empty text is not the draft (restyling the
                        // chips reports the text as changed too).
                        property bool holdsDraft: false
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font: Theme.roundedFont(14, "regular")
                        // The composer's text colour, also for the caret and the selection.
                        color: root.palette.text
                        selectionColor: Qt.rgba(root.palette.text.r, root.palette.text.g,
                                                root.palette.text.b, 0.25)
                        leftPadding: 9
                        topPadding: 2
                        background: null
                        // Without its role Qt 6.4 leaves the editor out of the accessibility
                        // tree when that is on before it is made. Named by its prompt, the text
                        // it shows while empty.
                        Accessible.role: Accessible.EditableText
                        Accessible.name: root.composer.placeholder
                        // Heard as the focus lands here from a conversation just opened.
                        Accessible.description: root.composer.focusAnnouncement
                        onTextChanged: {
                            if (!holdsDraft || text === root.composer.draft)
                                return
                            root.composer.draft = text
                            root.composer.caretPosition = selectionEnd
                        }
                        // A selection counts from its end, a caret from where it stands.
                        onCursorPositionChanged: if (holdsDraft) root.composer.caretPosition = selectionEnd
                        onSelectionEndChanged: if (holdsDraft) root.composer.caretPosition = selectionEnd
                        // Only a key's first press goes to the key map; its repeats are the
                        // editor's.
                        Keys.onPressed: (event) => {
                            if (!event.isAutoRepeat && (event.key === Qt.Key_Up
                                    || event.key === Qt.Key_Down
                                    || event.key === Qt.Key_Tab || event.key === Qt.Key_Escape))
                                event.accepted = root.composer.handleKey(event.key, event.modifiers)
                            // A tab character is not a message: Tab and Shift+Tab leave the
                            // editor for the composer's buttons, unless a suggestion took Tab.
                            if (!event.accepted && (event.key === Qt.Key_Tab
                                                    || event.key === Qt.Key_Backtab)) {
                                const forward = event.key === Qt.Key_Tab
                                        && !(event.modifiers & Qt.ShiftModifier)
                                const next = editor.nextItemInFocusChain(forward)
                                if (next && next !== editor)
                                    next.forceActiveFocus(forward ? Qt.TabFocusReason
                                                                  : Qt.BacktabFocusReason)
                                event.accepted = true
                            }
                        }
                        Keys.onReturnPressed: (event) => {
                            event.accepted = !event.isAutoRepeat
                                    && root.composer.handleReturn(event.modifiers)
                        }
                        Keys.onEnterPressed: (event) => {
                            event.accepted = !event.isAutoRepeat
                                    && root.composer.handleReturn(event.modifiers)
                        }

                        // Mention tokens in the chip style: the editor keeps plain text, so the
                        // draft is never read as markup and the caret moves over a token as over
                        // any text.
                        MentionChipHighlighter {
                            objectName: "composer-mention-chips"
                            document: editor.textDocument
                            chips: root.composer.mentionChips
                            chipFont: Theme.roundedFont(14, "medium")
                            chipText: root.palette.mentionChipText
                            chipFill: root.palette.mentionChipFill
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
                    color: root.palette.placeholder
                }
            }

            Item {
                width: parent.width
                height: 28

                Row {
                    id: leftGroup
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    // The skill the next message runs, removable.
                    ComposerSkillChip {
                        anchors.verticalCenter: parent.verticalCenter
                        composer: root.composer
                    }

                    ComposerToolbarButton {
                        objectName: "composer-mention-button"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "at"
                        label: root.composer.mentionButtonLabel
                        onClicked: root.composer.insertTrigger("@")
                    }
                    ComposerToolbarButton {
                        objectName: "composer-skills-button"
                        anchors.verticalCenter: parent.verticalCenter
                        slashSquare: true
                        label: root.composer.skillsButtonLabel
                        onClicked: root.composer.insertTrigger("/")
                    }

                    // How agent actions are approved: the application's one setting.
                    ApprovalModeMenu {
                        anchors.verticalCenter: parent.verticalCenter
                        composer: root.composer
                    }
                }

                // Voice input captures nothing yet: shown (while the workspace offers it)
                // unavailable, saying why.
                ComposerToolbarButton {
                    id: voiceButton
                    objectName: "composer-voice-button"
                    anchors.right: sendButton.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.composer.showsVoiceButton
                    symbol: "mic"
                    label: root.composer.voiceLabel
                    enabled: root.composer.voiceAvailable
                    unavailableHelp: root.composer.voiceAvailable ? "" : root.composer.voiceHelp
                    unavailableHint: root.composer.voiceAvailable ? "" : root.composer.voiceHint
                }

                ButtonBase {
                    id: sendButton
                    objectName: "composer-send"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    cornerRadius: 14
                    // Its own fill says it cannot send yet; hovering alone changes nothing.
                    disabledOpacity: 1
                    enabled: root.composer.sendButtonEnabled
                    accessibleName: root.composer.sendButtonLabel
                    // Gone once pressed: after Stop the pointer still rests on the button.
                    ToolTip.visible: showsHoverTip
                    ToolTip.text: root.composer.sendButtonLabel
                    onClicked: root.composer.pressSendButton()

                    contentItem: Item {}
                    background: Rectangle {
                        radius: 14
                        color: sendButton.enabled ? root.palette.sendEnabled
                                                  : root.palette.sendDisabled
                        Icon {
                            anchors.centerIn: parent
                            name: root.composer.sendButtonSymbol
                            size: root.composer.isStopping ? 12 : 15
                            color: root.palette.sendArrow
                        }
                    }
                }
            }
        }
    }
}
