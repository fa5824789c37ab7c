// "Load more" at the foot of a section's card: a plain button as wide as the card, its accent
// title centred; a press neither shrinks nor fades it.
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    required property string sectionText

    signal activated()

    height: label.implicitHeight + 28

    // The whole strip is the button: 14 above and below the title, across the card's width.
    ButtonBase {
        id: button

        anchors.fill: parent
        text: row.sectionText
        objectName: row.objectName + "-button"
        padding: 0
        pressFeedback: false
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
