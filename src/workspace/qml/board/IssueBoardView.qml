import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The issue board of a board channel: the header (title, the Board/List toggle, the filter, the
// channel's members, New task) over the columns of task cards, side by side. A card is dragged
// with its task ID as plain text; dropped on a card it goes before that card, dropped anywhere
// else on a column it goes to the end. The view model decides; this file lays out.
//
//   IssueBoardView { anchors.fill: parent; viewModel: canvas.board }
Item {
    id: board

    required property IssueBoardViewModel viewModel

    objectName: "issue-board"
    Component.onCompleted: viewModel.appear()

    // A control that does not act yet: dimmed, with its reason on hover and for assistive
    // technology.
    component Unavailable: ButtonBase {
        enabled: false
        disabledOpacity: 0.45
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered
        ToolTip.text: unavailableReason
        ToolTip.delay: 600
    }

    // What a drop hands over: the first plain text, or the dragged card's task ID; null when no
    // text arrived, and the drop is refused.
    function droppedText(drop) {
        if (drop.hasText)
            return drop.text
        if (drop.formats.indexOf("text/plain") >= 0)
            return drop.getDataAsString("text/plain")
        return drop.source && drop.source.taskID !== undefined ? drop.source.taskID : null
    }

    // Hands a drop's text to the view model (index -1: the column's end), or refuses a drop with
    // no text.
    function take(drop, columnID, index) {
        const text = board.droppedText(drop)
        if (text === null) {
            drop.accepted = false
            return
        }
        // After the drag has ended: the move rebuilds the cards.
        Qt.callLater(board.viewModel.drop, text, columnID, index)
        drop.accept(Qt.MoveAction)
    }

    // The card under the pointer while a drag is on: the card drawn 248 points wide.
    IssueTaskCard {
        id: ghost
        objectName: "issue-drag-preview"
        property string taskID
        z: 10
        width: 248
        visible: Drag.active
        opacity: 0.92
        Drag.keys: ["text/plain"]
        Drag.mimeData: ({ "text/plain": ghost.taskID })
        Drag.supportedActions: Qt.MoveAction
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: 20
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: !ghost.Drag.active

        Column {
            id: page
            width: scroller.width

            Item {
                id: header
                // The row is as tall as its tallest item: the title once it wraps.
                readonly property real rowHeight: Math.max(40, title.height)
                width: parent.width
                height: 26 + rowHeight
                Text {
                    id: title
                    objectName: "issue-board-title"
                    x: 34
                    y: 26 + (header.rowHeight - height) / 2
                    // However narrow the board, the controls stay 12 + 20 + 12 points clear of
                    // the title (the row's spacing either side of its 20-point space); the
                    // title gives way onto further lines and the row grows.
                    width: Math.max(0, Math.min(implicitWidth,
                                                parent.width - 34 - 34 - controls.width - 44))
                    wrapMode: Text.Wrap
                    text: qsTr("Issue tracking")
                    font: Theme.roundedFont(26, "semibold")
                    color: Theme.primaryText
                    // Heard as the text it is.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Row {
                    id: controls
                    anchors.right: parent.right
                    anchors.rightMargin: 34
                    y: 26 + (header.rowHeight - height) / 2
                    height: 40
                    spacing: 12

                    // Board, and List where list mode is open.
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: segments.width + 8
                        height: 40
                        objectName: "board-mode-track"
                        radius: 20
                        color: Theme.current.wash(0.045)
                        Row {
                            id: segments
                            x: 4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Repeater {
                                model: board.viewModel.showsListSegment ? 2 : 1
                                ButtonBase {
                                    id: segment
                                    required property int index
                                    readonly property bool active: (index === 0) === board.viewModel.boardMode
                                    objectName: index === 0 ? "board-mode-board" : "board-mode-list"
                                    text: index === 0 ? qsTr("Board") : qsTr("List")
                                    // A plain button: a press neither shrinks nor dims it.
                                    pressFeedback: false
                                    height: 32
                                    width: segmentLabel.implicitWidth + 28
                                    onClicked: board.viewModel.setBoardMode(index === 0)
                                    background: Item {
                                        // The active segment stands raised off the track.
                                        SoftShadow {
                                            objectName: "board-mode-shadow"
                                            anchors.fill: parent
                                            visible: segment.active
                                            radius: Theme.capsuleRadius(height)
                                            blur: 5
                                            offsetY: 2
                                            color: Qt.rgba(0, 0, 0, 0.06)
                                        }
                                        Rectangle {
                                            anchors.fill: parent
                                            radius: Theme.capsuleRadius(height)
                                            color: segment.active ? Theme.raisedControlFill : "transparent"
                                        }
                                    }
                                    contentItem: Item {
                                        Row {
                                            id: segmentLabel
                                            anchors.centerIn: parent
                                            spacing: 6
                                            Icon {
                                                anchors.verticalCenter: parent.verticalCenter
                                                name: segment.index === 0 ? "square.grid.2x2" : "list.bullet"
                                                size: 12
                                                color: segment.active ? Theme.primaryText : Theme.secondaryText
                                            }
                                            Text {
                                                text: segment.text
                                                font: Theme.roundedFont(13, "medium")
                                                color: segment.active ? Theme.primaryText : Theme.secondaryText
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Unavailable {
                        objectName: "board-filter"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        text: qsTr("Board filters")
                        unavailableReason: board.viewModel.filterHelp
                        unavailableHint: board.viewModel.filterHint
                        background: Rectangle {
                            radius: 20
                            color: Theme.current.frost(0.85)
                            border.width: 1
                            border.color: Theme.current.hairline(0.05)
                        }
                        contentItem: Item {
                            Icon {
                                anchors.centerIn: parent
                                name: "line.3.horizontal.decrease"
                                size: 13
                                color: Theme.primaryText
                            }
                        }
                    }
                    Rectangle {
                        objectName: "board-members"
                        visible: board.viewModel.showsMembers
                        anchors.verticalCenter: parent.verticalCenter
                        width: visible ? avatars.width + 6 + (overflow.visible ? overflow.width + 7 + 13 : 6) : 0
                        height: 40
                        radius: 20
                        color: Theme.current.frost(0.85)
                        border.width: 1
                        border.color: Theme.current.hairline(0.05)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: board.viewModel.membersAccessibleText
                        Row {
                            id: avatars
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: -9
                            Repeater {
                                model: board.viewModel.members
                                Item {
                                    required property var model
                                    required property int index
                                    objectName: "board-member-avatar"
                                    z: 10 - index
                                    width: 27
                                    height: 27
                                    // The pill speaks for its members: no avatar is
                                    // heard on its own inside it.
                                    MemberAvatar {
                                        anchors.fill: parent
                                        size: 27
                                        Accessible.ignored: true
                                        name: model.name
                                        isAgent: model.isAgent
                                        avatarStyle: model.avatarStyle
                                        avatarURL: model.avatarURL
                                    }
                                    // The ring lies on the circle's edge, half in and half out, and
                                    // takes no room of its own.
                                    Rectangle {
                                        objectName: "board-member-ring"
                                        anchors.centerIn: parent
                                        width: 29
                                        height: 29
                                        radius: 14.5
                                        color: "transparent"
                                        border.width: 2
                                        border.color: Theme.detailPanelFill
                                    }
                                }
                            }
                        }
                        Text {
                            id: overflow
                            objectName: "board-member-overflow"
                            visible: text.length > 0
                            anchors.left: avatars.right
                            anchors.leftMargin: 7
                            anchors.verticalCenter: parent.verticalCenter
                            text: board.viewModel.memberOverflow
                            font: Theme.roundedFont(12.5, "medium")
                            color: Theme.primaryText
                        }
                    }
                    Unavailable {
                        objectName: "board-new-task"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 40
                        width: newTaskLabel.implicitWidth + 40
                        text: qsTr("New task")
                        unavailableReason: board.viewModel.newTaskHelp
                        unavailableHint: board.viewModel.taskHint
                        // The same near-black in both appearances.
                        background: Rectangle { radius: 20; color: Qt.rgba(0.145, 0.13, 0.14, 1) }
                        contentItem: Text {
                            id: newTaskLabel
                            text: qsTr("New task")
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: Theme.roundedFont(13.5, "medium")
                            color: Theme.accentForeground
                        }
                    }
                }
            }

            Flickable {
                id: sideways
                width: parent.width
                height: lanes.height + 34 + 40
                contentWidth: lanes.width + 68
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: !ghost.Drag.active
                clip: true

                Row {
                    id: lanes
                    x: 34
                    y: 34
                    spacing: 18

                    Repeater {
                        model: board.viewModel.columns

                        DropArea {
                            id: column
                            required property var model
                            readonly property string columnID: model.columnID
                            objectName: "board-column:" + model.columnID
                            width: 268
                            height: columnContent.height
                            keys: ["text/plain"]
                            onDropped: (drop) => board.take(drop, column.columnID, -1)

                            Rectangle {
                                anchors.fill: parent
                                objectName: "board-column-fill"
                                radius: 18
                                color: Theme.current.wash(0.026)
                            }
                            Rectangle {
                                objectName: "board-column-outline"
                                anchors.fill: parent
                                radius: 18
                                color: "transparent"
                                border.width: column.containsDrag ? 2 : 0
                                border.color: Theme.current.withOpacity(Theme.tiffanyBlueForeground, 0.55)
                                z: 2
                            }

                            Column {
                                id: columnContent
                                width: parent.width
                                spacing: 12
                                // Padding, not a spacer: the spacing would add to it.
                                bottomPadding: 8

                                Item {
                                    width: parent.width
                                    height: 14 + 20
                                    Row {
                                        id: columnHeading
                                        x: 14
                                        y: 14
                                        spacing: 8
                                        Text {
                                            text: column.model.title
                                            textFormat: Text.PlainText
                                            font: Theme.roundedFont(14, "semibold")
                                            color: Theme.primaryText
                                        }
                                        Text {
                                            objectName: "board-column-count"
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: column.model.count
                                            font: Theme.font("caption")
                                            color: Theme.tertiaryText
                                        }
                                    }
                                    // Decorative: a column has no actions.
                                    Icon {
                                        objectName: "board-column-ellipsis"
                                        anchors.right: parent.right
                                        anchors.rightMargin: 14
                                        anchors.verticalCenter: columnHeading.verticalCenter
                                        name: "ellipsis"
                                        size: 12
                                        color: Theme.secondaryText
                                    }
                                }

                                Column {
                                    x: 10
                                    width: parent.width - 20
                                    spacing: 12
                                    Repeater {
                                        model: column.model.cards
                                        DropArea {
                                            id: slot
                                            required property var model
                                            required property int index
                                            objectName: "issue-card:" + model.taskID
                                            width: parent.width
                                            height: card.implicitHeight
                                            keys: ["text/plain"]
                                            onDropped: (drop) => board.take(drop, column.columnID, slot.index)
                                            IssueTaskCard {
                                                id: card
                                                width: parent.width
                                                title: slot.model.title
                                                priority: slot.model.priority
                                                priorityTint: slot.model.priorityTint
                                                dueLabel: slot.model.dueLabel
                                                ownerAvatar: slot.model.ownerAvatar
                                            }
                                            // A card has no hover look and no click action; it is
                                            // moved by dragging.
                                            DragHandler {
                                                id: dragger
                                                target: null
                                                grabPermissions: PointerHandler.CanTakeOverFromAnything
                                                onActiveChanged: {
                                                    if (active) {
                                                        ghost.taskID = slot.model.taskID
                                                        ghost.title = slot.model.title
                                                        ghost.priority = slot.model.priority
                                                        ghost.priorityTint = slot.model.priorityTint
                                                        ghost.dueLabel = slot.model.dueLabel
                                                        ghost.ownerAvatar = slot.model.ownerAvatar
                                                        board.follow(centroid.scenePosition)
                                                        ghost.Drag.active = true
                                                    } else {
                                                        board.follow(centroid.scenePosition)
                                                        ghost.Drag.drop()
                                                        ghost.Drag.active = false
                                                    }
                                                }
                                                onCentroidChanged: if (active) board.follow(centroid.scenePosition)
                                            }
                                        }
                                    }
                                }

                                // As wide as its label and 12 points either side, at the
                                // column's leading edge.
                                Unavailable {
                                    objectName: "board-add-task"
                                    x: 6
                                    width: addTaskLabel.implicitWidth + 24
                                    height: 34
                                    text: qsTr("Add task")
                                    unavailableReason: board.viewModel.addTaskHelp
                                    unavailableHint: board.viewModel.taskHint
                                    background: Item {}
                                    contentItem: Item {
                                        Row {
                                            id: addTaskLabel
                                            anchors.centerIn: parent
                                            spacing: 7
                                            Icon {
                                                anchors.verticalCenter: parent.verticalCenter
                                                name: "plus"
                                                size: 11
                                                color: Theme.secondaryText
                                            }
                                            Text {
                                                text: qsTr("Add task")
                                                font: Theme.font("caption")
                                                color: Theme.secondaryText
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Puts the drag preview under the pointer.
    function follow(scenePoint) {
        const p = board.mapFromItem(null, scenePoint.x, scenePoint.y)
        ghost.x = p.x - ghost.Drag.hotSpot.x
        ghost.y = p.y - ghost.Drag.hotSpot.y
    }
}
