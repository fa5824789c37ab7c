// A system symbol from the bundled icon set, tinted to a colour. The name is one of the symbol
// names of the symbol table; an unknown name is logged (Theme.symbolSource) and draws the
// "unknown symbol" icon. The tinted picture is drawn once per name, size and colour
// (DesignImages), so an icon is one plain image. The symbol is drawn at `size`, centred in the
// item, however large the item is made (a button's content fills the button).
//
//   Icon { name: "gearshape"; size: 16; color: Theme.secondaryText }
import QtQuick
import Velnor

Item {
    id: root

    property string name
    property real size: 16
    property color color: Theme.primaryText
    // Icons are decorative unless given a name for assistive technology.
    property string accessibleName: ""

    // The picture is drawn when the icon is first shown: a hidden icon (a row's hover buttons, a
    // state's mark not shown yet) draws nothing until then, and keeps its picture once drawn.
    property bool pictured: false
    onVisibleChanged: if (visible) pictured = true
    Component.onCompleted: if (visible) pictured = true

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleName
    Accessible.ignored: accessibleName.length === 0

    Image {
        objectName: "icon-glyph"
        anchors.centerIn: parent
        width: root.size
        height: root.size
        source: (root.pictured || root.visible) && root.name.length > 0
                ? DesignImages.symbol(Theme.symbolSource(root.name), root.color) : ""
        sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
