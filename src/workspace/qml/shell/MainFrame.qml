import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The root view of a mounted workspace: the ambient background over the whole window, the
// left-column underlay, and the canvas laid out at the design size and scaled uniformly into the
// window. The canvas has one slot per column (rail, sidebar, tabs over the canvas proper, detail
// column); a slot nobody fills shows its placeholder or stays empty.
Item {
    id: frame

    required property MainFrameViewModel viewModel
    // The views of the slots; absent ones keep the placeholder (sidebar, canvas) or nothing.
    property Component railView: null
    property Component sidebarView: null
    property Component tabsView: null
    property Component canvasView: null
    property Component detailView: null
    // The signed-in account's row over the foot of the left column; none: no row.
    property Component accountRowView: null
    // The canvas drawn blurred by this many design points (a modal panel is up over it); at 0 it
    // is drawn as it is, with nothing extra made.
    property real blurRadius: 0

    // Where keyboard focus last stood in the primary chrome ("toggle", "rail", "sidebar", or ""
    // outside it), so a collapse or an expansion of the sidebar can move it to the sidebar toggle.
    // Focus that falls out of a hidden sidebar onto no control leaves the zone as it was.
    property string chromeFocusZone: ""
    readonly property Item focusedItem: frame.Window.activeFocusItem
    onFocusedItemChanged: {
        const item = frame.focusedItem
        if (!item)
            return
        const zone = frame.zoneOf(item)
        if (zone !== "" || item.activeFocusOnTab)
            frame.chromeFocusZone = zone
        // The anchor the focus stands on, kept the same way: the frame of the next workspace
        // starts from it.
        const anchor = frame.chromeAnchorOf(item)
        if (anchor !== "" || item.activeFocusOnTab)
            frame.viewModel.chromeFocusAnchor = anchor
    }
    // The anchor of the chrome stop that holds the item: a channel row's for the list.
    function chromeAnchorOf(item) {
        for (let at = item; at && at !== frame; at = at.parent) {
            if (typeof at.chromeAnchor !== "string" || at.chromeAnchor === "")
                continue
            if (at.chromeAnchor !== "row")
                return at.chromeAnchor
            const view = sidebarContent.item
            return view && view.sidebar ? view.sidebar.rowAnchor(at.currentIndex) : ""
        }
        return ""
    }
    // Once the frame of a newly shown workspace is up, the focus the chrome had in the workspace
    // before goes back on the same control, where it is still in the Tab order.
    function focusCarriedChromeAnchor() {
        const carried = frame.viewModel.takeCarriedChromeFocus()
        if (carried === "")
            return
        const view = sidebarContent.item
        const kept = view && view.sidebar ? view.sidebar.sanitizedChromeAnchor(carried) : carried
        if (kept !== "")
            frame.focusChromeAnchor(kept)
    }
    readonly property bool sidebarCollapsed: frame.viewModel.sidebarCollapsed
    onSidebarCollapsedChanged: {
        if (frame.viewModel.focusAfterSidebarChange(frame.chromeFocusZone) !== "toggle")
            return
        const toggle = frame.shownItemNamed(rail.item, "sidebar-toggle")
        if (toggle)
            toggle.forceActiveFocus(Qt.TabFocusReason)
    }
    // In the rail only the destinations count: focus on the workspace menu trigger stands on no
    // anchor of the chrome and stays where it is.
    function zoneOf(item) {
        for (let at = item; at; at = at.parent) {
            if (at.objectName === "sidebar-toggle")
                return "toggle"
            if (typeof at.chromeAnchor === "string" && at.chromeAnchor.startsWith("rail-"))
                return "rail"
            if (at === rail)
                return ""
            if (at === sidebar || at === accountRow)
                return "sidebar"
        }
        return ""
    }
    // The primary chrome's Tab order: each of its stops hands Tab and Shift+Tab here, the
    // sidebar's view model names the next stop (a stop that cannot take focus now, such as an
    // unavailable destination, is stepped over), and past either end of the order the window's
    // chain goes on outside the chrome. No wrap-around.
    function chromeStep(anchor, forward) {
        const view = sidebarContent.item
        const sidebarModel = view && view.sidebar ? view.sidebar : null
        const from = frame.Window.activeFocusItem
        if (!sidebarModel || anchor === "" || !from)
            return false
        let at = anchor
        for (let guard = 0; guard < 512; ++guard) {
            at = sidebarModel.chromeAnchorAfter(at, forward)
            if (at === "")
                return frame.leaveChrome(from, forward)
            if (frame.focusChromeAnchor(at))
                return true
        }
        return false
    }
    function focusChromeAnchor(anchor) {
        if (anchor.startsWith("row-")) {
            const list = frame.shownItemNamed(sidebarContent.item, "channelList")
            return list !== null && list.enabled && list.activeFocusOnTab
                   && list.focusAnchor(anchor)
        }
        const item = frame.shownChromeStop(rail.item, anchor)
                     || frame.shownChromeStop(sidebarContent.item, anchor)
        if (!item || !item.enabled || !item.activeFocusOnTab)
            return false
        item.forceActiveFocus(Qt.TabFocusReason)
        return item.activeFocus
    }
    function shownChromeStop(root, anchor) {
        if (!root || !root.visible)
            return null
        if (root.chromeAnchor === anchor)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = frame.shownChromeStop(root.children[i], anchor)
            if (found)
                return found
        }
        return null
    }
    // Whether the item is one of the chrome's stops or inside one.
    function inChrome(item) {
        for (let at = item; at && at !== frame; at = at.parent) {
            if (typeof at.chromeAnchor === "string" && at.chromeAnchor !== "")
                return true
        }
        return false
    }
    function leaveChrome(from, forward) {
        let item = from
        for (let guard = 0; guard < 4096; ++guard) {
            item = item.nextItemInFocusChain(forward)
            if (!item || item === from)
                return false
            if (!frame.inChrome(item)) {
                item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return true
            }
        }
        return false
    }
    function shownItemNamed(root, name) {
        if (!root || !root.visible)
            return null
        if (root.objectName === name)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = frame.shownItemNamed(root.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Binding {
        target: frame.viewModel
        property: "viewportWidth"
        value: frame.width
    }
    Binding {
        target: frame.viewModel
        property: "viewportHeight"
        value: frame.height
    }

    // The window's own background moves it when dragged (MainWindow).
    AmbientBackground {
        anchors.fill: parent
        themeIndex: frame.viewModel.backgroundIndex
    }

    // It follows the sidebar column as it moves: at rest its width is the frame's underlay width.
    Rectangle {
        objectName: "left-column-underlay"
        width: (rail.width + sidebar.width) * canvas.scale
        height: parent.height
        color: frame.viewModel.underlayFilled ? Theme.navigationSurface : "transparent"
    }

    Item {
        id: canvas

        objectName: "workspace-canvas"
        width: frame.viewModel.layoutWidth
        height: frame.viewModel.layoutHeight
        transformOrigin: Item.TopLeft
        scale: frame.viewModel.scale

        // The left column's own fill, behind the rail and the sidebar. It lies over the underlay
        // at rest, but being part of the canvas it is blurred with the column while a modal panel
        // is up, so the column's edge softens into the panel beside it as the rest does.
        Rectangle {
            objectName: "left-column-fill"
            width: rail.width + sidebar.width
            height: parent.height
            color: frame.viewModel.underlayFilled ? Theme.navigationSurface : "transparent"
        }

        Loader {
            id: rail

            objectName: "rail-slot"
            width: frame.viewModel.railWidth
            height: parent.height
            sourceComponent: frame.railView
            onLoaded: if (item.chromeNavigator !== undefined) item.chromeNavigator = frame
        }

        // The sidebar keeps its full width and only its visible frame narrows: the slot clips it,
        // anchored at its trailing edge, so collapsing slides it out under the clip instead of
        // squeezing its rows.
        Item {
            id: sidebar

            // Read by the accessibility layer (services/accessible_item_states.h).
            property bool accessibleCovered: frame.viewModel.sidebarCollapsed

            objectName: "sidebar-slot"
            x: rail.width
            width: frame.viewModel.sidebarWidth
            height: parent.height
            visible: width > 0
            clip: true
            // Collapsed, it takes no click and is out of the accessibility tree from the moment
            // the flag flips, while it still slides out under the clip.
            enabled: !frame.viewModel.sidebarCollapsed
            // The toggle collapses and expands it on the sidebar spring; what follows its edge
            // (the tabs, the canvas, the underlay) moves with it.
            Behavior on width {
                enabled: frame.viewModel.sidebarAnimated
                NumberAnimation {
                    duration: Theme.sidebarSpringMs
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: Theme.sidebarSpringCurve
                }
            }

            Loader {
                id: sidebarContent

                objectName: "sidebar-content"
                anchors.right: parent.right
                width: frame.viewModel.sidebarFullWidth
                height: parent.height
                sourceComponent: frame.sidebarView ? frame.sidebarView : sidebarPlaceholder
                onLoaded: if (item.chromeNavigator !== undefined) item.chromeNavigator = frame
            }
        }

        // Who is signed in, over the foot of the whole left column (the rail keeps its bottom
        // free for it): in a frame as wide as the expanded column, 14 in from its leading edge,
        // 10 short of its trailing one and 8 above the bottom; only while the sidebar is
        // expanded, fading as the sidebar moves. After the sidebar in the tree, so Tab comes to
        // it past the last channel row.
        Loader {
            id: accountRow

            readonly property bool shown: !frame.viewModel.sidebarCollapsed

            objectName: "account-row-slot"
            x: 14
            width: frame.viewModel.railWidth + frame.viewModel.sidebarFullWidth - 14 - 10
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            active: frame.accountRowView !== null
            sourceComponent: frame.accountRowView
            enabled: shown
            opacity: shown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                enabled: frame.viewModel.sidebarAnimated
                NumberAnimation {
                    duration: Theme.sidebarSpringMs
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: Theme.sidebarSpringCurve
                }
            }
        }

        Loader {
            id: detail

            objectName: "detail-slot"
            anchors.right: parent.right
            width: item ? item.implicitWidth : 0
            height: parent.height
            sourceComponent: frame.detailView
        }

        Item {
            id: main

            anchors.left: sidebar.right
            anchors.right: detail.left
            height: parent.height

            Loader {
                id: tabs

                objectName: "tabs-slot"
                width: parent.width
                height: item ? item.implicitHeight : 0
                sourceComponent: frame.tabsView
            }

            Loader {
                objectName: "canvas-slot"
                anchors.top: tabs.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                sourceComponent: frame.canvasView ? frame.canvasView : canvasPlaceholder
            }
        }
    }

    Loader {
        objectName: "canvas-blur"
        active: frame.blurRadius > 0
        width: canvas.width
        height: canvas.height
        transformOrigin: Item.TopLeft
        scale: canvas.scale
        sourceComponent: BlurredCopy {
            source: canvas
            radius: frame.blurRadius
        }
    }

    Component.onCompleted: {
        viewModel.canvasShown()
        frame.focusCarriedChromeAnchor()
    }

    Component {
        id: sidebarPlaceholder

        Item {
            Label {
                objectName: "sidebar-placeholder"
                anchors.centerIn: parent
                width: parent.width - 32
                text: qsTr("Channels: %1").arg(frame.viewModel.channelCount)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Theme.secondaryText
                font.pixelSize: 14
            }
        }
    }

    Component {
        id: canvasPlaceholder

        Item {
            Label {
                objectName: "canvas-placeholder"
                anchors.centerIn: parent
                width: parent.width - 64
                text: frame.viewModel.selectedChannelName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: Theme.primaryText
                font.pixelSize: 22
            }
        }
    }
}
