import QtQuick
import Velnor

// The toast: at the top of the scene, centred, 26 design points down, in the frame's scale. It
// slides and fades in while the shell has a message, and out again; the text and its symbol stay
// while the pill leaves.
//
//   ToastLayer { shell: scene.shell; mainFrame: scene.mainFrame; ... }
Item {
    id: toastLayer

    property ShellViewModel shell: null
    required property MainFrameViewModel mainFrame
    property bool crossfadeAllowed: true

    readonly property string message: shell ? shell.toastMessage : ""
    readonly property bool shown: message.length > 0
    // The text and its symbol stay while the pill leaves.
    property string lastMessage: ""
    property bool lastFailure: false
    property string lastSymbol: ""
    function keep() {
        if (message.length === 0)
            return
        lastMessage = message
        lastFailure = shell.toastIsFailure
        lastSymbol = shell.toastSymbol
    }
    onMessageChanged: keep()
    Component.onCompleted: keep()

    Connections {
        target: toastLayer.shell
        function onToastChanged() { toastLayer.keep() }
    }

    objectName: "toast-layer"
    width: toastView.implicitWidth * mainFrame.scale
    height: toastView.implicitHeight * mainFrame.scale
    // Centred in the scene.
    x: parent ? (parent.width - width) / 2 : 0
    y: shown ? 26 * mainFrame.scale : -height
    opacity: shown ? 1 : 0
    visible: opacity > 0

    Behavior on y {
        enabled: toastLayer.crossfadeAllowed
        NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
    }
    Behavior on opacity {
        enabled: toastLayer.crossfadeAllowed
        NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
    }

    ToastView {
        id: toastView

        transformOrigin: Item.TopLeft
        scale: toastLayer.mainFrame.scale
        width: implicitWidth
        height: implicitHeight
        message: toastLayer.lastMessage
        failure: toastLayer.lastFailure
        symbol: toastLayer.lastSymbol
    }
}
