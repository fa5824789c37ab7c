// The header line of a people section: the title, a count badge after it when there is a count,
// and a subtitle at the trailing end, all on the title's baseline; 10 points below it.
//
//   PeopleSectionHeader { width: parent.width; title: qsTr("Members"); count: 12 }
import QtQuick
import Velnor
import "../design"

Item {
    id: header

    property string title
    property string subtitle
    property int count: -1  // -1: no badge

    implicitHeight: titleText.implicitHeight + 10

    Text {
        id: titleText
        objectName: "people-section-title"
        text: header.title
        textFormat: Text.PlainText
        font: Theme.font("sectionTitle")
        color: Theme.primaryText
    }
    Rectangle {
        objectName: "people-section-count"
        visible: header.count >= 0
        x: titleText.width + 8
        y: titleText.y + titleText.baselineOffset - countText.baselineOffset - 2
        width: countText.implicitWidth + 16
        height: countText.implicitHeight + 4
        radius: Theme.capsuleRadius(height)
        color: Theme.current.wash(0.05)

        Text {
            id: countText
            objectName: "people-section-count-text"
            anchors.centerIn: parent
            text: header.count.toString()
            textFormat: Text.PlainText
            font: Theme.font("label")
            color: Theme.secondaryText
        }
    }
    Text {
        objectName: "people-section-subtitle"
        anchors.right: parent.right
        y: titleText.baselineOffset - baselineOffset
        visible: header.subtitle.length > 0
        text: header.subtitle
        textFormat: Text.PlainText
        font: Theme.font("caption")
        color: Theme.tertiaryText
    }
}
