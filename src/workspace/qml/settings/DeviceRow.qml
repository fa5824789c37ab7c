// A device line: its symbol, name and detail, and the "This device" tag on the current one. No
// element of its own: the name, the detail and the tag are each heard as shown.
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

    Item {
        id: symbolFrame
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        Icon {
            anchors.centerIn: parent
            name: row.symbol
            size: 15
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
    }
    TwoLineLabel {
        id: texts
        objectName: "device-row-texts"
        anchors.left: symbolFrame.right
        anchors.leftMargin: 12
        anchors.right: row.current ? tag.left : parent.right
        // The row's spacing (12) on each side of a spacer of the default 8, or the spacing and
        // the spacer alone when no tag follows.
        anchors.rightMargin: row.current ? 32 : 20
        anchors.verticalCenter: parent.verticalCenter
        title: row.name
        linesHeard: true
        detail: row.detail
    }
    PillTag {
        id: tag
        objectName: "this-device-tag"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: row.current
        text: "This device"
    }
}
