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
    FrameSwaps {
        window: scene.firstFrameShown ? null : scene.Window.window
        // Once the frame's own handlers have run: the frame is already on screen.
        onSwapped: Qt.callLater(() => { scene.firstFrameShown = true })
    }

    // Each time the workspace comes on screen, at first and again when the settings page gives
    // it back, a workspace whose onboarding is not done opens on the template gallery.
    function workspaceShown() {
        if (scene.shownOnScreen && scene.canvas !== null)
            scene.canvas.onboarding.workspaceShown()
    }
    Component.onCompleted: if (!settingsLayer.presenting) workspaceShown()

    // The layers' movement (the profile card, ship-it, onboarding, the passport, the invite
    // window) stops only for the desktop's reduce-motion setting: the workspace's motion switch
    // quiets the views that follow it (the sidebar, agent messages, presence dots, the refresh
    // button, the passport's header), not the canvas's own transitions.
    readonly property bool motionAllowed: !Theme.reduceMotion
    // Search and the toast fade in and out only where the desktop allows motion. A channel
    // switch and the settings page cross-fade whatever it says: a cross-fade moves nothing.
    readonly property bool crossfadeAllowed: !Theme.reduceMotion

    // A modal layer is up: what it covers leaves the accessibility tree (it stays drawn). Each
    // layer keeps the keyboard inside it while it is up and gives it back when it goes
    // (ModalFocus, viewmodels/design/modal_focus.h); so does a popup that takes the keyboard.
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
            NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
        }

        MainFrame {
            id: frameView

            // Read by the accessibility layer (services/accessible_item_states.h). A popup that
            // takes the keyboard (a menu, a sheet) covers the frame as a layer does.
            property bool accessibleCovered: scene.modalLayerShown || ModalFocus.covered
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

        // A channel switch cross-fades the whole frame (not under the software renderer: there the
        // new conversation fades in, below).
        ChannelSwitchPicture {
            id: channelSwitchPicture

            frame: frameView
            mainFrame: scene.mainFrame
            allowed: !settingsLayer.presenting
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

        // Search, over the frame and under every other layer.
        SearchLayer {
            id: searchLayer

            anchors.fill: parent
            searchOverlay: scene.searchOverlay
            firstFrameShown: scene.firstFrameShown
            crossfadeAllowed: scene.crossfadeAllowed
        }

        // The agent profile overlay, above search, fading in and out at 98 % of its size as
        // search does; made the first time it is presented, and kept.
        Loader {
            id: profileLayer
            readonly property bool presented: scene.canvas !== null
                                              && scene.canvas.profileOverlay.presented
            objectName: "profile-layer"
            ModalFocus.active: presented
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
            ModalFocus.active: presented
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

        // The template gallery while it is presented; it takes the keyboard while it is up.
        OnboardingLayer {
            id: onboardingLayer

            anchors.fill: parent
            canvas: scene.canvas
            firstFrameShown: scene.firstFrameShown
            motionAllowed: scene.motionAllowed
        }

        // The toast, above search, the profile card and onboarding.
        ToastLayer {
            shell: scene.shell
            mainFrame: scene.mainFrame
            crossfadeAllowed: scene.crossfadeAllowed
        }

        // The passport of the mounted passport agent, over everything but the invite window.
        PassportLayer {
            id: passportLayer

            anchors.fill: parent
            canvas: scene.canvas
            mainFrame: scene.mainFrame
            motionAllowed: scene.motionAllowed
        }

        // The invite window over everything of the workspace while it is presented, fading in
        // and out; a new window (and composer) each time it opens.
        Loader {
            id: inviteLayer

            readonly property bool presented: scene.canvas !== null
                                              && scene.canvas.invite.presented

            objectName: "invite-layer"
            ModalFocus.active: presented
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
                    if (!settingsLayer.presenting && !channelSwitchPicture.visible)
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
        SidebarAccountRow {
            viewModel: scene.accountRow
            canvasScale: scene.mainFrame.scale
        }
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
        ModalFocus.active: presenting
        anchors.fill: parent
        active: presenting || opacity > 0
        opacity: presenting ? 1 : 0
        visible: opacity > 0
        focus: presenting
        onPresentingChanged: if (!presenting) scene.workspaceShown()
        Behavior on opacity {
            NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
        }
        onLoaded: if (presenting) item.forceActiveFocus(Qt.OtherFocusReason)
        Component.onCompleted: setSource("../settings/SettingsView.qml",
                                         { viewModel: Qt.binding(() => scene.settings) })
    }
}
