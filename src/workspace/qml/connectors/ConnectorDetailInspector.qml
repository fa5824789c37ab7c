// The read-only detail of the selected connector: its mark, name and standing word, the
// information rows, a note that connections are not managed here, and Close, which hands the
// keyboard focus back to the connector's row.
//
//   ConnectorDetailInspector { section: connectors }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Column {
    id: inspector

    required property ConnectorsSectionViewModel section

    spacing: 22
    Accessible.role: Accessible.Pane
    // On screen, and again whenever it shows another connector (the inspector stays made while
    // the selection moves).
    Component.onCompleted: section.detailShown()
    Connections {
        target: inspector.section
        function onDetailChanged() {
            if (inspector.section.detailVisible)
                inspector.section.detailShown()
        }
    }

    Column {
        spacing: 12

        CapabilityBrandMark {
            symbol: inspector.section.detailSymbol
            section: inspector.section
            connectorId: inspector.section.detailID
            label: inspector.section.detailBrandLabel
            fallbackLabel: inspector.section.detailBrandFallbackLabel
            size: 56
        }
        Column {
            spacing: 4

            Text {
                text: inspector.section.detailName
                textFormat: Text.PlainText
                font: Theme.font("pageTitle")
                color: Theme.primaryText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                text: inspector.section.detailStandingWord
                textFormat: Text.PlainText
                font: Theme.font("body")
                color: Theme.secondaryText
            }
        }
    }

    // The heading and its rows are read as one group, which its heading names: it has no
    // spoken name of its own.
    Column {
        objectName: "inspector-information"
        width: inspector.width
        spacing: 12
        Accessible.role: Accessible.Grouping

        Text {
            text: qsTr("Information")
            font: Theme.font("sectionTitle")
            color: Theme.primaryText
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.settingsRowSeparator
            opacity: 0.55
        }
        Column {
            id: fieldGrid

            // The label column is as wide as its widest label; the values start 22 after it.
            property real labelWidth: 0
            function measureLabels() {
                let widest = 0
                for (let i = 0; i < fieldRows.count; ++i) {
                    const row = fieldRows.itemAt(i)
                    if (row)
                        widest = Math.max(widest, row.labelImplicitWidth)
                }
                labelWidth = widest
            }

            spacing: 12

            Repeater {
                id: fieldRows

                model: inspector.section.detailFields
                onItemAdded: fieldGrid.measureLabels()
                onItemRemoved: fieldGrid.measureLabels()

                delegate: Row {
                    required property string label
                    required property string value

                    readonly property real labelImplicitWidth: fieldLabel.implicitWidth

                    spacing: 22
                    Accessible.role: Accessible.StaticText
                    Accessible.name: label + ", " + value
                    onLabelImplicitWidthChanged: fieldGrid.measureLabels()

                    // Label and value sit on the value's first baseline.
                    Text {
                        id: fieldLabel
                        objectName: "inspector-field-label"
                        width: fieldGrid.labelWidth
                        anchors.baseline: fieldValue.baseline
                        text: parent.label
                        textFormat: Text.PlainText
                        font: Theme.font("label")
                        color: Theme.secondaryText
                    }
                    Text {
                        id: fieldValue
                        objectName: "inspector-field-value"
                        width: Math.max(120, inspector.width - fieldGrid.labelWidth - 22)
                        text: parent.value
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: Theme.font("body")
                        color: Theme.primaryText
                    }
                }
            }
        }
    }

    Text {
        width: inspector.width
        text: inspector.section.managementNote
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: Theme.font("body")
        color: Theme.secondaryText
    }

    Button {
        objectName: "inspector-close"
        text: qsTr("Close")
        height: Math.max(44, implicitHeight)
        Accessible.name: inspector.section.detailCloseLabel
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: inspector.section.closeDetail()
    }
}
