// The round button that brings the newest message back into view once the reader has scrolled
// away from it: white on a soft shadow, coming and going scaling from 0.86 with a fade, eased out
// over 0.18 s.
//
//   ScrollToBottomButton { shown: conversation.showsJumpButton; onClicked: conversation.jumpToLatest() }
import QtQuick
import Velnor
import "../design"

Item {
    id: jumpButtonHolder

    required property bool shown
    signal clicked()

    width: 36
    height: 36
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.86
    Behavior on opacity {
        NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
    }
    Behavior on scale {
        NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
    }
    SoftShadow {
        anchors.fill: parent
        radius: 18
        blur: 8
        offsetY: 3
        color: Theme.dark ? Qt.rgba(0, 0, 0, 0.4) : Qt.rgba(0, 0, 0, 0.1)
    }
    IconButton {
        id: jumpButton
        objectName: "jump-to-latest"
        anchors.fill: parent
        enabled: jumpButtonHolder.shown
        raised: true
        // White in both appearances; the arrow on it keeps the dark ink of light cards, which
        // the dark appearance's light text would not show on white.
        fillColor: "white"
        contentColor: Qt.rgba(Theme.lightCardInk.r, Theme.lightCardInk.g, Theme.lightCardInk.b,
                              0.82)
        symbol: "arrow.down"
        accessibleName: qsTr("Jump to latest message")
        onClicked: jumpButtonHolder.clicked()
    }
}
