// The connected connectors as capsules ahead of the gallery; a capsule opens its connector.
// Nothing is drawn while the strip is empty.
//
//   ConnectedConnectorStrip { section: connectors }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

ListView {
    id: strip

    required property ConnectorsSectionViewModel section

    visible: count > 0
    // A 35-point mark with 8 above and below.
    implicitHeight: visible ? 51 : 0
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: false
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Connected connectors")
    model: section.strip

    // The capsule of a connector, if the strip holds one.
    function capsuleNamed(id) {
        for (let i = 0; i < count; ++i) {
            const item = itemAtIndex(i)
            if (item && item.connectorId === id)
                return item
        }
        return null
    }

    delegate: RowButton {
        id: capsule

        required property int index
        required property string connectorId
        required property string name
        required property string symbol
        required property bool selectable
        required property string accessibilityLabel

        objectName: "strip:" + connectorId
        implicitHeight: Math.max(44, content.implicitHeight + 16)
        implicitWidth: content.implicitWidth + 24
        radius: Theme.capsuleRadius(height)
        // A connector that cannot be opened still takes focus; it is no button.
        focusPolicy: Qt.StrongFocus
        focusStrokeWidth: 2
        restingFill: Theme.authorizedFill
        highlightedFill: Theme.authorizedFill
        highlighted: false
        disabledOpacity: 1
        accessibleRole: selectable ? Accessible.Button : Accessible.StaticText
        accessibleName: accessibilityLabel
        onClicked: if (selectable) strip.section.select(connectorId)
        // Bound to the pane's focus state as this connector's row.
        onActiveFocusChanged: if (activeFocus && selectable) strip.section.rowFocused(connectorId)

        function focusMain() {
            strip.positionViewAtIndex(index, ListView.Contain)
            forceActiveFocus(Qt.OtherFocusReason)
        }

        contentItem: Item {
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 8

                CapabilityBrandMark {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: capsule.symbol
                    section: strip.section
                    connectorId: capsule.connectorId
                    size: 35
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: capsule.name
                    textFormat: Text.PlainText
                    font: Theme.font("bodyMedium")
                    color: Theme.primaryText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Connected")
                    font: Theme.font("label")
                    color: Theme.primaryText
                }
            }
        }
    }
}
