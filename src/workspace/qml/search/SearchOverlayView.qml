import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The global search overlay: a frosted backdrop and, near the top, the white panel with the
// search field, the scope chips, the workspace-scope menu, the sectioned results (or "No
// results") and the key hints. Up and Down move the highlight, Return opens it, Escape closes.
//
//   SearchOverlayView { anchors.fill: parent; viewModel: root.searchOverlay }
Item {
    id: overlay

    required property SearchOverlayViewModel viewModel
    // While up, what lies under it leaves the accessibility tree.
    readonly property bool covering: viewModel.isPresented
    // Whether the backdrop and the panel are drawn: while presented, and longer while the layer
    // that holds the overlay fades it out.
    property bool drawn: viewModel.isPresented

    // The panel is white in either appearance. Its texts take the adaptive inks while those are
    // dark; where they would be near white on white (the dark appearance) fixed dark inks.
    readonly property bool adaptiveInksRead: Theme.primaryText.hslLightness < 0.5
    readonly property color panelText: adaptiveInksRead ? Theme.primaryText : Theme.lightCardInk
    readonly property color panelSecondary: adaptiveInksRead ? Theme.secondaryText
                                                             : Theme.lightCardSecondaryInk
    readonly property color panelTertiary: adaptiveInksRead ? Theme.tertiaryText
                                                            : Theme.lightCardSecondaryInk
    readonly property color hairline: Theme.current.hairline(0.07)

    Item {
        id: content

        objectName: "search-overlay"
        anchors.fill: parent
        visible: overlay.drawn
        // A dialog named by its title, as the panel shows it.
        Accessible.role: Accessible.Dialog
        Accessible.name: overlay.viewModel.title

        // The backdrop and the panel are made while the overlay is presented, not with every
        // window.
        Loader {
            anchors.fill: parent
            active: content.visible
            sourceComponent: Component {
                Item {
                    id: shown

                    // Up and Down move the highlight while the keyboard stays in the field: the
                    // highlighted row is read out, as it would be if it had the focus.
                    function moveSelection(delta) {
                        overlay.viewModel.moveSelection(delta)
                        const row = list.itemAtIndex(overlay.viewModel.activeListRow)
                        if (row)
                            TruthStateAnnouncer.announce(row.Accessible.name, row)
                    }

                    Component.onCompleted: Qt.callLater(
                        () => field.forceActiveFocus(Qt.OtherFocusReason))
                    Connections {
                        target: overlay.viewModel
                        function onFocusFieldRequested() {
                            Qt.callLater(() => field.forceActiveFocus(Qt.OtherFocusReason))
                        }
                        function onActiveIndexChanged() {
                            const row = overlay.viewModel.activeListRow
                            if (row >= 0)
                                list.scrollToCentre(row)
                        }
                    }

                    // The backdrop: a click outside the panel closes the overlay. It takes the
                    // hover too, so a control it covers is no longer hovered and its hint goes
                    // as the overlay comes up, though the pointer has not moved.
                    Rectangle {
                        objectName: "search-backdrop"
                        anchors.fill: parent
                        color: Theme.current.frost(0.52)
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: overlay.viewModel.dismiss()
                        }
                    }

                    Item {
                        id: panel

                        objectName: "search-panel"
                        width: 760
                        height: column.implicitHeight
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 74
                        Keys.onUpPressed: shown.moveSelection(-1)
                        Keys.onDownPressed: shown.moveSelection(1)
                        Keys.onEscapePressed: overlay.viewModel.dismiss()

                        SoftShadow {
                            anchors.fill: panelFill
                            radius: panelFill.radius
                            blur: 34
                            offsetY: 14
                            color: Theme.current.shadowInk(0.1)
                        }
                        Rectangle {
                            id: panelFill

                            anchors.fill: parent
                            radius: 24
                            color: Theme.lightCardFill
                        }
                        // Clicks on the panel stay on the panel.
                        MouseArea { anchors.fill: parent }

                        Column {
                            id: column

                            width: parent.width

                            Text {
                                x: 22
                                width: parent.width - 44
                                topPadding: 22
                                bottomPadding: 16
                                text: overlay.viewModel.title
                                textFormat: Text.PlainText
                                font.family: Theme.roundedFamily
                                font.pixelSize: 17
                                font.weight: Font.DemiBold
                                color: overlay.panelText
                            }

                            // The search field row.
                            Rectangle {
                                id: fieldBox

                                objectName: "search-field-box"
                                x: 22
                                width: parent.width - 44
                                height: 50
                                radius: 15
                                color: Theme.searchFieldFill

                                // The hairline, 1 wide, centred on the box's edge: half of it
                                // falls outside (a kit box, so the software renderer antialiases
                                // it across the edge too).
                                RoundedBox {
                                    objectName: "search-field-outline"
                                    anchors.fill: parent
                                    anchors.margins: -0.5
                                    radius: fieldBox.radius + 0.5
                                    borderWidth: 1
                                    borderColor: Theme.current.blackInk(0.07)
                                }

                                Row {
                                    anchors.fill: parent
                                    anchors.leftMargin: 16
                                    anchors.rightMargin: 16
                                    spacing: 11

                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "magnifyingglass"
                                        size: 15
                                        color: overlay.panelTertiary
                                    }
                                    TextField {
                                        id: field

                                        objectName: "search-field"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 15 - escCap.width - (clear.visible ? clear.width + 11 : 0) - 22
                                        background: null
                                        padding: 0
                                        text: overlay.viewModel.query
                                        onTextEdited: overlay.viewModel.query = text
                                        color: overlay.panelText
                                        font.pixelSize: 16
                                        // Without its role Qt 6.4 leaves the field out of the
                                        // accessibility tree when that is on before it is made.
                                        // Named by the title it stands under.
                                        Accessible.role: Accessible.EditableText
                                        Accessible.name: overlay.viewModel.title
                                        // Up and Down move the highlight; the keyboard stays here.
                                        Keys.onReturnPressed: overlay.viewModel.openActiveResult()
                                        Keys.onEnterPressed: overlay.viewModel.openActiveResult()
                                        Keys.onUpPressed: shown.moveSelection(-1)
                                        Keys.onDownPressed: shown.moveSelection(1)
                                        Keys.onEscapePressed: overlay.viewModel.dismiss()
                                    }
                                    PlainButton {
                                        id: clear

                                        objectName: "search-clear"
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: overlay.viewModel.showsClearButton
                                        symbol: "xmark.circle.fill"
                                        symbolColor: overlay.panelTertiary
                                        pressFeedback: false
                                        accessibleName: qsTr("Clear search")
                                        onClicked: {
                                            overlay.viewModel.clearQuery()
                                            field.forceActiveFocus(Qt.OtherFocusReason)
                                        }
                                    }
                                    ButtonBase {
                                        id: escCap

                                        objectName: "search-escape"
                                        anchors.verticalCenter: parent.verticalCenter
                                        // The cap at its own size: the control's padding
                                        // would squeeze it under its label.
                                        padding: 0
                                        implicitWidth: cap.implicitWidth
                                        implicitHeight: cap.implicitHeight
                                        cornerRadius: 6
                                        // Named by its label, the key it draws.
                                        accessibleName: cap.label
                                        pressFeedback: false
                                        background: Item {}
                                        contentItem: KeyCap { id: cap; label: "Esc"; ink: overlay.panelSecondary }
                                        onClicked: overlay.viewModel.dismiss()
                                    }
                                }
                            }

                            // The scope chips.
                            Row {
                                x: 22
                                topPadding: 12
                                spacing: 8

                                Repeater {
                                    model: overlay.viewModel.scopes

                                    ButtonBase {
                                        id: chip

                                        required property var model

                                        objectName: "search-scope-" + model.title
                                        height: 28
                                        width: chipText.implicitWidth + 24
                                        // One scope of several: the chosen one is checked.
                                        readonly property int accessibleRole: Accessible.RadioButton
                                        readonly property bool accessibleChecked: model.selected
                                        Accessible.role: accessibleRole
                                        accessibleName: model.title
                                        pressFeedback: false
                                        onClicked: overlay.viewModel.selectScope(model.title)
                                        background: Rectangle {
                                            radius: Theme.capsuleRadius(height)
                                            color: chip.model.selected
                                                   ? Theme.current.withOpacity(overlay.viewModel.accentFill, 0.55)
                                                   : Theme.current.blackInk(0.045)
                                        }
                                        contentItem: Text {
                                            id: chipText
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                            text: chip.model.title
                                            textFormat: Text.PlainText
                                            font: Theme.roundedFont(12, "medium")
                                            color: chip.model.selected ? overlay.viewModel.accentText
                                                                           : overlay.panelSecondary
                                        }
                                    }
                                }
                            }

                            // The workspace-scope menu, sized to its label: 12 above it and 8
                            // below it before the results.
                            Item {
                                x: 22
                                width: parent.width - 44
                                height: 12 + scopeMenuButton.height + 8

                                ButtonBase {
                                    id: scopeMenuButton

                                    objectName: "search-scope-menu"
                                    y: 12
                                    height: scopeRow.implicitHeight
                                    width: scopeRow.implicitWidth
                                    cornerRadius: 6
                                    accessibleName: overlay.viewModel.scopeMenuTitle
                                    background: Item {}
                                    onClicked: scopeMenu.open()
                                    contentItem: Row {
                                        id: scopeRow
                                        spacing: 7
                                        Icon { anchors.verticalCenter: parent.verticalCenter; name: "building.2"; size: 12; color: overlay.panelSecondary }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: overlay.viewModel.scopeMenuTitle
                                            textFormat: Text.PlainText
                                            font.family: Theme.roundedFamily
                                            font.pixelSize: 13
                                            color: overlay.panelSecondary
                                        }
                                        Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron.down"; size: 9; color: overlay.panelSecondary }
                                    }
                                    PopupLoader {
                                        id: scopeMenu
                                        Menu {
                                            y: scopeMenuButton.height
                                            Repeater {
                                                model: overlay.viewModel.scopeMenuEntries
                                                MenuItem {
                                                    required property var model
                                                    text: model.title
                                                    onTriggered: overlay.viewModel.setSearchesWholeWorkspace(model.whole)
                                                }
                                            }
                                        }
                                    }
                                }
                            }

                            // The results, or the empty state.
                            ListView {
                                id: list

                                objectName: "search-results"
                                // The list spans the panel, so its scroll bar runs along the
                                // panel's edge; the rows are set in 12 on either side.
                                width: parent.width
                                height: visible ? Math.min(470, contentHeight) : 0
                                visible: overlay.viewModel.hasAnyResult
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                model: overlay.viewModel.results
                                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                                // Brings a row to the middle with a short ease-out, not a jump.
                                function scrollToCentre(row) {
                                    const from = contentY
                                    positionViewAtIndex(row, ListView.Center)
                                    const to = contentY
                                    contentY = from
                                    scroll.stop()
                                    scroll.to = to
                                    scroll.start()
                                }
                                NumberAnimation {
                                    id: scroll
                                    target: list
                                    property: "contentY"
                                    duration: 120
                                    easing.type: Easing.OutQuad
                                }

                                delegate: SearchResultRow {
                                    x: 12
                                    width: list.width - 24
                                    overlayModel: overlay.viewModel
                                }
                            }
                            // The space under the list.
                            Item {
                                objectName: "search-results-inset"
                                width: parent.width
                                height: list.visible ? 8 : 0
                            }
                            // The two lines centred in a band 150 high, 26 over the footer.
                            Item {
                                objectName: "search-empty"
                                visible: !overlay.viewModel.hasAnyResult
                                width: parent.width
                                height: visible ? 150 + 26 : 0
                                Column {
                                    objectName: "search-empty-lines"
                                    y: (150 - height) / 2
                                    width: parent.width
                                    spacing: 7
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: overlay.viewModel.emptyTitle
                                        textFormat: Text.PlainText
                                        font.family: Theme.roundedFamily
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                        color: overlay.panelText
                                    }
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: overlay.viewModel.emptyDetail
                                        textFormat: Text.PlainText
                                        font.family: Theme.roundedFamily
                                        font.pixelSize: 13
                                        color: overlay.panelSecondary
                                    }
                                }
                            }

                            // The key hints.
                            Item {
                                objectName: "search-footer"
                                width: parent.width
                                height: 52
                                Rectangle { width: parent.width; height: 1; color: Theme.current.blackInk(0.05) }
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 22
                                    KeyHint {
                                        caps: ["\u2191", "\u2193"]
                                        label: qsTr("Navigate")
                                        ink: overlay.panelSecondary
                                    }
                                    KeyHint {
                                        caps: ["\u21B5"]
                                        label: qsTr("Open")
                                        ink: overlay.panelSecondary
                                    }
                                    KeyHint {
                                        caps: ["Esc"]
                                        label: qsTr("Close")
                                        ink: overlay.panelSecondary
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
