// "Load more" at the foot of a section's card: the accent title centred across the card.
import QtQuick
import Velnor
import "../design"

PeopleCardSlice {
    id: row

    required property string sectionText

    signal activated()

    height: button.implicitHeight + 28

    ButtonBase {
        id: button

        anchors.centerIn: parent
        text: row.sectionText
        objectName: row.objectName + "-button"
        implicitWidth: label.implicitWidth + 16
        implicitHeight: label.implicitHeight + 4
        padding: 0
        contentColor: Theme.tiffanyBlueForeground
        background: Item {}
        contentItem: Item {
            Text {
                id: label

                anchors.centerIn: parent
                text: button.text
                textFormat: Text.PlainText
                font: Theme.font("caption")
                color: button.contentColor
            }
        }
        onClicked: row.activated()
    }
}
