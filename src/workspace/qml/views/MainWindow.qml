import QtQuick
import QtQuick.Controls
import Velnor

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

    // The design size of the main window's content.
    width: 1518
    height: 1036
    minimumWidth: 938
    minimumHeight: 640
    visible: true
    title: qsTr("Velnor")
    color: "#f6f6f7"
    font.family: "Inter"

    // The version is checked when the window appears and whenever the application is active again.
    Component.onCompleted: launchGate.activate()
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                root.launchGate.activate()
        }
    }

    Loader {
        id: screen

        objectName: "screen"
        anchors.fill: parent
        focus: true
        sourceComponent: {
            switch (root.launchGate.screen) {
            case "minimumVersion": return minimumVersionScreen
            case "configurationBlocked": return configurationBlockedScreen
            case "signIn": return signInScreen
            default: return workspaceScreen
            }
        }
    }

    Component {
        id: minimumVersionScreen
        MinimumVersionGateView { viewModel: root.minimumVersionGate }
    }
    Component {
        id: configurationBlockedScreen
        ConfigurationBlockedView { viewModel: root.configurationBlocked }
    }
    Component {
        id: signInScreen
        SignInGateView { viewModel: root.signInGate }
    }
    Component {
        id: workspaceScreen
        WorkspaceEntryView {
            viewModel: root.workspaceEntry
            canvas: mainFrameComponent
            overlay: searchOverlayComponent
        }
    }
    Component {
        id: searchOverlayComponent
        SearchOverlayView { viewModel: root.searchOverlay }
    }
    Component {
        id: mainFrameComponent
        MainFrame {
            viewModel: root.mainFrame
            railView: railPlaceholder
            sidebarView: sidebarComponent
            canvasView: conversationComponent
        }
    }
    Component {
        id: conversationComponent
        ChannelConversationView { conversation: root.conversation }
    }
    Component {
        id: sidebarComponent
        ChannelSidebarView {
            sidebar: root.sidebar
            accountRow: root.accountRow
        }
    }
    // Until the icon rail exists: the way out of a signed-in session.
    Component {
        id: railPlaceholder
        Item {
            Button {
                objectName: "signOut"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                width: parent.width - 8
                font.pixelSize: 11
                visible: root.auth.signOutAvailable
                text: qsTr("Sign out")
                onClicked: root.auth.signOut()
            }
        }
    }
}
