import QtQuick
import Velnor

// The passport of the mounted passport agent: a panel 404 design points wide at the trailing
// edge, 8 in from it and from the top and bottom, over everything of the scene but the invite
// window. It comes in from the trailing edge and leaves to it on the sidebar's spring, while the
// frame behind blurs and clears again (the scene blurs it by `shown`). Under it a scrim over the
// whole window, practically invisible, takes every click outside the panel and closes the
// passport. The panel takes the keyboard while it is up (Tab stays in it) and gives it back when
// the passport closes. Its page is named by file, so that it is compiled when first shown.
//
//   PassportLayer { anchors.fill: parent; canvas: scene.canvas; mainFrame: scene.mainFrame }
Item {
    id: passportLayer

    property WorkspaceCanvasViewModel canvas: null
    required property MainFrameViewModel mainFrame
    property bool motionAllowed: true

    readonly property bool presented: canvas !== null && canvas.passport.presented
    // 0 closed, 1 in place; the panel's travel and the frame's blur follow it.
    property real shown: presented ? 1 : 0
    Behavior on shown {
        enabled: passportLayer.motionAllowed
        NumberAnimation {
            duration: Theme.sidebarSpringMs
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Theme.sidebarSpringCurve
        }
    }
    // The panel takes the keyboard when it is up and made, and keeps it; the focus goes back
    // where it was when the passport closes.
    ModalFocus.active: presented
    function takeFocus() {
        for (let at = Window.activeFocusItem; at; at = at.parent)
            if (at === passportPanel)
                return
        if (passportPanel.item)
            passportPanel.item.forceActiveFocus()
    }
    onPresentedChanged: if (presented) takeFocus()

    visible: presented || shown > 0

    MouseArea {
        objectName: "agent-passport-scrim"
        anchors.fill: parent
        visible: passportLayer.presented
        hoverEnabled: true
        onClicked: passportLayer.canvas.passport.close()
        onWheel: (wheel) => { wheel.accepted = true }
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.001
        }
    }

    // The design-size frame, scaled as the main frame is.
    Item {
        width: passportLayer.mainFrame.layoutWidth
        height: passportLayer.mainFrame.layoutHeight
        transformOrigin: Item.TopLeft
        scale: passportLayer.mainFrame.scale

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
            // Modal while it is up: heard as a dialog named for its agent.
            Accessible.role: Accessible.Dialog
            Accessible.name: passportLayer.canvas ? passportLayer.canvas.passport.name : ""
            width: 404
            y: 8
            height: parent.height - 16
            x: parent.width - 8 - width + (1 - passportLayer.shown) * (width + 8)
            active: passportLayer.presented || passportLayer.shown > 0
            onLoaded: if (passportLayer.presented) passportLayer.takeFocus()
            Component.onCompleted: setSource("../passport/AgentPassportView.qml",
                                             { viewModel: Qt.binding(() => passportLayer.canvas.passport) })
        }
    }
}
