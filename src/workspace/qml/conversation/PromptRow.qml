// A request that opens a piece of agent work, in a centred card: where the conversation is wide
// enough, the typeset request of the reference scene (the coordinator's handle as a chip, then
// two fixed lines); otherwise the message's own text.
//
//   DelegateChoice { roleValue: ConversationViewModel.Prompt; PromptRow { ... } }
import QtQuick
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string text

    // The first layout whose natural width fits the card's inside wins.
    readonly property bool showsReference: reference.implicitWidth <= promptCard.width - 38

    bodyHeight: promptCard.height

    Card {
        id: promptCard
        objectName: "prompt-card"
        x: (parent.width - width) / 2 - 12
        width: Math.min(697, parent.width)
        height: Math.max(row.showsReference ? reference.implicitHeight
                                            : promptText.implicitHeight, 72)
        Column {
            id: reference
            objectName: "prompt-reference"
            x: 19
            anchors.verticalCenter: parent.verticalCenter
            visible: row.showsReference
            spacing: 2
            Row {
                spacing: 8
                Rectangle {
                    objectName: "prompt-chip"
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipText.implicitWidth + 18
                    height: 24
                    radius: 12
                    color: Theme.dark ? Qt.rgba(1, 1, 1, 0.088) : Qt.rgba(0, 0, 0, 0.055)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: qsTr("@Soline")
                        textFormat: Text.PlainText
                        font.family: row.bodyFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.primaryText
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Create a v1 delivery plan for the new OKR dashboard. Include milestones, owners, risks, and")
                    textFormat: Text.PlainText
                    font.family: row.bodyFamily
                    font.pixelSize: 14
                    color: Theme.primaryText
                }
            }
            Text {
                text: qsTr("success metrics. Pull context from our roadmap and recent stand-ups.")
                textFormat: Text.PlainText
                font.family: row.bodyFamily
                font.pixelSize: 14
                color: Theme.primaryText
            }
        }
        Text {
            id: promptText
            objectName: "message-body"
            x: 19
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.showsReference
            width: parent.width - 38
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: row.bodyFamily
            font.pixelSize: 14
            lineHeight: 1.2
            color: Theme.primaryText
        }
    }
}
