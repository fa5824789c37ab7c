// Who added or removed which agents, and where: one centred line with its time, or two lines
// when the column is too narrow for one. Each person shows its avatar; an agent the workspace
// knows opens its profile card from its name under the pointer. For assistive technology the row
// is one element: the event's text and its time.
//
//   DelegateChoice { roleValue: ConversationViewModel.MembershipEvent; MembershipEventRow { ... } }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

MessageRowFrame {
    id: row

    required property string text
    required property string timeText
    required property string timeAccessibleText
    required property string eventActor
    required property string eventVerb
    required property var eventAgents
    required property var eventTokens
    required property string eventDestination

    // The full line, measured whether or not it is the one shown.
    readonly property bool fitsOneLine: fullLine.implicitWidth <= row.columnWidth

    bodyHeight: fitsOneLine ? fullLine.height : twoLines.height

    component MemberToken: Item {
        id: tokenItem
        required property var entry
        // The conversation that opens the profile (an inline component sees no outer ids).
        property var conversation: null
        readonly property bool pressable: (entry.profileMemberID || "").length > 0
        implicitWidth: tokenRow.implicitWidth
        implicitHeight: 18
        // The row is one element for assistive technology, labelled with the event's text and
        // time: a token is drawn only, and opens its profile under the pointer.
        function open() {
            if (pressable)
                conversation.openMemberProfile(entry.profileMemberID)
        }
        Accessible.ignored: true
        Row {
            id: tokenRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            MemberAvatar {
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
                name: tokenItem.entry.name || ""
                isAgent: tokenItem.entry.isAgent === true
                avatarStyle: tokenItem.entry.avatarStyle || "neutral"
                avatarURL: tokenItem.entry.avatarURL || ""
                size: 18
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
                text: tokenItem.entry.name || ""
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, tokenItem.entry.isStrong ? "semibold" : "regular")
                color: Theme.primaryText
                opacity: 0.9
            }
        }
        MouseArea {
            id: tokenPress
            objectName: "event-token-press"
            anchors.fill: parent
            enabled: tokenItem.pressable
            hoverEnabled: true
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: tokenItem.open()
        }
        ToolTip.visible: tokenItem.pressable && tokenPress.containsMouse
        ToolTip.text: qsTr("Open %1").arg(tokenItem.entry.profileName || "")
    }

    component Words: Text {
        Accessible.ignored: true
        textFormat: Text.PlainText
        font: Theme.roundedFont(13, "regular")
        color: Theme.secondaryText
    }

    // Drawn when it fits; otherwise kept (see-through, not pressable) only to be measured.
    Row {
        id: fullLine
        objectName: "event-full-line"
        anchors.horizontalCenter: parent.horizontalCenter
        opacity: row.fitsOneLine ? 1 : 0
        enabled: row.fitsOneLine
        spacing: 8
        MemberToken {
            anchors.verticalCenter: parent.verticalCenter
            conversation: row.conversation
            entry: row.eventTokens.length > 0 ? row.eventTokens[0] : ({})
        }
        Words { anchors.verticalCenter: parent.verticalCenter; text: row.eventVerb }
        Repeater {
            model: row.eventTokens.slice(1)
            delegate: MemberToken {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                conversation: row.conversation
                entry: modelData
            }
        }
        Words { anchors.verticalCenter: parent.verticalCenter; text: row.eventDestination }
        Words {
            anchors.verticalCenter: parent.verticalCenter
            text: row.timeText
            color: Theme.tertiaryText
        }
    }

    // Made only where the full line does not fit: most events fit on one.
    Loader {
        id: twoLines
        objectName: "event-two-lines"
        anchors.horizontalCenter: parent.horizontalCenter
        active: !row.fitsOneLine
        visible: active
        sourceComponent: Column {
            spacing: 7
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                MemberToken {
                    anchors.verticalCenter: parent.verticalCenter
                    conversation: row.conversation
                    entry: row.eventTokens.length > 0 ? row.eventTokens[0] : ({})
                }
                Words { anchors.verticalCenter: parent.verticalCenter; text: row.eventVerb }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Repeater {
                    model: row.eventTokens.slice(1)
                    delegate: MemberToken {
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        conversation: row.conversation
                        entry: modelData
                    }
                }
                Words { anchors.verticalCenter: parent.verticalCenter; text: row.eventDestination }
                Words {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.timeText
                    color: Theme.tertiaryText
                }
            }
        }
    }
}
