import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../conversation"

// The signals tab of the detail column: a title and subtitle over one card per signal, or the
// notice that the feature is closed or that nothing has arrived. The list is built lazily, and
// one timer for the whole tab keeps the cards' relative times current.
//
//   SignalsTabView { anchors.fill: parent; viewModel: canvas.signalsTab }
Item {
    id: tab

    required property SignalsTabViewModel viewModel
    readonly property real columnWidth: Math.min(820, width - 80)

    objectName: "signals-tab"

    Timer {
        objectName: "signals-tick"
        interval: tab.viewModel.tickInterval
        repeat: true
        running: tab.visible && tab.viewModel.cards.count > 0
        onTriggered: tab.viewModel.tick()
    }

    ListView {
        id: list

        objectName: "signals-list"
        anchors.fill: parent
        topMargin: 36
        bottomMargin: 36
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: tab.viewModel.cards

        header: Column {
            x: (list.width - tab.columnWidth) / 2
            width: tab.columnWidth
            spacing: 22
            bottomPadding: 22

            Column {
                objectName: "signals-header"
                width: parent.width
                spacing: 5

                Text {
                    objectName: "signals-title"
                    text: qsTr("Signals")
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(26, "semibold")
                    color: Theme.primaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "signals-subtitle"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: tab.viewModel.subtitle
                    textFormat: Text.PlainText
                    font: Theme.font("body")
                    color: Theme.secondaryText
                }
            }
            TruthStateNotice {
                objectName: "signals-notice"
                visible: tab.viewModel.showsNotice
                width: parent.width
                notice: tab.viewModel.notice
            }
        }

        delegate: SoftGlassCard {
            id: card

            required property string title
            required property string detail
            required property string symbol
            required property string tint
            required property string timeText
            required property string accessibleText

            objectName: "signal-card"
            x: (list.width - tab.columnWidth) / 2
            width: tab.columnWidth
            // No padding above or below: the card grows past 76 only for its content.
            height: Math.max(76, badge.height, texts.implicitHeight, time.implicitHeight)
            radius: 20
            fillOpacity: 0.66
            shadowOpacity: 0.025
            Accessible.role: Accessible.StaticText
            Accessible.name: accessibleText

            Rectangle {
                id: badge
                objectName: "signal-badge"
                x: 17
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                radius: 19
                readonly property color tintColor: Theme.systemTint(card.tint)
                color: Theme.current.withOpacity(badge.tintColor, 0.10)
                Icon {
                    objectName: "signal-symbol"
                    anchors.centerIn: parent
                    name: card.symbol
                    size: 17
                    color: badge.tintColor
                }
            }
            Column {
                id: texts
                objectName: "signal-texts"
                anchors.left: badge.right
                anchors.leftMargin: 14
                anchors.right: time.left
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "signal-title"
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font("cardTitle")
                    color: Theme.primaryText
                }
                Text {
                    objectName: "signal-detail"
                    width: parent.width
                    text: card.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
            }
            Text {
                id: time
                objectName: "signal-time"
                anchors.right: parent.right
                anchors.rightMargin: 17
                anchors.verticalCenter: parent.verticalCenter
                text: card.timeText
                textFormat: Text.PlainText
                font: Theme.roundedFont(11, "regular")
                color: Theme.tertiaryText
            }
        }
    }
}
