import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// A value in the look of a pop-up button, with no action: the value and a chevron on a raised
// rounded chip, dimmed with its reason as tooltip when it cannot be changed.
//
//   AccountMenuValueChip { value: "English"; unavailable: qsTr("Velnor is English-only for now.")
//                          accessibleName: "English, unavailable. ..." }
Rectangle {
    id: chip

    property string value
    property string unavailable
    property string accessibleName: value

    width: chipRow.implicitWidth + 16
    height: 24
    radius: 7
    opacity: unavailable.length > 0 ? 0.52 : 1
    color: Theme.raisedControlFill
    border.width: 1
    border.color: Theme.current.hairline(0.1)
    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleName
    ToolTip.visible: chipHover.hovered
    ToolTip.delay: 600
    ToolTip.text: unavailable.length > 0 ? unavailable : value

    HoverHandler { id: chipHover }
    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 5
        Text {
            anchors.verticalCenter: parent.verticalCenter
            // An unavailable value is an inactive control, dimmed with the chip on purpose; the
            // chip itself stays enabled so its tooltip can say why.
            enabled: chip.unavailable.length === 0
            text: chip.value
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: Theme.primaryText
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 9
            color: Theme.secondaryText
        }
    }
}
