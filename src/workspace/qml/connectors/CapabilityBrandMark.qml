// The square mark of a connector, plugin or skill: its approved image for the appearance when
// there is one and it decodes, else the neutral circle with the capability's symbol; an outline
// when the user asks for more contrast, and a focus ring while its row has keyboard focus.
// Decorative by default: the row speaks. Nothing is cached: the file is read again whenever the
// mark is drawn anew, so a replaced image shows. An appearance override picks the variant
// whatever the environment's appearance.
//
//   CapabilityBrandMark { symbol: "envelope.fill"; size: 38; focused: row.activeFocus
//                         lightSource: model.brandLight; darkSource: model.brandDark }
import QtQuick
import Velnor
import "../design"

Item {
    id: root

    property string symbol: "puzzlepiece.extension"
    property real size: 38
    property bool focused: false
    property string lightSource: ""
    property string darkSource: ""
    // What the mark is called with its image, and when the neutral circle stands in for it.
    property string label: ""
    property string fallbackLabel: ""
    property bool decorative: true
    // "light" or "dark" forces that variant; empty follows the appearance.
    property string appearanceOverride: ""
    readonly property bool drawsDark: appearanceOverride === "" ? Theme.dark
                                                                : appearanceOverride === "dark"
    readonly property bool rendersOriginalAsset: artwork.status === Image.Ready

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: decorative
    Accessible.role: Accessible.Graphic
    Accessible.name: rendersOriginalAsset ? label : fallbackLabel

    Image {
        id: artwork

        anchors.fill: parent
        source: root.drawsDark ? root.darkSource : root.lightSource
        cache: false
        visible: status === Image.Ready
        asynchronous: false
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        Accessible.ignored: true
    }
    Rectangle {
        anchors.fill: parent
        visible: !artwork.visible
        radius: Theme.capsuleRadius(width)
        color: Theme.navigationSurface
    }
    Icon {
        anchors.centerIn: parent
        visible: !artwork.visible
        name: root.symbol
        size: 12  // the label size, whatever the mark's
        color: Theme.primaryText
    }
    Rectangle {
        anchors.fill: parent
        visible: Theme.increasedContrast
        color: "transparent"
        border.width: 1
        border.color: Theme.primaryText
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -0.5
        visible: root.focused
        color: "transparent"
        border.width: 1
        border.color: Theme.settingsAccent
    }
}
