import QtQuick
import Velnor

// The template gallery while it is presented: it fades in, and leaves growing slightly as it
// fades out. It takes the keyboard while it is up and keeps it (Tab never reaches the workspace
// it covers); the focus goes back where it was when the gallery goes. Its view is named by file,
// so that it is compiled the first time it is shown.
//
//   OnboardingLayer { anchors.fill: parent; canvas: scene.canvas; ... }
Loader {
    id: onboardingLayer

    property WorkspaceCanvasViewModel canvas: null
    // The scene's first frame is on screen.
    property bool firstFrameShown: false
    property bool motionAllowed: true

    readonly property bool presented: canvas !== null && canvas.onboarding.presented

    objectName: "onboarding-layer"
    ModalFocus.active: presented
    // Presented as the workspace first shows, the gallery is made once that first frame
    // is up (it would draw nothing of it), and its fade begins once it is made.
    active: (presented || opacity > 0) && firstFrameShown
    opacity: presented && status === Loader.Ready ? 1 : 0
    scale: presented ? 1 : 1.03
    visible: opacity > 0
    Behavior on opacity {
        enabled: onboardingLayer.motionAllowed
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
        else if (motionAllowed)
            onboardingGrow.start()
    }
    // Made after the first frame, its view takes the keyboard the layer holds. Focus the frame
    // carries from the last workspace onto the chrome comes back into the layer, and goes to
    // that control once the gallery goes.
    onLoaded: if (presented && activeFocus) forceActiveFocus()
    Component.onCompleted: setSource("../onboarding/OnboardingView.qml",
                                     { viewModel: Qt.binding(() => onboardingLayer.canvas.onboarding) })
}
