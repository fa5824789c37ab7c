import QtQuick
import Velnor
import "../conversation"
import "../sidebar"

// The mounted workspace as the window shows it, and as design-QA capture renders it: the main
// frame with the views of its slots, and the layers above it (the toast, the new-channel sheet).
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
    property Component railView: rail ? railComponent : null

    // Motion the user did not ask to see is not shown: the desktop's reduce-motion setting and the
    // workspace's own motion switch both turn the toast's movement off.
    readonly property bool motionAllowed: !Theme.reduceMotion
                                          && (!shell || shell.motionEffectsActive)

    // A modal layer is up: what it covers leaves the accessibility tree (it stays drawn).
    readonly property bool modalLayerShown: settingsLayer.presenting || inviteLayer.presented
                                            || onboardingLayer.presented || profileLayer.presented
                                            || (scene.shell !== null && scene.shell.newChannelPresented)

    MainFrame {
        // Read by the accessibility layer (services/accessible_item_states.h).
        property bool accessibleCovered: scene.modalLayerShown
        // Under the settings page, which hides it whole, nothing of the frame takes the
        // keyboard: Tab stays on the page.
        enabled: !(settingsLayer.presenting && settingsLayer.opacity > 0.99)
        anchors.fill: parent
        Accessible.role: Accessible.Pane
        Accessible.name: qsTr("Workspace")
        viewModel: scene.mainFrame
        railView: scene.railView
        sidebarView: sidebarComponent
        canvasView: scene.canvas ? panelComponent
                                 : scene.newMessage && scene.newMessage.isActive
                                   ? newMessageComponent : conversationComponent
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
        ChannelConversationView { conversation: scene.conversation }
    }
    Component {
        id: newMessageComponent
        NewMessageCanvasView { viewModel: scene.newMessage }
    }
    Component {
        id: sidebarComponent
        ChannelSidebarView {
            sidebar: scene.sidebar
            accountRow: scene.accountRow
        }
    }
    Component {
        id: railComponent
        IconRailView { viewModel: scene.rail }
    }

    // The settings page covers the frame (rail, sidebar and canvas) while it is presented, fading
    // in and out; a new page each time it opens.
    Loader {
        id: settingsLayer

        readonly property bool presenting: scene.settings !== null && scene.settings.presented

        objectName: "settings-layer"
        anchors.fill: parent
        active: presenting || opacity > 0
        opacity: presenting ? 1 : 0
        visible: opacity > 0
        focus: presenting
        Behavior on opacity {
            enabled: scene.motionAllowed
            NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
        }
        onLoaded: if (presenting) item.forceActiveFocus(Qt.OtherFocusReason)
        Component.onCompleted: setSource("../settings/SettingsView.qml",
                                         { viewModel: Qt.binding(() => scene.settings) })
    }

    // The toast: at the top, centred, 26 design points down, in the frame's scale.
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

        width: toastView.implicitWidth * scene.mainFrame.scale
        height: toastView.implicitHeight * scene.mainFrame.scale
        x: (scene.width - width) / 2
        y: shown ? 26 * scene.mainFrame.scale : -height
        opacity: shown ? 1 : 0
        visible: opacity > 0

        Behavior on y {
            enabled: scene.motionAllowed
            NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
        }
        Behavior on opacity {
            enabled: scene.motionAllowed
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

    // The sheet and the profile overlay are made the first time they are presented, and kept.
    Loader {
        active: scene.shell !== null && (scene.shell.newChannelPresented
                                         || status === Loader.Ready)
        Component.onCompleted: setSource("../sidebar/NewChannelSheet.qml",
                                         { shell: Qt.binding(() => scene.shell) })
    }

    // The update-ready card, at the foot of the sidebar column above the account row, while an
    // update is staged and not dismissed.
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

    // The agent profile overlay above everything of the scene.
    Loader {
        id: profileLayer
        readonly property bool presented: scene.canvas !== null
                                          && scene.canvas.profileOverlay.presented
        anchors.fill: parent
        active: scene.canvas !== null && (scene.canvas.profileOverlay.presented
                                          || status === Loader.Ready)
        Component.onCompleted: setSource("../passport/AgentProfileOverlay.qml", {
            viewModel: Qt.binding(() => scene.canvas.profileOverlay)
        })
    }

    // The invite window over the whole window while it is presented, fading in and out; a new
    // window (and composer) each time it opens.
    Loader {
        id: inviteLayer

        readonly property bool presented: scene.canvas !== null && scene.canvas.invite.presented

        objectName: "invite-layer"
        anchors.fill: parent
        active: presented || opacity > 0
        opacity: presented ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: scene.motionAllowed && inviteLayer.presented
            NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
        }
        // The loader fills the scene and sizes the layer to itself: the dimming covers all of it.
        Component.onCompleted: setSource("../people/InviteDimLayer.qml", {
            frameScale: Qt.binding(() => scene.mainFrame.scale),
            viewModel: Qt.binding(() => scene.canvas.invite)
        })
    }

    // The template gallery over everything while it is presented: it fades in, and leaves growing
    // slightly as it fades out. It takes the keyboard while it is up.
    Loader {
        id: onboardingLayer

        readonly property bool presented: scene.canvas !== null && scene.canvas.onboarding.presented

        objectName: "onboarding-layer"
        anchors.fill: parent
        active: presented || opacity > 0
        opacity: presented ? 1 : 0
        scale: presented ? 1 : 1.03
        visible: opacity > 0
        Behavior on opacity {
            enabled: scene.motionAllowed
            NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
        }
        Behavior on scale {
            enabled: scene.motionAllowed && !onboardingLayer.presented
            NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
        }
        onPresentedChanged: if (presented) forceActiveFocus()
        onLoaded: if (presented) forceActiveFocus()
        Component.onCompleted: setSource("../onboarding/OnboardingView.qml",
                                         { viewModel: Qt.binding(() => scene.canvas.onboarding) })
    }
}
