// The members for an "@", or the commands for a "/", in a card above the composer's editor. It
// comes and goes growing from 0.98 at its bottom-leading corner with a fade, drawn until faded at
// the height it last had, under reduced motion too. The composer places it at the trigger's symbol.
//
//   ComposerSuggestionPopover { composer: root.composer; y: -height - 8 }
import QtQuick
import Velnor
import "../design"

SoftGlassCard {
    id: popover

    required property ComposerViewModel composer

    objectName: "composer-suggestions"
    readonly property bool shown: popover.composer.showsSuggestions
    property real openHeight: 0
    visible: shown || opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.98
    transformOrigin: Item.BottomLeft
    Behavior on opacity {
        NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
    }
    Behavior on scale {
        NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
    }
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
            model: popover.composer.suggestions
            delegate: ComposerSuggestionRow {
                width: suggestionColumn.width
                composer: popover.composer
            }
        }
    }
}
