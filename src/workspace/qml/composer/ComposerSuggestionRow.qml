// One suggestion above the composer's editor: a member with its avatar, or a command with its
// tinted symbol, over a line of detail; highlighted while the keyboard is on it. A click commits it.
//
//   Repeater { model: composer.suggestions; delegate: ComposerSuggestionRow { width: 274; composer: root.composer } }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// A plain button: no chrome, no press feedback, no hover of its own. It takes no keyboard focus:
// the editor keeps the keyboard, and its arrows, Tab and Return choose among the suggestions.
AbstractButton {
    id: row

    required property ComposerViewModel composer
    readonly property ComposerPalette tints: ComposerPalette {}
    required property var model
    required property int index
    readonly property bool isHighlighted: index === row.composer.highlightedIndex
    readonly property bool isCommand: model.kind === ComposerViewModel.Command
    objectName: "composer-suggestion-row"
    height: 44
    padding: 0
    focusPolicy: Qt.NoFocus
    hoverEnabled: false
    // Heard as its label says it: the title, then the subtitle when there is one.
    readonly property int accessibleRole: Accessible.Button
    Accessible.role: accessibleRole
    Accessible.name: (model.subtitle || "").length > 0 ? model.title + ", " + model.subtitle
                                                       : model.title
    // Assistive technology presses it as a click does.
    Accessible.onPressAction: row.composer.commitSuggestion(row.index)
    onClicked: row.composer.commitSuggestion(row.index)
    // The row's rounded rectangle takes the click, its empty part included; the corners of its
    // box outside the rounding do not.
    containmentMask: RoundedRectHitShape { target: row; radius: 12 }

    background: Rectangle {
        radius: 12
        color: row.isHighlighted ? Theme.tiffanyBlueFill : "transparent"
        border.width: row.isHighlighted ? 1 : 0
        border.color: Theme.current.withOpacity(Theme.tiffanyBlueForeground, 0.1)
    }
    contentItem: Item {
        Row {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                // The button's label speaks for the member: the persona's avatar does not
                // say "Teku" again under it.
                MemberAvatar {
                    anchors.centerIn: parent
                    visible: !row.isCommand
                    Accessible.ignored: true
                    name: row.model.name
                    isAgent: row.model.isAgent
                    avatarStyle: row.isCommand ? "neutral"
                                 : row.model.avatarStyle
                    avatarURL: row.model.avatarURL
                    size: 24
                }
                Rectangle {
                    anchors.fill: parent
                    visible: row.isCommand
                    radius: 8
                    color: row.isCommand
                           ? row.tints.tinted(row.model.tint, row.model.tintIsAccent, 0.14)
                           : "transparent"
                    Icon {
                        anchors.centerIn: parent
                        visible: row.isCommand && !row.model.hashSign
                        name: visible ? row.model.symbol : ""
                        size: 13
                        color: row.isCommand
                               ? row.tints.tinted(row.model.tint, row.model.tintIsAccent, 1)
                               : "transparent"
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: row.isCommand && row.model.hashSign
                        text: "#"
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13, "semibold")
                        color: row.isCommand
                               ? row.tints.tinted(row.model.tint, row.model.tintIsAccent, 1)
                               : "transparent"
                    }
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    width: Math.min(implicitWidth, row.width - 56)
                    text: row.model.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.font("bodyMedium")
                    color: Theme.primaryText
                }
                Text {
                    width: Math.min(implicitWidth, row.width - 56)
                    visible: text.length > 0
                    text: row.model.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.font("label")
                    color: Theme.secondaryText
                }
            }
        }
    }
}
