// Who added or removed which agents, and where: one centred line with its time.
//
//   DelegateChoice { roleValue: ConversationViewModel.MembershipEvent; MembershipEventRow { ... } }
import QtQuick
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string text
    required property string timeText
    required property string eventActor
    required property string eventVerb
    required property var eventAgents
    required property string eventDestination

    bodyHeight: eventLine.height

    Item {
        anchors.fill: parent
        Accessible.role: Accessible.StaticText
        Accessible.name: row.text + ", " + row.timeText
    }
    Row {
        id: eventLine
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Text {
            text: row.eventActor
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "semibold")
            color: Theme.primaryText
            opacity: 0.9
        }
        Text {
            text: row.eventVerb
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "regular")
            color: Theme.secondaryText
        }
        Repeater {
            model: row.eventAgents
            delegate: Text {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "regular")
                color: Theme.primaryText
                opacity: 0.9
            }
        }
        Text {
            text: row.eventDestination
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "regular")
            color: Theme.secondaryText
        }
        Text {
            text: row.timeText
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "regular")
            color: Theme.tertiaryText
        }
    }
}
