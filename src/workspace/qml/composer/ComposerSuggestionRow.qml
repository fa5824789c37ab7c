// One suggestion above the composer's editor: a member with its avatar, or a command with its
// tinted symbol, over a line of detail; highlighted while the keyboard is on it. A click commits it.
//
//   Repeater { model: composer.suggestions; delegate: ComposerSuggestionRow { width: 274; composer: root.composer } }
import QtQuick
import Velnor
import "../design"

Rectangle {
    id: row

    required property ComposerViewModel composer
    readonly property ComposerPalette palette: ComposerPalette {}
    required property var model
    required property int index
    readonly property bool highlighted: index === row.composer.highlightedIndex
    readonly property bool isCommand: model.kind === ComposerViewModel.Command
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
                visible: !row.isCommand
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
                       ? row.palette.tinted(row.model.tint,
                                            row.model.tintIsAccent, 0.14)
                       : "transparent"
                Icon {
                    anchors.centerIn: parent
                    visible: row.isCommand && !row.model.hashSign
                    name: visible ? row.model.symbol : ""
                    size: 13
                    color: row.isCommand
                           ? row.palette.tinted(row.model.tint,
                                                row.model.tintIsAccent, 1)
                           : "transparent"
                }
                Text {
                    anchors.centerIn: parent
                    visible: row.isCommand && row.model.hashSign
                    text: "#"
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(13, "semibold")
                    color: row.isCommand
                           ? row.palette.tinted(row.model.tint,
                                                row.model.tintIsAccent, 1)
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
    MouseArea {
        anchors.fill: parent
        onClicked: row.composer.commitSuggestion(row.index)
    }
}
