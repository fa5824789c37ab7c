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

    // A command's tint at `alpha`: the accent token as the current appearance has it, any other
    // tint as given ("#rrggbb").
    function tinted(hex, accent, alpha) {
        const c = accent ? Theme.tiffanyBlueForeground : Qt.lighter(hex, 1)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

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
        function onAttachFilesRequested() { picker.open() }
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

    TextMetrics {
        id: prefixMetrics
        font: editor.font
        text: root.composer.triggerPrefix
    }

    // The members for an "@", or the commands for a "/", above the editor at the trigger's symbol
    // (kept inside the composer's width, so a trigger far right does not put it off screen). It
    // comes and goes growing from 0.98 at its bottom-leading corner with a fade, drawn until
    // faded at the height it last had.
    SoftGlassCard {
        id: popover
        objectName: "composer-suggestions"
        readonly property bool shown: root.composer.showsSuggestions
        property real openHeight: 0
        visible: shown || opacity > 0
        opacity: shown ? 1 : 0
        scale: shown ? 1 : 0.98
        transformOrigin: Item.BottomLeft
        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
        }
        Behavior on scale {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
        }
        z: 2
        x: Math.max(0, Math.min(8 + Math.ceil(prefixMetrics.advanceWidth), root.width - width))
        y: -height - 8
        width: 286
        height: shown ? suggestionColumn.implicitHeight + 12 : openHeight
        onHeightChanged: if (shown) openHeight = height
        radius: 16
        fillOpacity: 0.97
        shadowOpacity: 0.1

        Column {
            id: suggestionColumn
            x: 6
            y: 6
            width: parent.width - 12
            spacing: 2
            Repeater {
                model: root.composer.suggestions
                delegate: Rectangle {
                    id: suggestion
                    required property var model
                    required property int index
                    readonly property bool highlighted: index === root.composer.highlightedIndex
                    readonly property bool isCommand: model.kind === ComposerViewModel.Command
                    width: suggestionColumn.width
                    height: 44
                    radius: 12
                    color: highlighted ? Theme.tiffanyBlueFill : "transparent"
                    border.width: highlighted ? 1 : 0
                    border.color: Theme.current.withOpacity(Theme.tiffanyBlueForeground, 0.1)
                    readonly property int accessibleRole: Accessible.ListItem
                    Accessible.role: accessibleRole
                    Accessible.name: model.title
                    Accessible.description: model.subtitle
                    Row {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Item {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 26
                            height: 26
                            MemberAvatar {
                                anchors.centerIn: parent
                                visible: !suggestion.isCommand
                                name: suggestion.model.name
                                isAgent: suggestion.model.isAgent
                                avatarStyle: suggestion.isCommand ? "neutral"
                                                                  : suggestion.model.avatarStyle
                                avatarURL: suggestion.model.avatarURL
                                size: 24
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: suggestion.isCommand
                                radius: 8
                                color: suggestion.isCommand
                                       ? root.tinted(suggestion.model.tint,
                                                     suggestion.model.tintIsAccent, 0.14)
                                       : "transparent"
                                Icon {
                                    anchors.centerIn: parent
                                    visible: suggestion.isCommand && !suggestion.model.hashSign
                                    name: visible ? suggestion.model.symbol : ""
                                    size: 13
                                    color: suggestion.isCommand
                                           ? root.tinted(suggestion.model.tint,
                                                         suggestion.model.tintIsAccent, 1)
                                           : "transparent"
                                }
                                Text {
                                    anchors.centerIn: parent
                                    visible: suggestion.isCommand && suggestion.model.hashSign
                                    text: "#"
                                    textFormat: Text.PlainText
                                    font: Theme.roundedFont(13, "semibold")
                                    color: suggestion.isCommand
                                           ? root.tinted(suggestion.model.tint,
                                                         suggestion.model.tintIsAccent, 1)
                                           : "transparent"
                                }
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1
                            Text {
                                width: Math.min(implicitWidth, suggestion.width - 56)
                                text: suggestion.model.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.font("bodyMedium")
                                color: Theme.primaryText
                            }
                            Text {
                                width: Math.min(implicitWidth, suggestion.width - 56)
                                visible: text.length > 0
                                text: suggestion.model.subtitle
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.font("label")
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

    // The file picker, made at the first pick. A picker that cannot be made is said to the user,
    // never opened.
    Loader {
        id: picker
        function open() {
            const problem = Pickers.problem("FileDialog")
            if (problem.length > 0) {
                root.composer.pickerFailed(problem)
                return
            }
            if (status === Loader.Null)
                setSource("ComposerFilePicker.qml", { composer: root.composer })
            if (status !== Loader.Ready || item === null) {
                root.composer.pickerFailed("ComposerFilePicker.qml did not load")
                return
            }
            item.open()
        }
    }

    Flow {
        id: pendingAttachments
        objectName: "composer-attachments"
        visible: root.composer.pendingAttachmentCount > 0
        x: 6
        width: parent.width - 12
        spacing: 7
        Repeater {
            model: root.composer.attachments
            delegate: Rectangle {
                id: chip
                required property var model
                readonly property bool hasPreview:
                    model.previewSource.toString().length > 0
                    && thumbnail.status !== Image.Error
                height: 32
                width: chipRow.implicitWidth + (model.isImage ? 4 : 10) + 10
                radius: 16
                color: Theme.current.frost(0.86)
                Row {
                    id: chipRow
                    x: chip.model.isImage ? 4 : 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 7
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        // Rounded by 6 points; while it loads, the placeholder with its spinner.
                        Rectangle {
                            objectName: "pending-thumbnail-placeholder"
                            anchors.fill: parent
                            visible: chip.hasPreview && thumbnail.status !== Image.Ready
                            radius: 6
                            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
                            Spinner {
                                anchors.centerIn: parent
                                running: parent.visible
                                size: 10
                            }
                        }
                        Image {
                            id: thumbnail
                            objectName: "pending-thumbnail"
                            anchors.fill: parent
                            visible: chip.hasPreview && status === Image.Ready
                            asynchronous: true
                            sourceSize: Qt.size(44, 44)
                            fillMode: Image.PreserveAspectCrop
                            source: chip.model.previewSource
                            cache: false
                            layer.enabled: visible
                            layer.effect: ShaderEffect {
                                readonly property size itemSize: Qt.size(width, height)
                                readonly property real radius: 6
                                fragmentShader: "qrc:/shaders/rounded_clip.frag.qsb"
                            }
                        }
                        Icon {
                            anchors.centerIn: parent
                            visible: !chip.hasPreview
                            name: chip.model.symbol
                            size: 12
                            color: Theme.secondaryText
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        // As wide as the name, up to the width the row offers.
                        width: Math.min(implicitWidth,
                                        Math.max(pendingAttachments.width - 22 - 14 - 14 - 14 - 14, 0))
                        text: chip.model.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.roundedFont(11, "medium")
                        color: Theme.primaryText
                    }
                    ButtonBase {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        accessibleName: chip.model.removeLabel
                        onClicked: root.composer.removeAttachment(chip.model.id)
                        contentItem: Item {}
                        background: Icon { name: "xmark"; size: 9; color: Theme.secondaryText }
                    }
                }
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

                    TextArea {
                        id: editor
                        objectName: "composer-editor"
                        Component.onCompleted: text = root.composer.draft
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font: Theme.roundedFont(14, "regular")
                        color: Theme.primaryText
                        selectionColor: Theme.current.hairline(0.25)
                        leftPadding: 9
                        topPadding: 2
                        background: null
                        Accessible.name: qsTr("Message")
                        // Heard as the focus lands here from a conversation just opened.
                        Accessible.description: root.composer.focusAnnouncement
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
                            event.accepted = root.composer.handleReturn(event.modifiers)
                        }
                        Keys.onEnterPressed: (event) => {
                            event.accepted = root.composer.handleReturn(event.modifiers)
                        }

                        // Mention tokens as chips: drawn behind the plain text, so the draft is
                        // never read as markup and the caret moves over it as over any text.
                        Repeater {
                            model: root.composer.mentionChips
                            delegate: Rectangle {
                                required property var model
                                // Laid out again whenever the text or its width changes. An
                                // edit reaches the editor's text before the chips move to it, so
                                // a chip's range may for a moment end past the text: clamped.
                                readonly property rect first: (editor.text, editor.width,
                                    editor.positionToRectangle(
                                        Math.min(model.start, editor.length)))
                                readonly property rect last: (editor.text, editor.width,
                                    editor.positionToRectangle(
                                        Math.min(model.end, editor.length)))
                                objectName: "composer-mention-chip"
                                z: -1
                                x: first.x - 3
                                y: first.y - 1
                                // A token that wraps keeps its chip on its first line.
                                width: (last.y === first.y ? last.x
                                                           : editor.width - editor.rightPadding)
                                       - first.x + 6
                                height: first.height + 2
                                radius: 5
                                color: Theme.tiffanyBlueFill
                                border.width: 1
                                border.color: Qt.darker(Theme.tiffanyBlueFill, 1.12)
                            }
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
                    Rectangle {
                        objectName: "composer-skill-chip"
                        visible: root.composer.showsSkillChip
                        anchors.verticalCenter: parent.verticalCenter
                        height: 24
                        width: skillRow.implicitWidth + 14
                        radius: 12
                        color: root.composer.showsSkillChip
                               ? root.tinted(root.composer.skillTint,
                                             root.composer.skillTintIsAccent, 0.12)
                               : "transparent"
                        border.width: 1
                        border.color: root.composer.showsSkillChip
                                      ? root.tinted(root.composer.skillTint,
                                                    root.composer.skillTintIsAccent, 0.24)
                                      : "transparent"
                        Row {
                            id: skillRow
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 5
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: root.composer.skillSymbol
                                visible: name.length > 0
                                size: 11
                                color: root.composer.showsSkillChip
                                       ? root.tinted(root.composer.skillTint,
                                                     root.composer.skillTintIsAccent, 1)
                                       : "transparent"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.composer.skillTitle
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(12, "semibold")
                                color: Theme.primaryText
                            }
                            ButtonBase {
                                objectName: "composer-skill-remove"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                accessibleName: root.composer.skillRemoveLabel
                                onClicked: root.composer.removeSkill()
                                contentItem: Item {}
                                background: Icon {
                                    name: "xmark"
                                    size: 9
                                    color: root.composer.showsSkillChip
                                           ? root.tinted(root.composer.skillTint,
                                                         root.composer.skillTintIsAccent, 0.75)
                                           : "transparent"
                                }
                            }
                        }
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
                    ButtonBase {
                        id: approvalChip
                        objectName: "composer-approval"
                        visible: root.composer.approvalMode !== null
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property string mode: root.composer.approvalMode
                                                       ? root.composer.approvalMode.mode : ""
                        readonly property color foreground: root.composer.approvalFullAccess
                                                            ? Theme.fullAccessInk
                                                            : root.palette.glyph
                        height: 24
                        width: approvalRow.implicitWidth + 16
                        cornerRadius: 12
                        accessibleName: root.composer.approvalAccessibleName
                        Accessible.description: root.composer.approvalMode
                                                ? root.composer.approvalMode.title + ". "
                                                  + root.composer.approvalMode.detail
                                                : ""
                        ToolTip.visible: showsHoverTip && root.composer.approvalMode !== null
                        ToolTip.text: root.composer.approvalMode ? root.composer.approvalMode.detail
                                                                 : ""
                        ToolTip.delay: 600
                        onClicked: approvalMenu.open()
                        contentItem: Item {}
                        background: Rectangle {
                            radius: 12
                            color: root.composer.approvalFullAccess ? Theme.fullAccessFill
                                                                    : root.palette.hoverWash
                            border.width: 1
                            border.color: Theme.current.withOpacity(approvalChip.foreground, 0.2)
                            Row {
                                id: approvalRow
                                x: 8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 5
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: root.composer.approvalMode
                                          ? root.composer.approvalMode.symbol : ""
                                    size: 11
                                    color: approvalChip.foreground
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: root.composer.approvalMode
                                          ? root.composer.approvalMode.compactTitle : ""
                                    textFormat: Text.PlainText
                                    font: Theme.roundedFont(11, "semibold")
                                    color: approvalChip.foreground
                                }
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron.down"
                                    size: 8
                                    color: approvalChip.foreground
                                }
                            }
                        }

                        PopupLoader {
                            id: approvalMenu
                            Menu {
                                objectName: "composer-approval-menu"
                                y: -implicitHeight - 6
                                // Named as its chip is (services/accessible_item_states.h marks
                                // the current mode's entry checked).
                                Component.onCompleted: contentItem.parent.Accessible.name =
                                                       root.composer.approvalAccessibleName
                                MenuItem {
                                    text: root.composer.approvalMenuTitle
                                    enabled: false
                                }
                                Repeater {
                                    model: root.composer.approvalMode ? root.composer.approvalMode.modes
                                                                      : []
                                    delegate: MenuItem {
                                        required property string modelData
                                        // Heard at all only with an accessible of its own;
                                        // the current mode's is checked.
                                        readonly property int accessibleRole: Accessible.MenuItem
                                        readonly property bool accessibleChecked:
                                            approvalChip.mode === modelData
                                        Accessible.role: accessibleRole
                                        Accessible.name: text
                                        text: root.composer.approvalMode
                                              ? root.composer.approvalMode.titleOf(modelData) : ""
                                        icon.source: approvalChip.mode === modelData
                                                     ? Theme.symbolSource("checkmark") : ""
                                        ToolTip.visible: hovered
                                        ToolTip.text: root.composer.approvalMode
                                                      ? root.composer.approvalMode.detailOf(modelData)
                                                      : ""
                                        ToolTip.delay: 600
                                        onTriggered: root.composer.chooseApprovalMode(modelData)
                                    }
                                }
                            }
                        }
                    }
                }

                Text {
                    objectName: "composer-limit"
                    anchors.left: leftGroup.right
                    anchors.leftMargin: 8
                    anchors.right: voiceButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text.length > 0
                    text: root.composer.limitMessage
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.roundedFont(12, "medium")
                    color: Theme.dangerText
                }

                // Voice input captures nothing yet: shown unavailable, saying why.
                ComposerToolbarButton {
                    id: voiceButton
                    objectName: "composer-voice-button"
                    anchors.right: sendButton.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "mic"
                    label: root.composer.voiceLabel
                    enabled: root.composer.voiceAvailable
                    unavailableHelp: root.composer.voiceAvailable ? "" : root.composer.voiceHelp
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
