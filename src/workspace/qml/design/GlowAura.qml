// The soft colour glow behind an active agent's avatar, with the working ring over it. Place it
// centred behind an avatar of the same `size`; it spreads to 1.28 times that size.
//
//   Item { GlowAura { anchors.centerIn: parent; size: 40 }  ZaviAvatar { seed: name; size: 40 } }
import QtQuick
import Velnor

Item {
    id: root

    property real size: 40

    implicitWidth: size * 1.28
    implicitHeight: size * 1.28
    Accessible.ignored: true

    // The colour disc, blurred ahead of time into one picture (DesignImages) that spreads past
    // the aura's own box as the blur does.
    Image {
        anchors.centerIn: parent
        width: root.size * 1.78
        height: width
        source: DesignImages.glow(root.size, Theme.glowColors())
        opacity: 0.55
        smooth: true
    }
    WorkingRing {
        anchors.centerIn: parent
        size: root.size * 1.12
    }
}
