import QtQuick
import Velnor
import "../design"

// The calendar's side panel: with a day selected, its date with a button back to the upcoming
// list and every event of the day as a tinted card; otherwise "Upcoming" and the next four events
// as rows that select their day. Events show their attendees: three avatars, then "+n".
//
//   CalendarSidePanel { width: 248; viewModel: tab.viewModel }
Column {
    id: panel

    required property CalendarTabViewModel viewModel

    objectName: "calendar-side-panel"
    spacing: 22
    topPadding: 4
    // At least 620 points tall below its 4 points on top, content at the top.
    height: Math.max(implicitHeight, 4 + 620)

    Row {
        width: panel.width
        spacing: 8
        Text {
            objectName: "calendar-panel-title"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (clear.visible ? clear.width + 8 : 0)
            text: panel.viewModel.panelTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font("cardTitle")
            color: Theme.primaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        IconButton {
            id: clear
            objectName: "calendar-clear-selection"
            anchors.verticalCenter: parent.verticalCenter
            visible: panel.viewModel.dayState
            width: 24
            height: 24
            raised: true
            fillColor: Theme.current.frost(0.85)
            contentColor: Theme.secondaryText
            symbol: "xmark"
            symbolSize: 11
            accessibleName: qsTr("Back to upcoming")
            onClicked: panel.viewModel.clearSelection()
        }
    }

    Text {
        objectName: "calendar-panel-empty"
        visible: text.length > 0
        width: panel.width
        text: panel.viewModel.panelEmptyText
        textFormat: Text.PlainText
        font: Theme.font("caption")
        color: Theme.secondaryText
    }

    Repeater {
        model: panel.viewModel.panelEvents

        RowButton {
            id: row

            required property int index
            required property string title
            required property string dateText
            required property string timeRange
            required property color fill
            required property color dot
            required property var avatarNames
            required property var avatarStyles
            required property var avatarURLs
            required property var avatarAgents
            required property string overflowBadge
            readonly property bool card: panel.viewModel.dayState

            objectName: "calendar-panel-event:" + index
            width: panel.width
            padding: card ? 12 : 0
            // Cards of the day only show; upcoming rows select their day.
            focusPolicy: card ? Qt.NoFocus : Qt.StrongFocus
            // A card of the day is its texts, no element of its own; an upcoming row is a button.
            Accessible.ignored: card
            accessibleName: card ? "" : title + ", " + (dateText.length > 0 ? dateText + ", " : "") + timeRange
            onClicked: {
                if (!card)
                    panel.viewModel.pickUpcoming(index)
            }
            // The tint's fill at half strength in both appearances. Rows of the upcoming list stay
            // bare, and neither changes under the pointer.
            restingFill: card ? Theme.current.withOpacity(fill, 0.5) : "transparent"
            highlightedFill: restingFill
            radius: 14
            showsFocusRing: true
            focusInset: -2
            focusRadius: 14

            contentItem: Column {
                spacing: 6
                Row {
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        // Centred on the title, however many lines it wraps to.
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: row.dot
                        opacity: row.card ? 1 : 0.55
                    }
                    Text {
                        width: parent.width - 16
                        text: row.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.roundedFont(14, "semibold")
                        color: Theme.primaryText
                    }
                }
                Column {
                    leftPadding: 16
                    spacing: 3
                    Text {
                        visible: row.dateText.length > 0
                        text: row.dateText
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(12.5, "regular")
                        color: Theme.secondaryText
                    }
                    Text {
                        text: row.timeRange
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(12.5, "regular")
                        color: Theme.secondaryText
                    }
                }
                Row {
                    visible: row.avatarNames.length > 0
                    leftPadding: 16
                    topPadding: row.card ? 2 : 4
                    spacing: 6
                    Row {
                        spacing: -8
                        Repeater {
                            model: row.avatarNames.length
                            Item {
                                required property int index
                                width: 26
                                height: 26
                                z: index
                                MemberAvatar {
                                    anchors.fill: parent
                                    size: 26
                                    name: row.avatarNames[index]
                                    avatarStyle: row.avatarStyles[index]
                                    avatarURL: row.avatarURLs[index]
                                    isAgent: row.avatarAgents[index]
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: -1
                                    radius: Theme.capsuleRadius(width)
                                    color: "transparent"
                                    border.width: 2
                                    border.color: Theme.current.whiteInk(1)
                                }
                            }
                        }
                    }
                    Rectangle {
                        visible: row.overflowBadge.length > 0
                        width: 30
                        height: 26
                        radius: 13
                        color: Theme.current.frost(0.9)
                        border.width: 1
                        border.color: Theme.current.hairline(0.07)
                        Text {
                            anchors.centerIn: parent
                            text: row.overflowBadge
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(11, "medium")
                            color: Theme.secondaryText
                        }
                    }
                }
            }
        }
    }

    // The closing spacer.
    Item {
        objectName: "calendar-panel-end"
        width: 1
        height: 20
    }
}
