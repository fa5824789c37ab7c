// A generated agent avatar: a gradient-painted circle in one of six families (silk, flare, jade,
// bloom, void, nova) and one of forty palettes, chosen from the seed (an agent's name) and the
// same on every machine. The picture is drawn once per family, palette and size (DesignImages)
// and shared by every avatar that shows it. Decorative.
//
//   ZaviAvatar { seed: agent.name; size: 40 }
//   ZaviAvatar { familyIndex: 2; paletteIndex: 7; size: 64 }   // a given family and palette
import QtQuick
import Velnor

Item {
    id: root

    property string seed
    property real size: 40
    // A family and palette given outright (both at least 0) take the place of the seed's.
    property int familyIndex: -1
    property int paletteIndex: -1
    readonly property bool given: familyIndex >= 0 && paletteIndex >= 0
    readonly property var avatar: Theme.zaviAvatar(seed)
    // The picture is drawn when the avatar is first shown: a hidden one draws nothing until then,
    // and keeps its picture once drawn.
    property bool pictured: false
    onVisibleChanged: if (visible) pictured = true
    Component.onCompleted: if (visible) pictured = true
    // True once the picture is on screen, and for a hidden avatar, which has none to wait for.
    readonly property bool drawn: !(pictured || visible) || picture.status === Image.Ready

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    Image {
        id: picture
        anchors.fill: parent
        source: !(root.pictured || root.visible) ? ""
                : root.given ? DesignImages.zavi(root.familyIndex, root.paletteIndex)
                : DesignImages.zavi(root.avatar.familyIndex, root.avatar.paletteIndex)
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        smooth: true
        mipmap: true
    }
}
