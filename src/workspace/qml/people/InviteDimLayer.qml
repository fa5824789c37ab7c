// The invite window over the whole main window: the dimming colour, a click on which closes the
// window (its composer goes with it), and the card centred on it. Clicks on the card stay there.
// The dimming covers the window as it is; only the card is drawn in the frame's scale.
import QtQuick
import Velnor
import "../design"

Item {
    id: layer

    required property InviteWindowViewModel viewModel
    // The main frame's scale, in which the card is drawn.
    property real frameScale: 1

    objectName: "invite-dim-layer"

    DimmingLayer {
        objectName: "invite-dimming"
        anchors.fill: parent
        // A warm brown at 32 %, the same in both appearances, not the scrim.
        color: Qt.rgba(0.24, 0.20, 0.17, 0.32)
        onDismissed: layer.viewModel.dismiss()
    }
    InviteModalCard {
        id: card

        anchors.centerIn: parent
        transformOrigin: Item.Center
        scale: layer.frameScale > 0 ? layer.frameScale : 1
        viewModel: layer.viewModel
    }
    Component.onCompleted: card.focusInput()
}
