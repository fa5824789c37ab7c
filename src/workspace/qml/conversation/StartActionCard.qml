// One start card of an empty channel: its symbol, title, detail and status on a soft glass card,
// offered or dimmed as its gate says. A press, Space or Return activates it; it takes the
// keyboard back when the page or the editor it opened closes.
//
//   StartActionCard { width: 420; conversation: root.conversation; entry: model; announcedAsButton: true }
import QtQuick
import Velnor
import "../design"

SoftGlassCard {
    id: card

    required property ConversationViewModel conversation
    // The card's row: id, symbol, title, detail, statusText, available, pending, accessibleName,
    // accessibleHint, accessibleDescription.
    required property var entry
    // As the capability gate holding the card says.
    required property bool announcedAsButton

    readonly property bool canPress: entry.available && !entry.pending
    readonly property bool pressed: press.pressed && canPress
    objectName: entry.id
    height: 132
    radius: 16
    fillOpacity: 0.94
    shadowOpacity: 0.03
    // Pressed: a touch smaller (not with reduced motion) and dimmer.
    scale: pressed && !Theme.reduceMotion ? 0.98 : 1
    opacity: pressed ? 0.86 : 1
    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }
    Behavior on opacity {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }
    Accessible.role: card.announcedAsButton ? Accessible.Button : Accessible.StaticText
    Accessible.name: entry.accessibleName
    Accessible.description: entry.accessibleDescription
    activeFocusOnTab: true
    // Off while its task is being added: no Tab stop, and heard as unavailable.
    enabled: !entry.pending
    Keys.onSpacePressed: if (canPress)
                             card.conversation.activateStartCard(entry.id)
    Keys.onReturnPressed: if (canPress)
                              card.conversation.activateStartCard(entry.id)
    // The invite card has the focus again once the page it opened
    // closes; the create card once the editor closes.
    Connections {
        target: card.conversation
        function onStartCardFocusRequested(cardID) {
            if (cardID === card.entry.id)
                card.forceActiveFocus()
        }
    }
    Connections {
        target: card.conversation.taskEditor
        function onCardFocusRequested() {
            if (card.entry.id === "start-card-create-task")
                Qt.callLater(card.forceActiveFocus)
        }
    }
    HoverHandler { id: hover }
    MouseArea {
        id: press
        anchors.fill: parent
        enabled: card.canPress
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.conversation.activateStartCard(card.entry.id)
    }
    // The outline: stronger while pressed, faint under the pointer. Only a change of the pressed
    // state animates; the pointer coming and going shows at once.
    Rectangle {
        id: outline
        objectName: "start-card-outline"
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.width: 1
        border.color: Theme.primaryText
        opacity: 0
        states: [
            State {
                name: "pressed"
                when: card.pressed
                PropertyChanges { target: outline; opacity: 0.22 }
            },
            State {
                name: "hovered"
                when: hover.hovered
                PropertyChanges { target: outline; opacity: 0.14 }
            }
        ]
        transitions: [
            Transition {
                from: "pressed"
                to: "*"
                enabled: !Theme.reduceMotion
                NumberAnimation { property: "opacity"; duration: 120; easing.type: Easing.OutQuad }
            },
            Transition {
                from: "*"
                to: "pressed"
                enabled: !Theme.reduceMotion
                NumberAnimation { property: "opacity"; duration: 120; easing.type: Easing.OutQuad }
            }
        ]
    }
    FocusRing { shown: card.activeFocus; radius: 18 }

    Row {
        x: 18
        y: 16
        spacing: 12
        Icon {
            name: card.entry.symbol
            size: 16
            color: Theme.primaryText
            opacity: 0.78
            width: 24
            height: 24
        }
        Column {
            width: card.width - 36 - 36
            spacing: 4
            Text {
                width: parent.width
                text: card.entry.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font("cardTitle")
                color: Theme.primaryText
            }
            Text {
                width: parent.width
                text: card.entry.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font("caption")
                color: Theme.secondaryText
            }
            Text {
                objectName: "start-card-status"
                width: parent.width
                topPadding: 4
                visible: card.entry.statusText.length > 0
                text: card.entry.statusText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font("label")
                color: Theme.secondaryText
            }
        }
    }
}
