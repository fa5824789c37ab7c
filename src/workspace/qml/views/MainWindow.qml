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

    width: 1200
    height: 800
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
            default: return sessionScreen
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
        id: sessionScreen
        SignedInView { auth: root.auth }
    }
}
