// A capsule of frosted glass with a symbol, a label and an optional trailing word on a smaller
// capsule of its own (a status such as "Authorized"), with the press feedback only. The card
// buttons of the conversation are made of it.
//
//   PillButton { symbol: "link"; text: folder; status: qsTr("Not connected"); onClicked: ... }
import QtQuick
import Velnor

ButtonBase {
    id: control

    property string status
    // The status capsule in the authorized colours rather than a quiet frost.
    property bool statusPositive: false
    property string trailingSymbol
    // The Google Drive mark (24 points) in place of the symbol.
    property bool driveMark: false

    implicitHeight: 41
    implicitWidth: 308
    disabledOpacity: 0.55
    contentColor: Theme.primaryText
    fillColor: Theme.current.frost(0.82)

    background: Rectangle {
        radius: control.cornerRadius
        color: control.fillColor
        border.width: 1
        border.color: Theme.current.frostRim(0.54)
    }
    contentItem: Item {
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            // The button is heard by its name; the mark is not heard again inside it.
            GoogleDriveMark {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.driveMark
                size: 24
                Accessible.ignored: true
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !control.driveMark && control.symbol.length > 0
                name: control.symbol
                size: 14
                color: control.contentColor
            }
            Text {
                objectName: "pill-label"
                anchors.verticalCenter: parent.verticalCenter
                // 12 padding each side, the mark, the arrow, the gaps and a 3-point spacer.
                width: Math.min(implicitWidth, control.width - statusPill.width - 75)
                elide: Text.ElideRight
                text: control.text
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "medium")
                color: control.contentColor
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.trailingSymbol.length > 0
                name: control.trailingSymbol
                size: 10
                color: Theme.secondaryText
            }
        }
        Rectangle {
            id: statusPill
            objectName: "pill-status"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: control.status.length > 0
            height: 27
            width: visible ? statusText.implicitWidth + 16 : 0
            radius: 13.5
            color: control.statusPositive ? Theme.authorizedFill : Theme.current.frost(0.72)
            Text {
                id: statusText
                anchors.centerIn: parent
                text: control.status
                textFormat: Text.PlainText
                font: Theme.roundedFont(11, "semibold")
                color: control.statusPositive ? Theme.authorizedGreen : Theme.primaryText
            }
        }
    }
}
