import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

ApplicationWindow {
    id: root

    required property AuthViewModel auth
    required property LaunchGateViewModel launchGate
    required property SignInGateViewModel signInGate
    required property MinimumVersionGateViewModel minimumVersionGate
    required property ConfigurationBlockedGateViewModel configurationBlocked
    required property MainFrameViewModel mainFrame
    required property ChannelSidebarViewModel sidebar
    required property ConversationViewModel conversation
    required property WorkspaceEntryViewModel workspaceEntry
    required property SidebarAccountRowViewModel accountRow
    required property SearchOverlayViewModel searchOverlay
    required property NewMessageCanvasViewModel newMessage
    required property ShellViewModel shell
    required property IconRailViewModel rail
    // The canvas's content area and the views it places; none: the conversation alone.
    property WorkspaceCanvasViewModel canvas: null
    // The settings page; none: it is never shown.
    property SettingsViewModel settings: null
    // The invitation overlay above the gates; none: no invitation is ever shown.
    property InvitationAcceptanceViewModel invitation: null
    // The inbound webhook's notice; none: the window never has one.
    property InboundListenerNoticeViewModel listenerNotice: null

    // The design size of the main window's content.
    width: 1518
    height: 1036
    minimumWidth: 938
    minimumHeight: 640
    visible: true
    title: qsTr("Velnor")
    // Shown where nothing is drawn yet (a resize under the desktop's title bar): the appearance's
    // own surface, never a fixed light grey in dark mode.
    color: Theme.navigationSurface
    font.family: "Inter"
    // Under every screen (the gates, the entry, the workspace and its settings page): a drag on
    // bare background moves the window.
    background: Item {
        WindowDragHandler {}
    }

    // The version is checked when the window appears, and again when the application comes back
    // after a long absence (the gate decides how long).
    Component.onCompleted: {
        launchGate.activate()
        place()
    }
    // Placed once, by the visible area of its screen: no frame of an earlier window is restored.
    // Without any screen yet it keeps its size, and the first screen it is given places it.
    property bool placed: false
    onScreenChanged: place()
    function place() {
        if (placed)
            return
        const frame = shell.placementFor(root)
        if (frame.width <= 0)
            return
        placed = true
        x = frame.x
        y = frame.y
        width = frame.width
        height = frame.height
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                root.launchGate.applicationActive()
            else
                root.launchGate.applicationInactive()
        }
    }

    // Each screen's views are created when that screen is shown, so the first frame waits only
    // on the views it draws (a gate does not make the workspace's). The window's engine has
    // compiled them in the background, the gates' first.
    Loader {
        id: screen

        objectName: "screen"
        anchors.fill: parent
        focus: true

        readonly property int shown: root.launchGate.screen
        property string shownSource

        onShownChanged: show()
        Component.onCompleted: show()

        function show() {
            let source = "WorkspaceScreen.qml"
            let properties = {
                viewModel: root.workspaceEntry,
                mainFrame: root.mainFrame,
                sidebar: root.sidebar,
                conversation: root.conversation,
                accountRow: root.accountRow,
                searchOverlay: root.searchOverlay,
                newMessage: root.newMessage,
                rail: root.rail,
                shell: root.shell,
                workspaceCanvas: root.canvas,
                settings: root.settings
            }
            switch (shown) {
            case LaunchGateViewModel.MinimumVersion:
                source = "../entry/MinimumVersionGateView.qml"
                properties = { viewModel: root.minimumVersionGate }
                break
            case LaunchGateViewModel.Bootstrap:
                source = "../entry/WorkspaceBootstrapProgressView.qml"
                properties = {
                    label: root.launchGate.progressLabel,
                    appearance: root.launchGate.appearance
                }
                break
            case LaunchGateViewModel.ConfigurationBlocked:
                source = "../entry/ConfigurationBlockedView.qml"
                properties = { viewModel: root.configurationBlocked }
                break
            case LaunchGateViewModel.SignIn:
                source = "../entry/SignInGateView.qml"
                properties = { viewModel: root.signInGate }
                break
            }
            // The same screen again keeps its view (and what the person did in it).
            if (source === shownSource)
                return
            shownSource = source
            setSource(source, properties)
        }
    }

    // An invitation is laid over whatever the gate shows, fading in and out (at once under
    // reduced motion). Its view is compiled only when one is presented, never for the first
    // frame, and it is let go once it has faded out.
    Loader {
        id: invitationLayer

        // Held back until this build is admitted and the sign-in store is made: an invitation
        // is never accepted from a version the backend may refuse.
        readonly property bool presenting: root.invitation !== null && root.invitation.presenting
                                           && root.launchGate.admitsInvitations

        objectName: "invitation-layer"
        anchors.fill: parent
        active: presenting || opacity > 0
        opacity: presenting ? 1 : 0
        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
        }
        // The keys go to the invitation while it shows, and back to the gate's screen after
        // (not at start-up, when the layer settles inactive before anything was shown).
        property bool shown: false
        onActiveChanged: {
            if (active)
                shown = true
            else if (shown)
                screen.forceActiveFocus(Qt.OtherFocusReason)
        }
        Component.onCompleted: {
            if (root.invitation !== null)
                setSource("../entry/InvitationAcceptanceView.qml", { viewModel: root.invitation })
        }
    }

    // The Workspace menu (F10), on every screen as its shortcuts are; signing out is the account
    // menu's.
    Loader {
        objectName: "workspace-commands"
        Component.onCompleted: setSource("WorkspaceCommands.qml", { shell: root.shell })
    }

    // The desktop's prompts, and the dialog modules they use, are loaded at the first prompt.
    Loader {
        id: promptsLayer

        anchors.fill: parent
        Component.onCompleted: {
            if (root.shell.prompts.pendingCount > 0)
                show()
        }
        function show() {
            if (status === Loader.Null)
                setSource("DesktopPromptsLayer.qml", { prompts: root.shell.prompts })
        }
    }
    Connections {
        target: root.shell.prompts
        enabled: promptsLayer.status === Loader.Null
        function onCurrentChanged() {
            promptsLayer.show()
        }
    }

    // An outside link would switch away from this workspace: asked, never done silently. The
    // dialog is compiled and made the first time it is needed.
    Loader {
        anchors.fill: parent
        readonly property bool pending: root.shell.outsideLinkPending
        onPendingChanged: show()
        Component.onCompleted: show()
        function show() {
            if (pending && status === Loader.Null)
                setSource("OutsideLinkDialog.qml", { shell: root.shell })
        }
    }

    // The inbound webhook cannot listen: told over every screen, at the top right below the
    // header (clear of the composer and its send button), until it can. Compiled the first time
    // it is shown.
    Loader {
        objectName: "listener-notice-layer"
        active: root.listenerNotice !== null && root.listenerNotice.shown
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 28
        anchors.topMargin: 84
        Component.onCompleted: {
            if (root.listenerNotice !== null)
                setSource("InboundListenerNoticeCard.qml", { viewModel: root.listenerNotice })
        }
    }
}
