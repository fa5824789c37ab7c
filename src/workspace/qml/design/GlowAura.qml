// The soft colour glow behind an active agent's avatar, with the working ring over it. Place it
// centred behind an avatar of the same `size`; it spreads to 1.28 times that size.
//
//   Item { GlowAura { anchors.centerIn: parent; size: 40 }  ZaviAvatar { seed: name; size: 40 } }
import QtQuick
import Qt5Compat.GraphicalEffects
import Velnor

Item {
    id: root

    property real size: 40

    implicitWidth: size * 1.28
    implicitHeight: size * 1.28
    Accessible.ignored: true

    Item {
        id: glow
        anchors.centerIn: parent
        width: root.size * 1.28
        height: width
        visible: false
        ConicalGradient {
            id: colours
            anchors.fill: parent
            visible: false
            angle: 90
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.glowColors()[0] }
                GradientStop { position: 0.25; color: Theme.glowColors()[1] }
                GradientStop { position: 0.5; color: Theme.glowColors()[2] }
                GradientStop { position: 0.75; color: Theme.glowColors()[3] }
                GradientStop { position: 1.0; color: Theme.glowColors()[4] }
            }
        }
        Rectangle {
            id: disc
            anchors.fill: parent
            radius: width / 2
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            source: colours
            maskSource: disc
        }
    }
    FastBlur {
        anchors.centerIn: parent
        width: glow.width + root.size * 0.5
        height: width
        source: ShaderEffectSource {
            sourceItem: glow
            sourceRect: Qt.rect(-root.size * 0.25, -root.size * 0.25, glow.width + root.size * 0.5,
                                glow.height + root.size * 0.5)
        }
        radius: root.size * 0.18 * 2
        opacity: 0.55
        transparentBorder: true
    }
    WorkingRing {
        anchors.centerIn: parent
        size: root.size * 1.12
    }
}
