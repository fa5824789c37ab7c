// The invite window over the whole main window: the dimming colour, a click on which closes the
// window (its composer goes with it), and the card centred on it. Clicks on the card stay there.
import QtQuick
import Velnor
import "../design"

Item {
    id: layer

    required property InviteWindowViewModel viewModel

    objectName: "invite-dim-layer"

    DimmingLayer {
        anchors.fill: parent
        dim: 0.32
        onDismissed: layer.viewModel.dismiss()
    }
    InviteModalCard {
        id: card

        anchors.centerIn: parent
        viewModel: layer.viewModel
    }
    Component.onCompleted: card.focusInput()
}
