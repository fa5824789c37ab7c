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
import "../conversation"

Column {
    id: root

    required property ConnectorsSectionViewModel section
    // Whoever places the section passes the layout decision's answer and, for an inspector
    // beside the gallery, its width range.
    property bool inspectorBeside: false
    property real inspectorMinimumWidth: 380
    property real inspectorMaximumWidth: 420
    // Beside the gallery the inspector takes its share of the width, kept in its range.
    readonly property real inspectorWidth: Math.max(inspectorMinimumWidth,
                                                    Math.min(inspectorMaximumWidth,
                                                             (width - 12) / 2))
    // The part of the section on screen, in its own coordinates: a host that scrolls it says
    // which. Alone in a window it is the window's height; before it has one, the screen's.
    property real visibleTop: 0
    property real visibleHeight: Window.window ? Window.height : Screen.height

    // A gallery row took the keyboard focus: the host scrolls it into view.
    signal revealRequested(real top, real height)

    function focusSearch() { search.focusField() }
    function rowNamed(id) {
        const capsule = strip.capsuleNamed(id)
        if (capsule)
            return capsule
        for (let i = 0; i < gallery.count; ++i) {
            const frame = gallery.itemAt(i)
            const row = frame ? frame.rowNamed(id) : null
            if (row)
                return row
        }
        return null
    }

    // The focused row stays made while it is scrolled away, and comes into view as it takes focus.
    function galleryRowFocus(item, key, focused) {
        const placement = section.galleryWindow
        if (focused) {
            placement.focusedKey = key
            const at = item.mapToItem(root, 0, 0)
            root.revealRequested(at.y, item.height)
        } else if (placement.focusedKey === key) {
            placement.focusedKey = ""
        }
    }

    // 12 between the header, the chips and the notice line, 16 above the gallery (its area's
    // own 4 more); 12 above the stack and 12 + 22 below it.
    spacing: 12
    topPadding: 12
    bottomPadding: 34
    Component.onCompleted: section.appear()
    Component.onDestruction: section.disappear()

    // The pane's focus state moved to a connector: its capsule or row takes the keyboard focus.
    function focusRow(id) {
        const row = rowNamed(id)
        if (row)
            row.focusMain()
    }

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
                objectName: "connector-refresh"
                anchors.fill: parent
                visible: !root.section.isLoading
                symbol: "arrow.clockwise"
                symbolSize: 13
                pressFeedback: false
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

    // The notice line: symbol and title, then room, then "Try again" at the trailing edge. A
    // screen reader hears it as one element, its title and its "Try again", which it presses as
    // the line's own action; the parts are not heard again one by one.
    Item {
        objectName: "connector-notice"
        visible: root.section.hasNotice
        width: root.width
        height: Math.max(noticeText.implicitHeight, retry.visible ? retry.implicitHeight : 0)
        Accessible.role: root.section.noticeRetry ? Accessible.Button : Accessible.StaticText
        Accessible.name: root.section.noticeAccessibleLabel
        Accessible.onPressAction: if (root.section.noticeRetry) root.section.refresh()

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.section.noticeSymbol
                size: 12
                color: Theme.secondaryText
                Accessible.ignored: true
            }
            Text {
                id: noticeText
                Accessible.ignored: true
                anchors.verticalCenter: parent.verticalCenter
                text: root.section.noticeTitle
                textFormat: Text.PlainText
                font: Theme.font("caption")
                color: Theme.secondaryText
            }
        }
        PlainButton {
            id: retry
            objectName: "connector-notice-retry"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.section.noticeRetry
            pressFeedback: false
            accessibleName: qsTr("Try again")
            // Heard within the line's one element.
            Accessible.ignored: true
            contentItem: Text {
                Accessible.ignored: true
                text: qsTr("Try again")
                font: Theme.font("caption")
                color: Theme.primaryText
            }
            onClicked: root.section.refresh()
        }
    }

    Item {
        id: galleryArea

        readonly property real topGap: 4

        width: root.width
        height: topGap + Math.max(galleryColumn.implicitHeight,
                                  root.inspectorBeside && inspector.visible ? inspector.implicitHeight : 0)
                + (!root.inspectorBeside && inspector.visible ? inspector.implicitHeight + 12 : 0)

        // The connected strip's section, then the category sections, 22 apart.
        Column {
            id: galleryColumn

            y: galleryArea.topGap
            width: root.inspectorBeside && inspector.visible ? root.width - root.inspectorWidth - 12
                                                             : root.width
            spacing: 22

            Column {
                objectName: "connected-section"
                visible: strip.count > 0
                width: parent.width
                spacing: 12
                // A container of its heading and its strip.
                Accessible.role: Accessible.Grouping

                Text {
                    text: qsTr("Connected")
                    font: Theme.font("sectionTitle")
                    color: Theme.primaryText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Rectangle {
                    objectName: "connected-divider"
                    width: parent.width
                    height: 1
                    color: Theme.settingsRowSeparator
                    opacity: 0.55
                }
                ConnectedConnectorStrip {
                    id: strip
                    width: parent.width
                    height: implicitHeight
                    section: root.section
                }
            }
            // The category sections: a grid of columns at least 300 wide, 22 apart, rows 12
            // apart; headings, overflow rows and the no-match notice take a line of their own.
            // The section's gallery window places every row and hands out only those near the
            // visible band, so a long catalogue makes only the rows that can be seen.
            Item {
                id: galleryGrid

                readonly property ConnectorGalleryWindow placement: root.section.galleryWindow

                width: parent.width
                height: placement.height

                Binding {
                    target: galleryGrid.placement
                    property: "width"
                    value: galleryGrid.width
                    restoreMode: Binding.RestoreNone
                }
                // A heading is its title, then 12, the rule and 12 below; one after a section's
                // rows has 10 more above it, so sections are 22 apart with the rows' 12.
                Binding {
                    target: galleryGrid.placement
                    property: "headerHeight"
                    value: headingProbe.implicitHeight + 25
                    restoreMode: Binding.RestoreNone
                }
                Binding {
                    target: galleryGrid.placement
                    property: "headingGap"
                    value: 10
                    restoreMode: Binding.RestoreNone
                }
                Binding {
                    target: galleryGrid.placement
                    property: "bandTop"
                    value: root.visibleTop - galleryArea.y - galleryColumn.y - galleryGrid.y
                    restoreMode: Binding.RestoreNone
                }
                Binding {
                    target: galleryGrid.placement
                    property: "bandHeight"
                    value: root.visibleHeight
                    restoreMode: Binding.RestoreNone
                }
                Text {
                    id: headingProbe
                    visible: false
                    text: "Files"
                    textFormat: Text.PlainText
                    font: Theme.font("sectionTitle")
                    Accessible.ignored: true
                }

                // One frame per section, from its heading to its last line: a titled section is
                // one accessibility container of its heading and its rows; the no-match notice's
                // frame is none.
                Repeater {
                    id: gallery

                    model: galleryGrid.placement.sections

                    delegate: Item {
                        id: frame

                        required property string sectionId
                        required property bool titled
                        required property real placeY
                        required property real sectionHeight
                        required property var rows

                        function rowNamed(id) {
                            for (let i = 0; i < frameRows.count; ++i) {
                                const item = frameRows.itemAt(i)
                                if (item && item.objectName === id)
                                    return item
                            }
                            return null
                        }

                        objectName: "gallery-section:" + sectionId
                        y: placeY
                        width: galleryGrid.width
                        height: sectionHeight
                        Accessible.role: Accessible.Grouping
                        Accessible.ignored: !titled

                        Repeater {
                            id: frameRows
                            model: frame.rows
                            delegate: galleryRow
                        }
                    }
                }
                // A row of a section's frame, placed in the grid's coordinates.
                DelegateChooser {
                    id: galleryRow

                    role: "kind"

                    DelegateChoice {
                        roleValue: "header"

                        Column {
                            required property string title
                            required property real placeX
                            required property real placeY
                            objectName: "heading:" + title
                            x: placeX
                            y: placeY - (parent ? parent.y : 0)
                            width: galleryGrid.width
                            // The first heading is the gallery's top; the others follow rows.
                            topPadding: placeY > 0 ? galleryGrid.placement.headingGap : 0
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
                            id: card

                            required property string rowKey
                            required property real placeX
                            required property real placeY
                            required property real placeWidth
                            required property bool lastInLine

                            x: placeX
                            y: placeY - (parent ? parent.y : 0)
                            width: placeWidth
                            trailingGap: lastInLine ? 0 : 22
                            bottomGap: 12
                            section: root.section
                            onHoldsFocusChanged: root.galleryRowFocus(card, rowKey, holdsFocus)
                        }
                    }
                    DelegateChoice {
                        roleValue: "overflow"

                        RowButton {
                            id: overflow

                            required property string rowKey
                            required property real placeX
                            required property real placeY
                            required property string sectionId
                            required property string title
                            required property string accessibilityLabel
                            required property var overflowSymbols
                            required property var overflowIds

                            objectName: "overflow:" + sectionId
                            x: placeX
                            y: placeY - (parent ? parent.y : 0)
                            width: galleryGrid.width
                            // 44 high, then the grid's 12 between rows below the ring.
                            implicitHeight: 56
                            bottomInset: 12
                            bottomPadding: 12
                            radius: 10
                            focusPolicy: Qt.StrongFocus
                            focusStrokeWidth: 2
                            highlighted: false
                            highlightedFill: "transparent"
                            accessibleRole: Accessible.Button
                            accessibleName: accessibilityLabel
                            onClicked: root.section.expandSection(sectionId)
                            onActiveFocusChanged: root.galleryRowFocus(overflow, rowKey, activeFocus)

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
                                            section: root.section
                                            connectorId: overflow.overflowIds[index] ?? ""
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

                        // The empty gallery told as an empty state: nothing in this
                        // workspace's verified list matches.
                        Item {
                            id: noMatch

                            required property real placeX
                            required property real placeY
                            x: placeX
                            y: placeY - (parent ? parent.y : 0)
                            width: galleryGrid.width
                            implicitHeight: noMatchNotice.implicitHeight + 12

                            // The notice wraps, so only it knows its height.
                            Binding {
                                target: galleryGrid.placement
                                property: "noMatchHeight"
                                value: noMatch.implicitHeight
                                restoreMode: Binding.RestoreNone
                            }
                            TruthStateNotice {
                                id: noMatchNotice

                                objectName: "no-match"
                                width: parent.width
                                notice: root.section.noMatchNotice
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
            y: galleryArea.topGap + (root.inspectorBeside ? 0 : galleryColumn.implicitHeight + 12)
            width: root.inspectorBeside ? root.inspectorWidth : root.width
            sourceComponent: ConnectorDetailInspector {
                width: inspector.width
                section: root.section
            }
        }
    }
}
