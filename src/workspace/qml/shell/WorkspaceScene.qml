import QtQuick
import Velnor
import "../conversation"
import "../search"
import "../sidebar"

// The mounted workspace as the window shows it, and as design-QA capture renders it: the main
// frame with the views of its slots, and the layers above it (search, the agent profile,
// onboarding, the toast, the agent passport, the invite window, the new-channel sheet), or in
// place of all of it the settings page while settings are presented.
// The layers' views are named by file and compiled the first time they are shown: named as types
// here, each would be compiled with the scene, for a first frame that shows none of them.
Item {
    id: scene

    required property MainFrameViewModel mainFrame
    required property ChannelSidebarViewModel sidebar
    required property ConversationViewModel conversation
    // The rail and the shell's layers; a scene without them shows the frame alone.
    property IconRailViewModel rail: null
    property ShellViewModel shell: null
    // The sidebar's account row and the new-message canvas; a scene without them leaves them out.
    property SidebarAccountRowViewModel accountRow: null
    property NewMessageCanvasViewModel newMessage: null
    // The canvas's content area (the secondary panel around the detail column) and the views it
    // places; a scene without it shows the conversation alone.
    property WorkspaceCanvasViewModel canvas: null
    // The settings page, shown in place of the whole canvas while it is presented; none: never.
    property SettingsViewModel settings: null
    // The search overlay, the first layer over the frame; none: the scene has no search.
    property SearchOverlayViewModel searchOverlay: null
    property Component railView: rail ? railComponent : null
    // Design-QA capture draws the scene as a picture and never shows it: false there.
    property bool shownOnScreen: true
    // The scene's first frame is on screen. What that frame would not show (a layer that only
    // begins to fade in) is made after it, so the frame waits only on what it draws.
    property bool firstFrameShown: !shownOnScreen
    Connections {
        target: scene.firstFrameShown ? null : scene.Window.window
        // Once the frame's own handlers have run: the frame is already on screen.
        function onFrameSwapped() { Qt.callLater(() => { scene.firstFrameShown = true }) }
    }

    // Each time the workspace comes on screen, at first and again when the settings page gives
    // it back, a workspace whose onboarding is not done opens on the template gallery.
    function workspaceShown() {
        if (scene.shownOnScreen && scene.canvas !== null)
            scene.canvas.onboarding.workspaceShown()
    }
    Component.onCompleted: if (!settingsLayer.presenting) workspaceShown()

    // Motion the user did not ask to see is not shown: the desktop's reduce-motion setting and the
    // workspace's own motion switch both turn the layers' movement off.
    readonly property bool motionAllowed: !Theme.reduceMotion
                                          && (!shell || shell.motionEffectsActive)
    // The frame's own cross-fades (search, the toast, a channel switch, the settings page) stop
    // only for the desktop's reduce-motion setting: the workspace's motion switch quiets the
    // views that follow it, not these.
    readonly property bool crossfadeAllowed: !Theme.reduceMotion

    // A modal layer is up: what it covers leaves the accessibility tree (it stays drawn).
    readonly property bool modalLayerShown: settingsLayer.presenting || inviteLayer.presented
                                            || searchLayer.presented
                                            || onboardingLayer.presented || profileLayer.presented
                                            || shipItLayer.presented
                                            || passportLayer.presented
                                            || (scene.shell !== null && scene.shell.newChannelPresented)
                                            || menuShown || calendarSheetShown
    // The account and workspace menus take the keyboard while they are up, and the new-event
    // sheet is modal: what they cover is out of the tree as under the layers above.
    readonly property bool menuShown:
        (scene.accountRow !== null && scene.accountRow.isMenuPresented)
        || (scene.rail !== null && scene.rail.menuTrigger !== null
            && scene.rail.menuTrigger.menuPresented)
    readonly property bool calendarSheetShown:
        scene.canvas !== null && scene.canvas.detailPage === WorkspaceCanvasViewModel.Calendar
        && scene.canvas.calendar.sheetOpen

    // The workspace body: the frame and every layer over it. While the settings page is up the
    // body is not shown at all (nothing of it draws over the page or takes a key or a click),
    // and the two cross-fade when settings open and close.
    Item {
        id: body

        objectName: "workspace-body"
        anchors.fill: parent
        opacity: settingsLayer.presenting ? 0 : 1
        visible: opacity > 0
        enabled: !settingsLayer.presenting
        Behavior on opacity {
            enabled: scene.crossfadeAllowed
            NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
        }

        MainFrame {
            id: frameView

            // Read by the accessibility layer (services/accessible_item_states.h).
            property bool accessibleCovered: scene.modalLayerShown
            anchors.fill: parent
            viewModel: scene.mainFrame
            // Blurred while the passport is up: the blur is what marks it as modal.
            blurRadius: 9 * passportLayer.shown
            railView: scene.railView
            sidebarView: sidebarComponent
            accountRowView: scene.accountRow ? accountRowComponent : null
            canvasView: scene.canvas ? panelComponent
                                     : scene.newMessage && scene.newMessage.isActive
                                       ? newMessageComponent : conversationComponent

            // The sidebar toggle, from the menu, its key or either rail, moves the sidebar.
            Connections {
                target: scene.shell
                function onSidebarToggleRequested() { scene.mainFrame.animateNextSidebarChange() }
            }
            Connections {
                target: scene.rail
                function onSidebarToggleRequested() { scene.mainFrame.animateNextSidebarChange() }
            }
        }

        // A channel switch cross-fades the whole frame: the frame as last drawn before the switch
        // (its conversation, header and selected row) fades out over the new one as that comes
        // in. Not under the software renderer: drawing the frame into a picture there leaves
        // the frame's own layers (its buttons' and panels') drawn as they were, so that only the
        // new conversation fades in (below). While nothing fades the picture is kept up with the frame, drawn under it (a
        // picture that is not drawn is not taken), so it holds what was on screen when the
        // switch comes. Taking it draws the whole frame once more, so it is taken again only a
        // moment after the frame has changed (at most four times a second while it keeps
        // changing), not on every frame. It takes no input and is not in the accessibility tree.
        ShaderEffectSource {
            id: channelSwitchPicture

            readonly property bool fading: channelSwitchFade.running
            // How much of the old frame shows over the new one.
            property real share: 0
            // Something was drawn since the picture was last taken.
            property bool stale: true
            // Asked for and not taken yet.
            property bool taking: false
            // Until then (Date.now()), the frames shown are those that taking it draws: the one
            // it is taken in and the repaint of the new picture.
            property real takenUntil: 0
            // The picture shows the frame as it is drawn now.
            readonly property bool current: !stale && !taking

            function take() {
                stale = false
                taking = true
                scheduleUpdate()
            }

            objectName: "channel-switch-picture"
            anchors.fill: frameView
            sourceItem: scene.crossfadeAllowed && !settingsLayer.presenting
                        && GraphicsInfo.api !== GraphicsInfo.Software ? frameView : null
            live: false
            hideSource: false
            z: fading ? 0 : -1
            opacity: fading ? share : 1
            visible: sourceItem !== null
            onSourceItemChanged: stale = true
            onScheduledUpdateCompleted: {
                taking = false
                takenUntil = Date.now() + 50
            }

            // A frame shown while the picture is being taken is in it, and so are the frames
            // taking it draws. Any other frame may have changed something.
            Connections {
                target: channelSwitchPicture.visible ? scene.Window.window : null
                function onFrameSwapped() {
                    if (!channelSwitchPicture.taking
                            && Date.now() > channelSwitchPicture.takenUntil)
                        channelSwitchPicture.stale = true
                }
            }
            // On the animation clock, as the fade is.
            SequentialAnimation {
                running: channelSwitchPicture.visible && channelSwitchPicture.stale
                         && !channelSwitchPicture.fading
                PauseAnimation { duration: 250 }
                ScriptAction { script: channelSwitchPicture.take() }
            }

            NumberAnimation {
                id: channelSwitchFade
                target: channelSwitchPicture
                property: "share"
                to: 0
                duration: Theme.stateCrossfadeMs
                easing.type: Easing.InOutQuad
            }
            Connections {
                target: scene.mainFrame
                function onSelectedChannelIdChanged() {
                    if (channelSwitchPicture.sourceItem === null)
                        return
                    // Another switch while one fades: the picture already held goes on fading
                    // from where it stands.
                    channelSwitchFade.from = channelSwitchFade.running
                                             ? channelSwitchPicture.share : 1
                    channelSwitchPicture.share = channelSwitchFade.from
                    channelSwitchFade.restart()
                }
            }
        }

        // The update-ready card, at the foot of the sidebar column above the account row, while
        // an update is staged and not dismissed.
        Loader {
            objectName: "update-card-layer"
            active: scene.canvas !== null && scene.canvas.updateCard.shown
            x: (scene.mainFrame.railWidth + 8) * scene.mainFrame.scale
            y: scene.height - (height + 64) * scene.mainFrame.scale
            Component.onCompleted: setSource("UpdateReadyCard.qml", {
                transformOrigin: Item.TopLeft,
                scale: Qt.binding(() => scene.mainFrame.scale),
                viewModel: Qt.binding(() => scene.canvas.updateCard)
            })
        }

        // Search, over the frame and under every other layer: it fades in and out at 98 % of
        // its size about the centre. The overlay is made (and compiled) once the scene's first
        // frame is up, which draws nothing of it, and stays made while hidden: it holds the
        // shortcut that opens it.
        Loader {
            id: searchLayer

            readonly property bool presented: scene.searchOverlay !== null
                                              && scene.searchOverlay.isPresented

            objectName: "search-layer"
            anchors.fill: parent
            active: scene.searchOverlay !== null && scene.firstFrameShown
            opacity: presented ? 1 : 0
            scale: presented ? 1 : 0.98
            Behavior on opacity {
                enabled: scene.crossfadeAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            Behavior on scale {
                enabled: scene.crossfadeAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            Component.onCompleted: {
                if (scene.searchOverlay !== null)
                    setSource("../search/SearchOverlayView.qml", {
                        viewModel: scene.searchOverlay,
                        // Drawn until it has faded out.
                        drawn: Qt.binding(() => searchLayer.presented || searchLayer.opacity > 0)
                    })
            }
        }

        // The agent profile overlay, above search, fading in and out at 98 % of its size as
        // search does; made the first time it is presented, and kept.
        Loader {
            id: profileLayer
            readonly property bool presented: scene.canvas !== null
                                              && scene.canvas.profileOverlay.presented
            objectName: "profile-layer"
            anchors.fill: parent
            active: scene.canvas !== null && (scene.canvas.profileOverlay.presented
                                              || status === Loader.Ready)
            opacity: presented ? 1 : 0
            scale: presented ? 1 : 0.98
            Behavior on opacity {
                enabled: scene.motionAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            Behavior on scale {
                enabled: scene.motionAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            Component.onCompleted: setSource("../passport/AgentProfileOverlay.qml", {
                viewModel: Qt.binding(() => scene.canvas.profileOverlay),
                drawn: Qt.binding(() => profileLayer.presented || profileLayer.opacity > 0)
            })
        }

        // The ship-it confirmation, above the profile card and under onboarding and the toast:
        // it fades in and out at 98 % of its size about the centre, as search does. Made the
        // first time it is presented, and kept.
        Loader {
            id: shipItLayer
            readonly property bool presented: scene.conversation.shipIt.presented
            objectName: "ship-it-layer"
            anchors.fill: parent
            active: presented || status === Loader.Ready
            opacity: presented ? 1 : 0
            scale: presented ? 1 : 0.98
            visible: opacity > 0
            // Leaving, it takes no more clicks.
            enabled: presented
            Behavior on opacity {
                enabled: scene.motionAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            Behavior on scale {
                enabled: scene.motionAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            Component.onCompleted: setSource("../conversation/ShipItModalView.qml",
                                             { shipIt: Qt.binding(() => scene.conversation.shipIt) })
        }

        // The template gallery while it is presented: it fades in, and leaves growing slightly
        // as it fades out. It takes the keyboard while it is up.
        Loader {
            id: onboardingLayer

            readonly property bool presented: scene.canvas !== null
                                              && scene.canvas.onboarding.presented

            objectName: "onboarding-layer"
            anchors.fill: parent
            // Presented as the workspace first shows, the gallery is made once that first frame
            // is up (it would draw nothing of it), and its fade begins once it is made.
            active: (presented || opacity > 0) && scene.firstFrameShown
            opacity: presented && status === Loader.Ready ? 1 : 0
            scale: presented ? 1 : 1.03
            visible: opacity > 0
            Behavior on opacity {
                enabled: scene.motionAllowed
                NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
            }
            // Only leaving grows it: it comes in at its own size.
            NumberAnimation {
                id: onboardingGrow
                target: onboardingLayer
                property: "scale"
                from: 1
                to: 1.03
                duration: 350
                easing.type: Easing.InOutQuad
            }
            onPresentedChanged: {
                onboardingGrow.stop()
                if (presented)
                    forceActiveFocus()
                else if (scene.motionAllowed)
                    onboardingGrow.start()
            }
            // Made after the first frame, it takes the keyboard only if nothing took it from the
            // layer since it was presented (the frame puts the focus it carries from the last
            // workspace back on the chrome).
            onLoaded: if (presented && activeFocus) forceActiveFocus()
            Component.onCompleted: setSource("../onboarding/OnboardingView.qml",
                                             { viewModel: Qt.binding(() => scene.canvas.onboarding) })
        }

        // The toast: at the top, centred, 26 design points down, in the frame's scale; above
        // search, the profile card and onboarding.
        Item {
            id: toastLayer

            readonly property string message: scene.shell ? scene.shell.toastMessage : ""
            readonly property bool shown: message.length > 0
            // The text and its symbol stay while the pill leaves.
            property string lastMessage: ""
            property bool lastFailure: false
            property string lastSymbol: ""
            function keep() {
                if (message.length === 0)
                    return
                lastMessage = message
                lastFailure = scene.shell.toastIsFailure
                lastSymbol = scene.shell.toastSymbol
            }
            onMessageChanged: keep()
            Component.onCompleted: keep()

            Connections {
                target: scene.shell
                function onToastChanged() { toastLayer.keep() }
            }

            objectName: "toast-layer"
            width: toastView.implicitWidth * scene.mainFrame.scale
            height: toastView.implicitHeight * scene.mainFrame.scale
            x: (scene.width - width) / 2
            y: shown ? 26 * scene.mainFrame.scale : -height
            opacity: shown ? 1 : 0
            visible: opacity > 0

            Behavior on y {
                enabled: scene.crossfadeAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            Behavior on opacity {
                enabled: scene.crossfadeAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }

            ToastView {
                id: toastView

                transformOrigin: Item.TopLeft
                scale: scene.mainFrame.scale
                width: implicitWidth
                height: implicitHeight
                message: toastLayer.lastMessage
                failure: toastLayer.lastFailure
                symbol: toastLayer.lastSymbol
            }
        }

        // The passport of the mounted passport agent: a panel 404 design points wide at the
        // trailing edge, 8 in from it and from the top and bottom, over everything but the
        // invite window. It comes in from the trailing edge and leaves to it on the sidebar's
        // spring, while the frame behind blurs and clears again. Under it a scrim over the
        // whole window, practically invisible, takes every click outside the panel and closes
        // the passport. The panel takes the keyboard while it is up (Tab stays in it) and gives
        // it back when the passport closes.
        Item {
            id: passportLayer

            readonly property bool presented: scene.canvas !== null
                                              && scene.canvas.passport.presented
            // 0 closed, 1 in place; the panel's travel and the frame's blur follow it.
            property real shown: presented ? 1 : 0
            Behavior on shown {
                enabled: scene.motionAllowed
                NumberAnimation {
                    duration: Theme.sidebarSpringMs
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: Theme.sidebarSpringCurve
                }
            }
            // What had the keyboard when the passport opened.
            property Item opener: null

            function within(item, ancestor) {
                for (let at = item; at; at = at.parent)
                    if (at === ancestor)
                        return true
                return false
            }
            function holds(item) { return within(item, passportPanel) }
            function stops(item, found) {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (!child.visible || !child.enabled)
                        continue
                    if (child.activeFocusOnTab)
                        found.push(child)
                    stops(child, found)
                }
                return found
            }
            function takeFocus() {
                const from = scene.Window.activeFocusItem
                if (from && !holds(from))
                    opener = from
                if (passportPanel.item && !holds(scene.Window.activeFocusItem))
                    passportPanel.item.forceActiveFocus()
            }
            // With motion off the panel may be gone already, its focus fallen back to the root.
            function giveFocusBack() {
                const back = opener
                opener = null
                const now = scene.Window.activeFocusItem
                if (now && !holds(now) && now !== scene.Window.contentItem)
                    return
                if (back && back.visible && back.enabled)
                    back.forceActiveFocus()
            }
            onPresentedChanged: presented ? takeFocus() : giveFocusBack()

            // Tab and Shift+Tab from the panel's last or first control go round to the other end
            // instead of into the blurred workspace. A popup of the panel's own (drawn outside
            // the scene) keeps what it takes.
            property Item lastInside: null
            Connections {
                target: scene.Window.window
                function onActiveFocusItemChanged() {
                    const now = scene.Window.activeFocusItem
                    if (!passportLayer.presented || !now)
                        return
                    if (passportLayer.holds(now)) {
                        passportLayer.lastInside = now
                        return
                    }
                    const page = passportPanel.item
                    if (!page || !passportLayer.within(now, body))
                        return
                    const all = passportLayer.stops(page, [])
                    if (all.length === 0) {
                        page.forceActiveFocus()
                        return
                    }
                    const at = all.indexOf(passportLayer.lastInside)
                    all[at === 0 ? all.length - 1 : 0].forceActiveFocus(
                        at === 0 ? Qt.BacktabFocusReason : Qt.TabFocusReason)
                }
            }

            anchors.fill: parent
            visible: presented || shown > 0

            MouseArea {
                objectName: "agent-passport-scrim"
                anchors.fill: parent
                visible: passportLayer.presented
                hoverEnabled: true
                onClicked: scene.canvas.passport.close()
                onWheel: (wheel) => { wheel.accepted = true }
                Rectangle {
                    anchors.fill: parent
                    color: "black"
                    opacity: 0.001
                }
            }

            // The design-size frame, scaled as the main frame is.
            Item {
                width: scene.mainFrame.layoutWidth
                height: scene.mainFrame.layoutHeight
                transformOrigin: Item.TopLeft
                scale: scene.mainFrame.scale

                // The passport as last drawn while it was up: the page empties the moment it
                // closes, and this picture is what leaves. Drawn under the page while it is up
                // (so that it keeps up with it), in its place once it has closed.
                ShaderEffectSource {
                    objectName: "agent-passport-leaving"
                    x: passportPanel.x
                    y: passportPanel.y
                    width: passportPanel.width
                    height: passportPanel.height
                    sourceItem: passportPanel.item ? passportPanel : null
                    // A texel for each pixel the passport covers in the scaled frame.
                    textureSize: sourceItem ? passportPanel.ScreenPixels.textureSize
                                            : Qt.size(0, 0)
                    live: passportLayer.presented
                    hideSource: !passportLayer.presented
                    // Not under a page that is still fading in.
                    opacity: passportLayer.presented && passportPanel.item
                             && passportPanel.item.opacity < 1 ? 0 : 1
                }
                Loader {
                    id: passportPanel

                    objectName: "agent-passport-layer"
                    width: 404
                    y: 8
                    height: parent.height - 16
                    x: parent.width - 8 - width + (1 - passportLayer.shown) * (width + 8)
                    active: passportLayer.presented || passportLayer.shown > 0
                    onLoaded: if (passportLayer.presented) passportLayer.takeFocus()
                    Component.onCompleted: setSource("../passport/AgentPassportView.qml",
                                                     { viewModel: Qt.binding(() => scene.canvas.passport) })
                }
            }
        }

        // The invite window over everything of the workspace while it is presented, fading in
        // and out; a new window (and composer) each time it opens.
        Loader {
            id: inviteLayer

            readonly property bool presented: scene.canvas !== null
                                              && scene.canvas.invite.presented

            objectName: "invite-layer"
            anchors.fill: parent
            active: presented || opacity > 0
            opacity: presented ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                enabled: scene.motionAllowed
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.OutQuad }
            }
            // The loader fills the scene and sizes the layer to itself: the dimming covers all
            // of it.
            Component.onCompleted: setSource("../people/InviteDimLayer.qml", {
                frameScale: Qt.binding(() => scene.mainFrame.scale),
                viewModel: Qt.binding(() => scene.canvas.invite)
            })
        }

        // The new-channel sheet, made the first time it is presented, and kept; the settings
        // page closes it.
        Loader {
            active: scene.shell !== null && (scene.shell.newChannelPresented
                                             || status === Loader.Ready)
            Component.onCompleted: setSource("../sidebar/NewChannelSheet.qml", {
                shell: Qt.binding(() => scene.shell),
                covered: Qt.binding(() => settingsLayer.presenting)
            })
        }
    }

    Component {
        id: panelComponent
        SecondaryPanelView {
            canvas: scene.canvas
            conversationView: conversationComponent
            newMessageView: scene.newMessage ? newMessageComponent : null
        }
    }

    Component {
        id: conversationComponent
        ChannelConversationView {
            id: conversationView

            objectName: "channel-conversation"
            conversation: scene.conversation

            // Where the frame cannot be cross-faded (above), the new conversation fades in.
            NumberAnimation {
                id: channelFade
                target: conversationView
                property: "opacity"
                from: 0
                to: 1
                duration: Theme.stateCrossfadeMs
                easing.type: Easing.InOutQuad
            }
            Connections {
                target: scene.mainFrame
                function onSelectedChannelIdChanged() {
                    if (scene.crossfadeAllowed && !settingsLayer.presenting
                            && !channelSwitchPicture.visible)
                        channelFade.restart()
                }
            }
        }
    }
    Component {
        id: newMessageComponent
        NewMessageCanvasView { viewModel: scene.newMessage }
    }
    Component {
        id: sidebarComponent
        ChannelSidebarView { sidebar: scene.sidebar }
    }
    Component {
        id: accountRowComponent
        SidebarAccountRow { viewModel: scene.accountRow }
    }
    Component {
        id: railComponent
        IconRailView { viewModel: scene.rail }
    }

    // The settings page in place of the workspace body while it is presented, fading in and
    // out; a new page each time it opens.
    Loader {
        id: settingsLayer

        readonly property bool presenting: scene.settings !== null && scene.settings.presented

        objectName: "settings-layer"
        anchors.fill: parent
        active: presenting || opacity > 0
        opacity: presenting ? 1 : 0
        visible: opacity > 0
        focus: presenting
        onPresentingChanged: if (!presenting) scene.workspaceShown()
        Behavior on opacity {
            enabled: scene.crossfadeAllowed
            NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
        }
        onLoaded: if (presenting) item.forceActiveFocus(Qt.OtherFocusReason)
        Component.onCompleted: setSource("../settings/SettingsView.qml",
                                         { viewModel: Qt.binding(() => scene.settings) })
    }
}
