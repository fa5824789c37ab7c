// The second action beside a primary one: primary text on a frosted capsule with a hairline rim.
//
//   SecondaryButton { text: qsTr("Cancel"); onClicked: sheet.dismiss() }
import QtQuick
import Velnor

ButtonBase {
    id: control

    implicitHeight: 34
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    font: Theme.roundedFont(13, "medium")
    leftPadding: 18
    rightPadding: 18
    contentColor: Theme.primaryText
    fillColor: Theme.current.frost(0.9)
    property color rimColor: Theme.increasedContrast ? Theme.primaryText : Theme.current.hairline(0.08)
    // Off for a button that answers presses only.
    property bool hoverTint: true

    background: Rectangle {
        radius: control.cornerRadius
        color: control.hoverTint && control.hovered && control.enabled ? Qt.tint(control.fillColor, Theme.current.wash(0.035))
                                                  : control.fillColor
        border.width: 1
        border.color: control.rimColor
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 7
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.symbol.length > 0
                name: control.symbol
                size: 13
                color: control.contentColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.contentColor
            }
        }
    }
}
