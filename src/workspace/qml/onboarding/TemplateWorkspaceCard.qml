// One room of the gallery: a miniature workspace over the template's tinted background. The room
// in front shows the template's channel tree and the conversation of the picked channel (only
// the rows in view are built); the other rooms show their background alone.
//
//   TemplateWorkspaceCard { viewModel: gallery; roomIndex: 0; interactive: true; tintBase: ...; tintSecondary: ... }
import QtQuick
import QtQuick.Shapes
import Qt.labs.qmlmodels
import Velnor
import "../design"

Item {
    id: card

    required property OnboardingViewModel viewModel
    // The room's place in the gallery: its channel tree.
    required property int roomIndex
    required property bool interactive
    required property color tintBase
    required property color tintSecondary
    property bool motion: true
    // The light tints are strong; in the dark appearance they are a fifth as strong.
    readonly property real k: Theme.dark ? 0.2 : 1.0
    readonly property real sidebarWidth: 272

    function tinted(c, a) { return Theme.current.withOpacity(c, c.a * a) }

    SoftShadow {
        anchors.fill: parent
        // Its middle and sides are one line of the picture stretched, so filtering changes
        // nothing there; unfiltered, the room's whole area under it, repainted with every frame
        // of a scrolling conversation, is a plain copy.
        smooth: false
        radius: 24
        blur: 24
        offsetY: 10
        color: Theme.current.shadowInk(0.05)
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 24
        clip: true
        color: Theme.current.frost(0.65)
        // The tint runs from the top-leading corner to the bottom centre, so the room's two
        // colours lean across it rather than lying in bands; a Rectangle's gradient is only
        // vertical or horizontal, hence the shape.
        Shape {
            id: tint
            objectName: "card-tint"
            anchors.fill: parent
            readonly property real r: 24
            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0
                    y1: 0
                    x2: tint.width / 2
                    y2: tint.height
                    GradientStop { position: 0; color: card.tinted(card.tintBase, 0.55 * card.k) }
                    GradientStop { position: 0.5; color: card.tinted(card.tintSecondary, 0.28 * card.k) }
                    GradientStop { position: 1; color: Theme.current.frost(0.06) }
                }
                startX: tint.r
                startY: 0
                PathLine { x: tint.width - tint.r; y: 0 }
                PathArc { x: tint.width; y: tint.r; radiusX: tint.r; radiusY: tint.r }
                PathLine { x: tint.width; y: tint.height - tint.r }
                PathArc { x: tint.width - tint.r; y: tint.height; radiusX: tint.r; radiusY: tint.r }
                PathLine { x: tint.r; y: tint.height }
                PathArc { x: 0; y: tint.height - tint.r; radiusX: tint.r; radiusY: tint.r }
                PathLine { x: 0; y: tint.r }
                PathArc { x: tint.r; y: 0; radiusX: tint.r; radiusY: tint.r }
            }
        }
    }

    // The channel tree and the conversation exist only in the room in front, and in a room
    // still fading them out, which keeps its rows and its conversation as they were: a neighbour
    // shows its background alone, so it makes nothing more.
    Loader {
        id: content
        objectName: "room-content"
        anchors.fill: parent
        visible: opacity > 0
        enabled: card.interactive
        active: card.interactive || visible
        opacity: card.interactive ? 1 : 0
        Behavior on opacity {
            enabled: card.motion
            SequentialAnimation {
                PauseAnimation { duration: card.interactive ? 120 : 0 }
                NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
            }
        }
        // Made at the room's size, so no row is laid out first at a passing one.
        sourceComponent: Item {
            id: roomContent
            width: content.width
            height: content.height

            // The conversation in place; those it replaced are leaving.
            property Item shownChat: null
            // Follows the front room's conversation: a picked channel's comes in its own list
            // while the list it replaces leaves, each on its own. A room no longer in front keeps
            // what it shows while it fades.
            function follow() {
                if (!card.interactive)
                    return
                const key = card.viewModel.conversationKey
                if (shownChat && shownChat.key === key)
                    return
                const arriving = shownChat !== null && card.viewModel.conversationReplaces && card.motion
                if (shownChat)
                    shownChat.leave(arriving)
                shownChat = key === "" ? null : chatList.createObject(chatPanel, {
                    key: key,
                    heading: card.viewModel.conversationTitle,
                    arriving: arriving
                })
            }
            Component.onCompleted: follow()
            Connections {
                target: card.viewModel
                function onConversationChanged() { roomContent.follow() }
            }

            // The channel tree, over a tint that fades downwards; its outer corners follow the
            // card's.
            Item {
                id: sidebar
                width: card.sidebarWidth
                height: parent.height
                clip: true
                Rectangle {
                    width: parent.width + 24
                    height: parent.height
                    radius: 24
                    gradient: Gradient {
                        GradientStop { position: 0; color: card.tinted(card.tintBase, 0.34 * card.k) }
                        GradientStop { position: 0.5; color: card.tinted(card.tintSecondary, 0.16 * card.k) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                ListView {
                    id: tree
                    objectName: "channel-tree"
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    topMargin: 30
                    bottomMargin: 18
                    clip: true
                    spacing: 2
                    boundsBehavior: Flickable.StopAtBounds
                    activeFocusOnTab: false
                    model: card.viewModel.roomChannelTree(card.roomIndex)
                    delegate: OnboardingSidebarRow {
                        required property var model
                        width: tree.width
                        nodeID: model.nodeID
                        name: model.name
                        kind: model.kind
                        depth: model.depth
                        hasChildren: model.hasChildren
                        selected: model.selected
                        onClicked: card.viewModel.pickChannel(nodeID)
                        onActiveFocusChanged: if (activeFocus) tree.positionViewAtIndex(model.index, ListView.Contain)
                    }
                }
            }

            // The conversation: a frosted panel held 10 points in from the room's top, bottom and
            // trailing edges, and over it the conversation, which takes the whole room beside the
            // tree, so its rows scroll out at the room's edges and its column is centred in it.
            Rectangle {
                objectName: "chat-frost"
                x: sidebar.width
                y: 10
                width: parent.width - sidebar.width - 10
                height: parent.height - 20
                radius: 20
                color: Theme.current.frost(0.72)
            }
            Item {
                id: chatPanel
                objectName: "chat-panel"
                x: sidebar.width
                width: parent.width - sidebar.width
                height: parent.height

                // The conversation is identified by its channel: a picked channel's comes in its
                // own list, fading in while it rises the last 6 points into place, while each
                // list it replaces, rows, title and scroll position kept, fades out sinking 6
                // points and is gone once it has left.
                Component {
                    id: chatList
                    ListView {
                        id: chat
                        required property string key
                        required property string heading
                        required property bool arriving
                        property bool leaving: false
                        objectName: leaving ? "chat-rows-leaving" : "chat-rows"
                        anchors.fill: parent
                        clip: true
                        z: leaving ? 0 : 1
                        enabled: !leaving
                        visible: opacity > 0
                        spacing: 20
                        topMargin: 30
                        bottomMargin: 40
                        reuseItems: true
                        boundsBehavior: Flickable.StopAtBounds
                        readonly property real columnWidth: Math.min(720, width - 88)
                        readonly property real columnX: (width - columnWidth) / 2
                        model: card.viewModel.conversationRowsFor(chat)

                        opacity: arriving ? 0 : 1
                        property real offsetY: arriving ? 6 : 0
                        transform: Translate { y: chat.offsetY }

                        function leave(animated) {
                            leaving = true
                            arrival.stop()
                            if (animated)
                                departure.start()
                            else
                                destroy()
                        }
                        ParallelAnimation {
                            id: arrival
                            running: chat.arriving
                            NumberAnimation {
                                target: chat; property: "opacity"; to: 1
                                duration: 280; easing.type: Easing.InOutQuad
                            }
                            NumberAnimation {
                                target: chat; property: "offsetY"; to: 0
                                duration: 280; easing.type: Easing.InOutQuad
                            }
                        }
                        ParallelAnimation {
                            id: departure
                            NumberAnimation {
                                target: chat; property: "opacity"; to: 0
                                duration: 280; easing.type: Easing.InOutQuad
                            }
                            NumberAnimation {
                                target: chat; property: "offsetY"; to: 6
                                duration: 280; easing.type: Easing.InOutQuad
                            }
                            onFinished: chat.destroy()
                        }

                        // From the top, the 30 points above the title included
                        // (positionViewAtBeginning alone leaves the top margin out).
                        Component.onCompleted: Qt.callLater(chat.toTop)
                        function toTop() {
                            positionViewAtBeginning()
                            contentY = originY - topMargin
                        }

                        header: Item {
                            width: chat.width
                            height: title.height + 24
                            Text {
                                id: title
                                objectName: chat.leaving ? "chat-title-leaving" : "chat-title"
                                x: chat.columnX
                                width: chat.columnWidth
                                text: chat.heading
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.roundedFont(14, "semibold")
                                color: Theme.primaryText
                            }
                        }

                        delegate: DelegateChooser {
                            role: "kind"
                            DelegateChoice {
                                roleValue: OnboardingKind.Event
                                EventLineView { x: chat.columnX; width: chat.columnWidth }
                            }
                            DelegateChoice {
                                roleValue: OnboardingKind.TaskChip
                                TaskChipLineView { x: chat.columnX; width: chat.columnWidth }
                            }
                            DelegateChoice {
                                roleValue: OnboardingKind.SourceCard
                                SourceCardView {
                                    x: chat.columnX
                                    width: chat.columnWidth
                                    viewModel: card.viewModel
                                }
                            }
                            // Text, structured bodies and tables.
                            DelegateChoice {
                                OnboardingMessageRow { x: chat.columnX; width: chat.columnWidth }
                            }
                        }
                    }
                }
            }
        }
    }
}
