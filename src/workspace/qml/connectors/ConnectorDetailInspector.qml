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
    Component.onCompleted: section.detailShown()

    Column {
        spacing: 12

        CapabilityBrandMark {
            symbol: inspector.section.detailSymbol
            lightSource: inspector.section.detailBrandLight
            darkSource: inspector.section.detailBrandDark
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

    Column {
        width: inspector.width
        spacing: 12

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
            spacing: 12

            Repeater {
                model: inspector.section.detailFields

                delegate: Row {
                    required property string label
                    required property string value

                    spacing: 22
                    Accessible.role: Accessible.StaticText
                    Accessible.name: label + ", " + value

                    // Label and value sit on the value's first baseline.
                    Text {
                        width: 170
                        anchors.baseline: fieldValue.baseline
                        text: parent.label
                        textFormat: Text.PlainText
                        font: Theme.font("label")
                        color: Theme.secondaryText
                    }
                    Text {
                        id: fieldValue
                        width: Math.max(120, inspector.width - 192)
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
