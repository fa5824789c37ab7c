// The template gallery over the whole canvas: a row of rooms, one per template, the room in front
// with its intro panel and a sliver of the next; template pills across the top (a sliding
// highlight behind the selected one) and Skip where there is room for it; the start pill while the
// room is widened. With no template, a plain welcome with "Get started". Its controls are plain
// buttons (Tab, Return and Space); it has no shortcut of its own. Every position comes from the
// view model; this file lays them out and animates between them.
//
//   OnboardingView { anchors.fill: parent; viewModel: canvas.onboarding }
import QtQuick
import QtQuick.Shapes
import Velnor
import "../design"

FocusScope {
    id: root

    required property OnboardingViewModel viewModel
    // Off, every change shows at once (still pictures). Reduced motion leaves the gallery's
    // spring and the glow's change as they are.
    property bool motion: true
    readonly property real k: Theme.dark ? 0.2 : 1.0

    objectName: "onboarding-view"
    focus: true
    onWidthChanged: layOut()
    onHeightChanged: layOut()
    Component.onCompleted: layOut()

    // A new size places everything at once; only the user's own changes move.
    property bool resizing: false
    function layOut() {
        if (!viewModel)
            return
        resizing = true
        viewModel.setViewport(width, height)
        resizing = false
    }

    function tinted(c, a) { return Theme.current.withOpacity(c, c.a * a) }

    // Every change of the selection or of a room's widening moves the rooms, the intro panel,
    // the start pill and the pill highlight on one spring: response 0.45 s, critically damped
    // (no overshoot).
    readonly property bool roomMotion: motion && !resizing

    // The spring's own curve: from rest, a critically damped spring of response 0.45 s (w =
    // 2 pi / 0.45, stiffness w^2, damping 2w) has covered 1 - (1 + wt)e^(-wt) of the way at t.
    // Drawn by cubic pieces that meet the curve and its slope at 0, 30, 70, 120, 190, 280, 400,
    // 550 and 700 ms (within 0.1 % of the way throughout), ending at 700 ms, where 0.06 % of the
    // way is left.
    component RoomSpring: NumberAnimation {
        duration: 700
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.0143, 0.0000, 0.0286, 0.0282, 0.0429, 0.0667,
                             0.0619, 0.1180, 0.0810, 0.1875, 0.1000, 0.2559,
                             0.1238, 0.3415, 0.1476, 0.4261, 0.1714, 0.4991,
                             0.2048, 0.6013, 0.2381, 0.6818, 0.2714, 0.7427,
                             0.3143, 0.8209, 0.3571, 0.8687, 0.4000, 0.9016,
                             0.4571, 0.9453, 0.5143, 0.9636, 0.5714, 0.9753,
                             0.6429, 0.9899, 0.7143, 0.9935, 0.7857, 0.9960,
                             0.8571, 0.9985, 0.9286, 0.9990, 1.0000, 1.0000]
    }

    // ---- background ------------------------------------------------------------------------
    Rectangle {
        anchors.fill: parent
        color: Theme.backdropWash
        // The pointer over the gallery is over nothing of the workspace under it: no control
        // there shows its hover or its tooltip.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
    }
    Shape {
        id: glow
        objectName: "onboarding-glow"
        anchors.fill: parent
        visible: !root.viewModel.showsFallback
        // Eased only when another template is chosen; any other change of the tint (the
        // appearance) is taken at once.
        readonly property color target: root.tinted(root.viewModel.tintBase, 0.34 * root.k)
        property color base
        property int easedFor: -1
        Component.onCompleted: {
            base = target
            easedFor = root.viewModel.selectedIndex
        }
        onTargetChanged: Qt.callLater(glow.follow)
        function follow() {
            const chosen = root.viewModel.selectedIndex !== easedFor
            easedFor = root.viewModel.selectedIndex
            if (chosen && root.motion) {
                glowEase.from = base
                glowEase.to = target
                glowEase.restart()
            } else {
                glowEase.stop()
                base = target
            }
        }
        ColorAnimation {
            id: glowEase
            target: glow
            property: "base"
            duration: 500
            easing.type: Easing.InOutQuad
        }
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: glow.width * 0.35
                centerY: glow.height * 0.6
                focalX: centerX
                focalY: centerY
                centerRadius: 760
                focalRadius: 60
                GradientStop { position: 0; color: glow.base }
                GradientStop { position: 1; color: root.tinted(root.viewModel.tintSecondary, 0) }
            }
            startX: 0; startY: 0
            PathLine { x: glow.width; y: 0 }
            PathLine { x: glow.width; y: glow.height }
            PathLine { x: 0; y: glow.height }
            PathLine { x: 0; y: 0 }
        }
    }

    // ---- the tab strip: first in the focus chain, drawn above the rooms ----------------------
    Item {
        id: tabStrip
        z: 3
        y: 10
        width: root.width
        height: 64
        visible: !root.viewModel.showsFallback

        // The highlight's shadow, outside the row's box, which would cut it flat along the
        // capsule's bottom: it follows the capsule as the row scrolls, and is cut only at the
        // row's ends, and only while the row scrolls.
        Item {
            objectName: "template-pill-shadow-box"
            id: shadowBox
            readonly property real spill: 20
            readonly property real side: pillScroller.overflows ? 0 : spill
            x: pillScroller.x - side
            y: pillScroller.y - spill
            width: pillScroller.width + 2 * side
            height: pillScroller.height + 2 * spill
            clip: pillScroller.overflows
            SoftShadow {
                objectName: "template-pill-shadow"
                x: shadowBox.side + pillScroller.contentItem.x + highlight.x
                y: shadowBox.spill
                width: highlight.width
                height: highlight.height
                visible: highlight.visible
                radius: 17
                blur: 10
                offsetY: 3
                color: Theme.current.shadowInk(0.1)
            }
        }
        Flickable {
            id: pillScroller
            objectName: "template-pills"
            // Centred; the row scrolls where it does not fit the strip (beside Skip, when Skip is
            // there), with a chevron at each end that has pills beyond it, so every template's
            // tab can be seen and reached.
            readonly property real room: root.width - 2 * ((skip.visible ? skip.width + 28 : 0) + 12)
            readonly property bool overflows: pillRow.width > room
            width: Math.min(pillRow.width, overflows ? room - 2 * 34 : room)
            height: 34
            x: (root.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            contentWidth: pillRow.width
            contentHeight: height
            clip: true
            interactive: pillRow.width > width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds

            function reveal(item) {
                if (!item)
                    return
                if (item.x < contentX)
                    contentX = item.x
                else if (item.x + item.width > contentX + width)
                    contentX = item.x + item.width - width
            }
            function page(forward) {
                const to = contentX + (forward ? 1 : -1) * width * 0.8
                contentX = Math.max(0, Math.min(to, contentWidth - width))
            }
            // Whichever way a template is chosen (its pill, its card, a key), its pill is shown.
            Connections {
                target: root.viewModel
                function onSelectionChanged() {
                    Qt.callLater(() => pillScroller.reveal(pills.itemAt(root.viewModel.selectedIndex)))
                }
            }
            // The wheel scrolls the row sideways.
            WheelHandler {
                enabled: pillScroller.interactive
                orientation: Qt.Vertical
                target: null
                onWheel: (event) => {
                    const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                    pillScroller.contentX = Math.max(0, Math.min(pillScroller.contentX - delta,
                                                    pillScroller.contentWidth - pillScroller.width))
                }
            }

            // One highlight, moved to the selected pill.
            Rectangle {
                id: highlight
                objectName: "template-pill-highlight"
                readonly property Item target: pills.count > 0 ? pills.itemAt(root.viewModel.selectedIndex) : null
                x: target ? target.x : 0
                width: target ? target.width : 0
                height: 34
                radius: 17
                color: Theme.raisedControlFill
                visible: target !== null
                // It slides between pills, never into its first place.
                property bool placed: false
                onTargetChanged: if (target && !placed) Qt.callLater(() => placed = true)
                Behavior on x {
                    enabled: highlight.placed && root.roomMotion
                    RoomSpring {}
                }
                Behavior on width {
                    enabled: highlight.placed && root.roomMotion
                    RoomSpring {}
                }
            }
            Row {
                id: pillRow
                spacing: 6
                // Its measured width decides whether Skip fits beside it.
                onWidthChanged: root.viewModel.setPillsWidth(width)
                Component.onCompleted: root.viewModel.setPillsWidth(width)
                Repeater {
                    id: pills
                    model: root.viewModel.pills
                    ButtonBase {
                        id: pill
                        required property int index
                        required property string templateID
                        required property string title
                        required property bool selected
                        objectName: "pill:" + templateID
                        text: title
                        height: 34
                        implicitWidth: label.implicitWidth + 28
                        // A tab of the gallery's templates, the shown one selected.
                        readonly property int accessibleRole: Accessible.PageTab
                        Accessible.selected: selected
                        // Only the capsule takes the pointer.
                        containmentMask: CapsuleHitShape { target: pill }
                        background: Item {}
                        contentItem: Text {
                            id: label
                            text: pill.title
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: Theme.roundedFont(13, pill.selected ? "semibold" : "regular")
                            color: pill.selected ? Theme.primaryText : Theme.secondaryText
                        }
                        onClicked: root.viewModel.selectTemplate(index)
                        onActiveFocusChanged: if (activeFocus) pillScroller.reveal(pill)
                    }
                }
            }
        }

        IconButton {
            objectName: "template-pills-back"
            visible: pillScroller.overflows && pillScroller.contentX > 0.5
            anchors.right: pillScroller.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.left"
            symbolSize: 11
            accessibleName: qsTr("Earlier templates")
            focusPolicy: Qt.NoFocus
            onClicked: pillScroller.page(false)
        }
        IconButton {
            objectName: "template-pills-forward"
            visible: pillScroller.overflows
                     && pillScroller.contentX + pillScroller.width < pillScroller.contentWidth - 0.5
            anchors.left: pillScroller.right
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.right"
            symbolSize: 11
            accessibleName: qsTr("More templates")
            focusPolicy: Qt.NoFocus
            onClicked: pillScroller.page(true)
        }

        // Skip only where more than 84 points are left on each side of the centred pills.
        ButtonBase {
            id: skip
            objectName: "onboarding-skip"
            visible: root.viewModel.showsSkip
            anchors.right: parent.right
            anchors.rightMargin: 28
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Skip")
            implicitWidth: skipLabel.implicitWidth + 16
            implicitHeight: skipLabel.implicitHeight + 12
            cornerRadius: 6
            background: Item {}
            contentItem: Text {
                id: skipLabel
                text: skip.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Theme.font("caption")
                color: Theme.secondaryText
            }
            onClicked: root.viewModel.skip()
        }
    }

    // ---- the rooms ---------------------------------------------------------------------------
    Item {
        id: gallery
        anchors.fill: parent
        visible: !root.viewModel.showsFallback

        DragHandler {
            id: drag
            target: null
            dragThreshold: 24
            property vector2d moved
            onTranslationChanged: moved = translation
            onActiveChanged: if (!active) root.viewModel.endDrag(moved.x, moved.y)
        }

        Repeater {
            model: root.viewModel.rooms
            Item {
                id: room
                required property int index
                required property string templateID
                required property real cardX
                required property real cardWidth
                required property real cardOpacity
                required property bool interactive
                required property color tintBase
                required property color tintSecondary
                objectName: "room:" + templateID
                x: cardX
                y: root.viewModel.cardTop
                width: cardWidth
                height: root.viewModel.cardHeight
                opacity: cardOpacity
                visible: opacity > 0
                Behavior on x { enabled: root.roomMotion; RoomSpring {} }
                Behavior on width { enabled: root.roomMotion; RoomSpring {} }
                Behavior on opacity { enabled: root.roomMotion; RoomSpring {} }

                // Only the rooms that can be seen are made: the front one and its neighbours.
                Loader {
                    anchors.fill: parent
                    active: room.visible
                    sourceComponent: TemplateWorkspaceCard {
                        viewModel: root.viewModel
                        roomIndex: room.index
                        interactive: room.interactive
                        tintBase: room.tintBase
                        tintSecondary: room.tintSecondary
                        motion: root.motion
                    }
                }
                // A press on a neighbouring room brings it in front.
                TapHandler {
                    enabled: !room.interactive
                    onTapped: root.viewModel.activateRoom(room.index)
                }
            }
        }

        // The selected template's panel: one made for that template, in place of the last one.
        Item {
            id: introHolder
            objectName: "intro-place"
            x: root.viewModel.introX
            y: root.viewModel.cardTop
            width: 300
            height: root.viewModel.cardHeight
            opacity: root.viewModel.introOpacity
            visible: opacity > 0
            enabled: opacity === 1
            Behavior on x { enabled: root.roomMotion; RoomSpring {} }
            Behavior on opacity { enabled: root.roomMotion; RoomSpring {} }
            Loader {
                id: introPanel
                readonly property string templateID: root.viewModel.introKey
                anchors.fill: parent
                active: templateID.length > 0
                // Another template: the panel goes, and one of the new template's takes its place.
                onTemplateIDChanged: {
                    active = false
                    active = templateID.length > 0
                }
                sourceComponent: Component {
                    TemplateIntroPanel {
                        objectName: "intro-panel"
                        readonly property string templateID: introPanel.templateID
                        viewModel: root.viewModel
                    }
                }
            }
        }

        // The start pill comes and goes on the rooms' spring, fading while it moves 8 points;
        // the pill itself keeps only its press feedback.
        Item {
            id: startPillFade
            objectName: "start-pill-fade"
            anchors.horizontalCenter: parent.horizontalCenter
            y: root.viewModel.startPillY + (root.viewModel.immersed ? 0 : 8)
            width: startPill.width
            height: startPill.height
            opacity: root.viewModel.immersed ? 1 : 0
            visible: opacity > 0
            Behavior on y { enabled: root.roomMotion; RoomSpring {} }
            Behavior on opacity { enabled: root.roomMotion; RoomSpring {} }

            TryWorkspacePillButton {
                id: startPill
                objectName: "start-pill"
                enabled: root.viewModel.immersed
                // Left out of the fade: that is the spring's alone.
                disabledOpacity: 1
                text: qsTr("Start this space")
                pillFill: root.viewModel.startFill
                pillText: root.viewModel.startText
                onClicked: root.viewModel.startSpace()
            }
        }
    }

    // ---- no template: the plain welcome --------------------------------------------------------
    Loader {
        anchors.fill: parent
        active: root.viewModel.showsFallback
        sourceComponent: Item {
            ButtonBase {
                id: fallbackSkip
                objectName: "fallback-skip"
                anchors.right: parent.right
                anchors.rightMargin: 28
                y: 24
                text: qsTr("Skip")
                implicitWidth: fallbackSkipLabel.implicitWidth + 16
                implicitHeight: fallbackSkipLabel.implicitHeight + 12
                cornerRadius: 6
                background: Item {}
                contentItem: Text {
                    id: fallbackSkipLabel
                    text: fallbackSkip.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
                onClicked: root.viewModel.skip()
            }
            // Centred in the room under the bar that holds Skip.
            Column {
                objectName: "fallback-content"
                readonly property real barBottom: fallbackSkip.y + fallbackSkip.height
                anchors.horizontalCenter: parent.horizontalCenter
                y: barBottom + (parent.height - barBottom - height) / 2
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("See what's possible")
                    font: Theme.font("serifDisplayLarge")
                    color: Theme.primaryText
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 12
                    text: qsTr("Velnor in action. Real examples of work people\nhanded off \u2014 start to finish.")
                    horizontalAlignment: Text.AlignHCenter
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(fontInfo.pixelSize * 1.2 + 3)
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
                Item { width: 1; height: 34 }
                TryWorkspacePillButton {
                    objectName: "get-started"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Get started")
                    pillFill: root.viewModel.startFill
                    pillText: root.viewModel.startText
                    onClicked: root.viewModel.getStarted()
                }
            }
        }
    }
}
