// The square mark of a connector, plugin or skill: its approved image for the appearance when
// there is one and it decodes, else the neutral circle with the capability's symbol; an outline
// when the user asks for more contrast, and a focus ring while its row has keyboard focus.
// Decorative by default: the row speaks. Nothing is cached: whenever the mark is drawn anew (one
// of its inputs, the appearance or the contrast changes) the section is asked again where the
// connector's image lies and the file is read again: a file that has come shows, one saved anew
// under the same name shows its new picture, and one that has gone gives the circle.
// An appearance override picks the variant whatever the environment's appearance.
//
//   CapabilityBrandMark { symbol: "envelope.fill"; size: 38; focused: row.activeFocus
//                         section: connectors; connectorId: "gmail" }
import QtQuick
import Velnor
import "../design"

Item {
    id: root

    property string symbol: "puzzlepiece.extension"
    property real size: 38
    property bool focused: false
    // Whose image to draw: the section looks it up; without one the circle shows.
    property ConnectorsSectionViewModel section: null
    property string connectorId: ""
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
        source: {
            // Every input of the drawing is read here, so that a change to any of them looks for
            // the file again.
            void [root.size, root.focused, root.symbol, root.label, root.fallbackLabel,
                  root.decorative, Theme.increasedContrast];
            return root.section && root.connectorId !== ""
                    ? root.section.brandMarkFile(root.connectorId, root.drawsDark) : "";
        }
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
