// The connectors section: search and refresh, the filter chips, at most one notice line, the
// connected strip, the gallery by category with overflow rows, and the selected connector's
// inspector beside the gallery when the window's layout decision has room for it, else below
// it. Everything it shows and does comes from the section's view model; "appears" and
// "disappears" are told to it.
//
//   ConnectorsSection { section: canvas.connectors; inspectorBeside: canvas.inspectorBesideContent }
import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Velnor
import "../design"

Column {
    id: root

    required property ConnectorsSectionViewModel section
    // Whoever places the section passes the layout decision's answer.
    property bool inspectorBeside: false

    function focusSearch() { search.focusField() }
    function rowNamed(id) {
        for (let i = 0; i < gallery.count; ++i) {
            const item = gallery.itemAt(i)
            if (item && item.objectName === id)
                return item
        }
        return null
    }

    spacing: 12
    Component.onCompleted: section.appear()
    Component.onDestruction: section.disappear()

    Connections {
        target: root.section
        function onFocusRowRequested(id) {
            const row = root.rowNamed(id)
            if (row)
                row.focusMain()
        }
        function onFocusSearchRequested() { search.focusField() }
    }

    Row {
        spacing: 12

        WorkspaceSearchField {
            id: search
            objectName: "connector-search"
            prompt: qsTr("Search connectors")
            accessibleName: prompt
            query: root.section.query
            onQueryEdited: (text) => root.section.query = text
            onFocusedChanged: if (focused) root.section.searchFocused()
        }
        Item {
            width: 44
            height: 44

            Spinner {
                anchors.centerIn: parent
                visible: root.section.isLoading
                running: visible
                Accessible.name: qsTr("Refreshing connectors")
            }
            PlainButton {
                anchors.fill: parent
                visible: !root.section.isLoading
                symbol: "arrow.clockwise"
                symbolSize: 13
                accessibleName: qsTr("Refresh connectors")
                ToolTip.visible: hovered
                ToolTip.text: accessibleName
                onClicked: root.section.refresh()
            }
        }
    }

    ConnectorFilterBar {
        width: root.width
        section: root.section
    }

    Row {
        visible: root.section.hasNotice
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: root.section.noticeTitle

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.section.noticeSymbol
            size: 12
            color: Theme.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.section.noticeTitle
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.secondaryText
        }
        PlainButton {
            visible: root.section.noticeRetry
            accessibleName: qsTr("Try again")
            contentItem: Text {
                text: qsTr("Try again")
                font: Theme.font("caption")
                color: Theme.settingsAccent
            }
            onClicked: root.section.refresh()
        }
    }

    Item {
        width: root.width
        height: Math.max(galleryColumn.implicitHeight,
                         root.inspectorBeside && inspector.visible ? inspector.implicitHeight : 0)
                + (!root.inspectorBeside && inspector.visible ? inspector.implicitHeight + 12 : 0)

        Column {
            id: galleryColumn

            width: root.inspectorBeside && inspector.visible ? root.width - 352 : root.width
            spacing: 12

            Text {
                visible: strip.visible
                text: qsTr("Connected")
                font: Theme.font("sectionTitle")
                color: Theme.primaryText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ConnectedConnectorStrip {
                id: strip
                width: parent.width
                height: implicitHeight
                section: root.section
            }
            // The category sections: a grid of columns at least 300 wide, 22 apart, rows 12
            // apart; headings, overflow rows and the no-match notice take a line of their own.
            Flow {
                id: galleryGrid

                readonly property int columns: Math.max(1, Math.floor((width + 22) / (300 + 22)))
                readonly property real cellWidth: Math.floor((width - (columns - 1) * 22) / columns)

                width: parent.width
                spacing: 0

                Repeater {
                    id: gallery

                    model: root.section.gallery

                    delegate: DelegateChooser {
                        role: "kind"

                        DelegateChoice {
                            roleValue: "header"

                            Column {
                                required property string title
                                width: galleryGrid.width
                                topPadding: 10
                                bottomPadding: 12
                                spacing: 12

                                Text {
                                    text: parent.title
                                    textFormat: Text.PlainText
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
                            }
                        }
                        DelegateChoice {
                            roleValue: "row"

                            ConnectorCompactRow {
                                required property int positionInSection
                                readonly property bool lastInLine:
                                    positionInSection % galleryGrid.columns === galleryGrid.columns - 1

                                width: galleryGrid.cellWidth + trailingGap
                                trailingGap: lastInLine ? 0 : 22
                                bottomGap: 12
                                section: root.section
                            }
                        }
                        DelegateChoice {
                            roleValue: "overflow"

                            AbstractButton {
                                id: overflow

                                required property string sectionId
                                required property string title
                                required property string accessibilityLabel
                                required property var overflowSymbols
                                required property var overflowLight
                                required property var overflowDark

                                objectName: "overflow:" + sectionId
                                width: galleryGrid.width
                                // 48 high, then the grid's 12 between rows below the ring.
                                implicitHeight: 60
                                bottomInset: 12
                                bottomPadding: 12
                                focusPolicy: Qt.StrongFocus
                                Accessible.role: Accessible.Button
                                Accessible.name: accessibilityLabel
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                onClicked: root.section.expandSection(sectionId)

                                background: Rectangle {
                                    radius: 10
                                    color: "transparent"
                                    border.width: overflow.visualFocus ? 2 : 0
                                    border.color: Theme.settingsAccent
                                }
                                contentItem: Row {
                                    spacing: 12

                                    Row {
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: -8

                                        Repeater {
                                            model: overflow.overflowSymbols
                                            delegate: CapabilityBrandMark {
                                                required property string modelData
                                                required property int index
                                                symbol: modelData
                                                lightSource: overflow.overflowLight[index] ?? ""
                                                darkSource: overflow.overflowDark[index] ?? ""
                                                size: 35
                                            }
                                        }
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: overflow.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Theme.font("body")
                                        color: Theme.secondaryText
                                    }
                                }
                            }
                        }
                        DelegateChoice {
                            roleValue: "noMatch"

                            Column {
                                required property string title
                                required property string subtitle
                                objectName: "no-match"
                                width: galleryGrid.width
                                bottomPadding: 12
                                spacing: 6
                                Accessible.role: Accessible.StaticText
                                Accessible.name: title + ". " + subtitle

                                Text {
                                    text: parent.title
                                    textFormat: Text.PlainText
                                    font: Theme.font("cardTitle")
                                    color: Theme.primaryText
                                }
                                Text {
                                    width: parent.width
                                    text: parent.subtitle
                                    textFormat: Text.PlainText
                                    wrapMode: Text.WordWrap
                                    font: Theme.font("body")
                                    color: Theme.secondaryText
                                }
                            }
                        }
                    }
                }
            }
        }

        Loader {
            id: inspector

            active: root.section.detailVisible
            visible: active
            x: root.inspectorBeside ? galleryColumn.width + 12 : 0
            y: root.inspectorBeside ? 0 : galleryColumn.implicitHeight + 12
            width: root.inspectorBeside ? 340 : root.width
            sourceComponent: ConnectorDetailInspector {
                width: inspector.width
                section: root.section
            }
        }
    }
}
