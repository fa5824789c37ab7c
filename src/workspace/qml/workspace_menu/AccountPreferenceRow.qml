import QtQuick
import Velnor

// A preference of the account menu: its title, and its control at the trailing edge, 32 points
// high. The control carries the action and the accessible text.
//
//   AccountPreferenceRow { width: card.width; title: qsTr("Theme")
//                          ThemeSegmentedControl { ... } }
Item {
    id: row

    property string title
    default property alias control: holder.data

    implicitHeight: 32

    Text {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        // 8 points on each side of a spacer of at least 8 before the control.
        width: row.width - 28 - holder.childrenRect.width - 24
        elide: Text.ElideRight
        maximumLineCount: 1
        text: row.title
        textFormat: Text.PlainText
        font: Theme.roundedFont(13, "regular")
        color: Theme.primaryText
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
