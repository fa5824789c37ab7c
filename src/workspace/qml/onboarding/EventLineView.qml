// A scripted event line, centred and bare: the first agent's avatar, then the sentence (at most
// two lines).
//
//   DelegateChoice { roleValue: OnboardingKind.Event; EventLineView { width: list.width } }
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    required property string text
    required property string eventSeed

    implicitHeight: line.height + 4

    Row {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        y: 2
        spacing: 7
        ZaviAvatar {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.eventSeed.length > 0
            seed: row.eventSeed
            size: 14
        }
        Text {
            objectName: "event-text"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - (row.eventSeed.length > 0 ? 21 : 0))
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            font: Theme.roundedFont(12, "regular")
            color: Theme.secondaryText
        }
    }
}
