// One connector of the gallery: its mark, name and standing sentence; the main part opens its
// detail, the trailing end is a Connected pill, a Connect button or an Unavailable pill. A row
// whose id is no connector identifier shows the same, but cannot be opened.
//
//   ConnectorCompactRow { section: connectors; connectorId: "gmail"; title: "Gmail"; ... }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: row

    required property ConnectorsSectionViewModel section
    required property string connectorId
    required property string title
    required property string subtitle
    required property int standing  // a ConnectorStanding.Kind
    required property string stateWord
    required property bool selectable
    required property bool selected
    required property string accessibilityLabel
    required property string accessibilityHint
    required property string help
    required property string connectHelp
    required property string symbol
    required property string brandLabel
    required property string brandFallbackLabel
    // Room the gallery's grid keeps after the row and below it, inside the row's own box.
    property real trailingGap: 0
    property real bottomGap: 0

    // Whether the row's main part or its Connect button has the keyboard focus.
    readonly property bool holdsFocus: main.activeFocus || connect.activeFocus

    function focusMain() { main.forceActiveFocus(Qt.OtherFocusReason) }

    objectName: connectorId
    implicitHeight: 44 + bottomGap
    implicitWidth: 480

    Item {
        id: body

        width: row.width - row.trailingGap
        height: 44

        RowButton {
            id: main

            objectName: "open:" + row.connectorId
            anchors.left: parent.left
            anchors.right: trailing.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            height: 44
            enabled: row.selectable
            focusPolicy: row.selectable ? Qt.StrongFocus : Qt.NoFocus
            // The host's selection is heard, not drawn: the row itself has no selected look.
            accessibleSelected: row.selected
            radius: 10
            focusStrokeWidth: 2
            // The row neither lights up under the pointer nor dims when it cannot be opened.
            highlighted: false
            highlightedFill: "transparent"
            disabledOpacity: 1
            accessibleRole: row.selectable ? Accessible.Button : Accessible.StaticText
            accessibleName: row.accessibilityLabel
            accessibleDescription: row.accessibilityHint
            ToolTip.visible: hovered && row.help.length > 0
            ToolTip.text: row.help
            onClicked: row.section.select(row.connectorId)
            // Bound to the pane's focus state as this connector's row, as the strip's capsules are.
            onActiveFocusChanged: if (activeFocus && row.selectable) row.section.rowFocused(row.connectorId)

            contentItem: Row {
                spacing: 12

                CapabilityBrandMark {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: row.symbol
                    section: row.section
                    connectorId: row.connectorId
                    label: row.brandLabel
                    fallbackLabel: row.brandFallbackLabel
                    size: 38
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: main.width - 50
                    spacing: 4

                    Text {
                        width: parent.width
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.font("cardTitle")
                        color: Theme.primaryText
                    }
                    Text {
                        width: parent.width
                        text: row.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.font("caption")
                        color: Theme.secondaryText
                    }
                }
            }
        }

        Item {
            id: trailing

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: row.standing === ConnectorStanding.Connectable ? connect.width : pill.width
            height: 44

            Rectangle {
                id: pill

                visible: row.standing !== ConnectorStanding.Connectable
                anchors.verticalCenter: parent.verticalCenter
                width: pillText.implicitWidth + 24
                height: pillText.implicitHeight + 16
                radius: Theme.capsuleRadius(height)
                color: row.standing === ConnectorStanding.Connected
                       ? Theme.authorizedFill
                       : Theme.current.wash(0.035)
                Accessible.ignored: true

                Text {
                    id: pillText
                    anchors.centerIn: parent
                    text: row.stateWord
                    font: Theme.font("label")
                    color: row.standing === ConnectorStanding.Connected ? Theme.authorizedGreen
                                                                        : Theme.tertiaryText
                }
            }
            // Most rows cannot be connected: the button is made only for those that can.
            Loader {
                id: connect

                active: row.standing === ConnectorStanding.Connectable
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: ConnectPill {
                    objectName: "connect:" + row.connectorId
                    text: qsTr("Connect")
                    // 28 high to the eye, 44 to the pointer.
                    height: 44
                    topInset: 8
                    bottomInset: 8
                    ToolTip.visible: hovered
                    ToolTip.text: row.connectHelp
                    onClicked: row.section.connect(row.connectorId)
                }
            }
        }
    }
}
