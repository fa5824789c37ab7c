// One node of a room's channel tree: its glyph by kind (a chevron and "#" for a channel, a globe
// for a surface, the chevron alone for a group), its name, indented by depth. Reachable by Tab;
// Return and Space pick it.
//
//   OnboardingSidebarRow { width: 244; name: model.name; kind: model.kind; depth: model.depth }
import QtQuick
import Velnor
import "../design"

ButtonBase {
    id: control

    required property string nodeID
    required property string name
    required property int kind  // an OnboardingKind.Node
    required property int depth
    required property bool hasChildren
    required property bool selected

    objectName: "tree:" + nodeID
    implicitHeight: 32
    cornerRadius: 9
    text: name
    // The picked channel's row is selected to assistive technology as it is drawn.
    Accessible.selected: selected
    // A plain button: neither the pointer nor a press changes its look.
    pressFeedback: false

    background: Rectangle {
        objectName: "tree-row-fill"
        radius: 9
        color: control.selected ? Theme.current.frost(0.62) : "transparent"
    }
    contentItem: Item {
        Row {
            id: glyph
            x: control.depth * 16 + 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.kind !== OnboardingKind.Surface
                name: control.hasChildren ? "chevron.down" : "chevron.right"
                size: 8
                color: Theme.tertiaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.kind === OnboardingKind.Channel
                text: "#"
                font: Theme.roundedFont(11, "medium")
                color: Theme.secondaryText
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.kind === OnboardingKind.Surface
                name: "globe"
                size: 11
                color: Theme.secondaryText
            }
        }
        Text {
            anchors.left: glyph.right
            anchors.leftMargin: 7
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: control.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.roundedFont(13, control.selected ? "medium" : "regular")
            color: Theme.primaryText
            opacity: control.selected ? 1 : 0.82
        }
    }
}
