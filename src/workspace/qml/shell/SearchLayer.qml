import QtQuick
import Velnor

// Search, over the frame and under every other layer of the scene: it fades in and out at 98 %
// of its size about the centre. The overlay is made (and compiled) once the scene's first frame
// is up, which draws nothing of it, and stays made while hidden: it holds the shortcut that
// opens it. Its view is named by file, so that it is compiled when it is made. While it is up
// the keyboard stays in it.
//
//   SearchLayer { anchors.fill: parent; searchOverlay: scene.searchOverlay; ... }
Loader {
    id: searchLayer

    property SearchOverlayViewModel searchOverlay: null
    // The scene's first frame is on screen.
    property bool firstFrameShown: false
    property bool crossfadeAllowed: true

    readonly property bool presented: searchOverlay !== null && searchOverlay.isPresented

    objectName: "search-layer"
    // The keyboard stays in the overlay while it is up, and goes back where it was after.
    ModalFocus.active: presented
    active: searchOverlay !== null && firstFrameShown
    opacity: presented ? 1 : 0
    scale: presented ? 1 : 0.98
    Behavior on opacity {
        enabled: searchLayer.crossfadeAllowed
        NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
    }
    Behavior on scale {
        enabled: searchLayer.crossfadeAllowed
        NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
    }
    Component.onCompleted: {
        if (searchOverlay !== null)
            setSource("../search/SearchOverlayView.qml", {
                viewModel: searchOverlay,
                // Drawn until it has faded out.
                drawn: Qt.binding(() => searchLayer.presented || searchLayer.opacity > 0)
            })
    }
}
