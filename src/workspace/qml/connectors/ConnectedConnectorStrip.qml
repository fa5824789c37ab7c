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
    implicitHeight: visible ? 52 : 0
    orientation: ListView.Horizontal
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: false
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Connected connectors")
    model: section.strip

    delegate: RowButton {
        id: capsule

        required property string connectorId
        required property string name
        required property string symbol
        required property bool selectable
        required property string accessibilityLabel
        required property string brandLight
        required property string brandDark

        objectName: "strip:" + connectorId
        enabled: selectable
        implicitHeight: 52
        implicitWidth: content.implicitWidth + 24
        // A capsule 44 high in the strip's 52.
        topInset: 4
        bottomInset: 4
        radius: 22
        focusPolicy: Qt.StrongFocus
        focusStrokeWidth: 2
        restingFill: Theme.authorizedFill
        highlightedFill: Theme.authorizedFill
        highlighted: false
        disabledOpacity: 1
        accessibleRole: Accessible.Button
        accessibleName: accessibilityLabel
        onClicked: strip.section.select(connectorId)

        contentItem: Item {
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 8

                CapabilityBrandMark {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: capsule.symbol
                    lightSource: capsule.brandLight
                    darkSource: capsule.brandDark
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
