// A system symbol from the bundled icon set, tinted to a colour. The name is one of the symbol
// names of the symbol table; an unknown name warns and draws the "unknown symbol" icon.
//
//   Icon { name: "gearshape"; size: 16; color: Theme.secondaryText }
import QtQuick
import Qt5Compat.GraphicalEffects
import Velnor

Item {
    id: root

    property string name
    property real size: 16
    property color color: Theme.primaryText
    // Icons are decorative unless given a name for assistive technology.
    property string accessibleName: ""

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleName
    Accessible.ignored: accessibleName.length === 0

    onNameChanged: {
        if (name.length > 0 && !Theme.hasSymbol(name))
            console.warn("Icon: no icon for the symbol name", name);
    }

    Image {
        id: glyph
        anchors.fill: parent
        source: root.name.length > 0 ? Theme.symbolSource(root.name) : ""
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    ColorOverlay {
        anchors.fill: glyph
        source: glyph
        color: root.color
    }
}
