// A line the workspace itself says, centred, with its time. For assistive technology the row
// is one element, its text and its time (the frame's label): the two texts are drawn only.
//
//   DelegateChoice { roleValue: ConversationViewModel.SystemEvent; SystemEventRow { ... } }
import QtQuick
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string text
    required property string timeText
    required property string timeAccessibleText

    bodyHeight: systemRow.height

    Row {
        id: systemRow
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Text {
            objectName: "message-body"
            Accessible.ignored: true
            // Wraps only where the time beside it leaves no room.
            width: Math.min(implicitWidth, row.columnWidth - systemRow.spacing - systemTime.width)
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.roundedFont(13, "medium")
            color: Theme.secondaryText
        }
        Text {
            id: systemTime
            objectName: "system-event-time"
            text: row.timeText
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "regular")
            color: Theme.tertiaryText
            Accessible.ignored: true
        }
    }
}
