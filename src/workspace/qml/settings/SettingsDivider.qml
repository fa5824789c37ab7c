// The rule between rows of a settings card: one point, 4 points of space above and below.
//
//   SettingsDivider { width: parent.width }
import QtQuick
import Velnor
import "../design"

Item {
    implicitHeight: 9
    implicitWidth: 100
    Rectangle {
        objectName: "settings-divider-rule"
        y: 4
        width: parent.width
        height: 1
        color: Theme.current.wash(0.06)
    }
}
