// A device line: its symbol, name and detail, and the "This device" tag on the current one.
//
//   DeviceRow { width: parent.width; name: vm.deviceName; detail: vm.deviceDetail
//               symbol: "laptopcomputer"; current: true }
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    property string name
    property string detail
    property string symbol
    property bool current: false

    implicitHeight: Math.max(texts.implicitHeight, 22) + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: name + ", " + detail + (current ? ", " + qsTr("This device") : "")

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Item {
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                anchors.centerIn: parent
                name: row.symbol
                size: 15
                color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
            }
        }
        TwoLineLabel {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            title: row.name
            detail: row.detail
        }
    }
    PillTag {
        objectName: "this-device-tag"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: row.current
        text: qsTr("This device")
    }
}
