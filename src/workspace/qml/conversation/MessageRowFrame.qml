// What every row of the conversation shares: the space above it, the reading column centred in
// the list's width, and the reaction chips under the body. Each kind's row (UserMessageRow,
// AgentMessageRow, ...) puts its body in the frame and says how tall it is.
//
//   MessageRowFrame { conversation: view.conversation; columnWidth: 878; bodyHeight: card.height
//                     Card { id: card; width: 400; height: 80 } }
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    required property string messageId
    required property int index
    required property int topPadding
    required property var reactions
    // The row is one element for a screen reader, heard by this label.
    required property string accessibleLabel
    // Set by the conversation for every row.
    property ConversationViewModel conversation
    property real columnWidth: 878
    property string bodyFamily: Theme.messageFamily
    property real bodyHeight: 0
    // Where the conversation moves its column from the centre.
    property real columnShift: 0
    readonly property real columnX: (width - columnWidth) / 2 + columnShift
    default property alias body: bodyHolder.data

    height: topPadding + bodyHeight + (reactionRow.visible ? reactionRow.height + 9 : 0)
    readonly property int accessibleRole: Accessible.ListItem
    Accessible.role: accessibleRole
    Accessible.name: accessibleLabel
    // Not a Tab stop, but the arrow keys give every row the keyboard: a screen reader is told so.
    Accessible.focusable: true

    // Tab walks the rows from the top down, whatever order the list makes them in.
    onParentChanged: TabOrder.placeByIndex(row)

    Item {
        id: bodyHolder
        x: row.columnX
        y: row.topPadding
        width: row.columnWidth
        height: row.bodyHeight
    }

    // The current row of the keyboard, while it has the focus.
    Item {
        x: row.columnX - 10
        y: row.topPadding - 6
        width: row.columnWidth + 20
        height: row.height - row.topPadding + 12
        FocusRing {
            objectName: "row-focus-ring"
            shown: row.activeFocus
            radius: 12
        }
    }

    Row {
        id: reactionRow
        visible: row.reactions.length > 0
        x: row.columnX + 44
        y: bodyHolder.y + bodyHolder.height + 9
        spacing: 8
        Repeater {
            model: row.reactions
            delegate: ReactionChip {
                required property var modelData
                emoji: modelData.emoji
                names: modelData.names
            }
        }
    }
}
