// One row of the settings navigation column: the section's symbol and title, 34 points high,
// on a rounded fill while it is the selected section. Tab reaches it; Return and Space choose it.
// A plain button: a press neither shrinks nor fades it. Only the selected row is told as
// selected; the others carry no selection state at all.
//
//   SettingsRow { title: model.title; symbol: model.symbol; selected: model.selected
//                 onClicked: page.viewModel.selectSection(title) }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

ButtonBase {
    id: row

    property string title
    property bool selected: false

    implicitHeight: 34
    pressFeedback: false
    cornerRadius: 10
    accessibleName: title
    contentColor: selected ? Theme.primaryText : Theme.secondaryText
    fillColor: selected ? Theme.current.wash(0.055) : "transparent"
    Accessible.selected: selected

    background: Rectangle {
        radius: 10
        color: row.fillColor
    }
    contentItem: Item {
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    anchors.centerIn: parent
                    name: row.symbol
                    size: 13
                    color: Theme.secondaryText
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.title
                textFormat: Text.PlainText
                font: Theme.font("body")
                color: row.contentColor
            }
        }
    }
}
