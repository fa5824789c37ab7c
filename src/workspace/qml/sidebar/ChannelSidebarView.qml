import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor
import "../design"

// The channel sidebar column: "New channel", the filter chips with the options menu, the compact
// channel search while it is open, and the channels of the active space. Sized by its parent;
// every decision is the view model's.
Item {
    id: root

    required property ChannelSidebarViewModel sidebar
    // Steps Tab and Shift+Tab through the primary chrome (the frame sets it); without it Tab
    // follows the window's chain.
    property var chromeNavigator: null

    enabled: sidebar.isInteractive
    clip: true

    // Tab (forward) or Shift+Tab from the control at `anchor`; Shift+Tab may arrive as Tab with
    // the Shift key held.
    function chromeKey(event, anchor, forward) {
        const step = forward && !(event.modifiers & Qt.ShiftModifier)
        event.accepted = root.chromeNavigator !== null
                         && root.chromeNavigator.chromeStep(anchor, step)
    }
    // Beside the new-message canvas the sidebar's controls leave the Tab order, and a focus that
    // stood on one of them drops.
    readonly property bool inChromeOrder: !root.sidebar.isNewMessageActive
    onInChromeOrderChanged: {
        const item = root.Window.activeFocusItem
        if (root.inChromeOrder || !item)
            return
        for (let at = item; at; at = at.parent) {
            if (at === root) {
                item.focus = false
                return
            }
        }
    }

    function fade(color, opacity) {
        return Theme.current.withOpacity(color, color.a * opacity)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // "New channel": the plain button style, which answers the press alone and leaves
        // hover as it is.
        HoverScaleButton {
            id: newChannelButton

            objectName: "newChannel"
            readonly property string chromeAnchor: "newChannel"
            activeFocusOnTab: root.inChromeOrder
            Keys.onTabPressed: (event) => root.chromeKey(event, chromeAnchor, true)
            Keys.onBacktabPressed: (event) => root.chromeKey(event, chromeAnchor, false)
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            Layout.topMargin: 24
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            text: qsTr("New channel")
            font: Theme.roundedFont(15, "semibold")
            cornerRadius: Theme.capsuleRadius(height)
            fillColor: Theme.current.frost(0.83)
            onClicked: root.sidebar.newChannel()
            contentItem: Text {
                text: newChannelButton.text
                textFormat: Text.PlainText
                font: newChannelButton.font
                color: Theme.primaryText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                objectName: "newChannelCapsule"
                radius: newChannelButton.cornerRadius
                color: newChannelButton.fillColor
                border.width: 1
                border.color: Theme.current.frostRim(0.44)

                // Under the capsule: a soft shadow, deeper in the dark appearance.
                SoftShadow {
                    anchors.fill: parent
                    z: -1
                    radius: parent.radius
                    blur: 12
                    offsetY: 4
                    color: Theme.current.shadowInk(0.025)
                }
            }
        }

        // The filter row: three chips, then the options menu.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            Layout.topMargin: 12
            Layout.leftMargin: 14
            Layout.rightMargin: 12
            spacing: 0

            Row {
                spacing: 24
                Repeater {
                    model: root.sidebar.filterChips
                    delegate: ButtonBase {
                        id: chip

                        required property var model
                        // Chips without chrome: a press neither shrinks nor fades them.
                        pressFeedback: false

                        objectName: "filter-" + model.key
                        readonly property string chromeAnchor: "filter-" + model.key
                        activeFocusOnTab: root.inChromeOrder
                        Keys.onTabPressed: (event) => root.chromeKey(event, chromeAnchor, true)
                        Keys.onBacktabPressed: (event) => root.chromeKey(event, chromeAnchor, false)
                        text: model.title
                        cornerRadius: 4
                        // Beside the new-message canvas a chip is heard by its title alone.
                        Accessible.description: root.sidebar.isNewMessageActive
                                                ? "" : model.accessibleValue
                        Accessible.selected: !root.sidebar.isNewMessageActive && model.active
                        onClicked: root.sidebar.selectFilter(model.key)
                        background: Item {}
                        contentItem: Text {
                            text: chip.text
                            textFormat: Text.PlainText
                            font: root.sidebar.isNewMessageActive
                                  ? Theme.roundedFont(13, chip.model.active ? "semibold" : "regular")
                                  : Theme.systemFont(13, chip.model.active ? "semibold" : "regular")
                            color: chip.model.active
                                   ? Theme.primaryText
                                   : root.fade(Theme.tertiaryText, 0.72)
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            PlainButton {
                id: optionsButton

                objectName: "channelOptions"
                pressFeedback: false
                visible: !root.sidebar.isNewMessageActive
                // The chrome's search stop while the field is closed: its menu opens the field.
                readonly property string chromeAnchor: searchSlot.shown ? "" : "search"
                activeFocusOnTab: chromeAnchor !== ""
                Keys.onTabPressed: (event) => root.chromeKey(event, "search", true)
                Keys.onBacktabPressed: (event) => root.chromeKey(event, "search", false)
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                padding: (44 - 13) / 2
                symbol: "line.3.horizontal.decrease"
                symbolSize: 13
                symbolColor: root.sidebar.isArchivedFilter
                             ? Theme.primaryText : root.fade(Theme.tertiaryText, 0.82)
                accessibleName: qsTr("Channel options")
                // The state first ("Archived filter active"), then the hint of what is inside.
                Accessible.description: (root.sidebar.optionsAccessibleValue.length > 0
                                         ? root.sidebar.optionsAccessibleValue + ". " : "")
                                        + qsTr("Search channels or open archived channels")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Channel options")
                hoverEnabled: true
                onClicked: optionsMenu.open()

                // The kit's menu, as every other menu of the window.
                PopupLoader {
                    id: optionsMenu
                    MenuCard {
                        x: 0
                        y: optionsButton.height
                        width: 188
                        // Named as the button that opens it.
                        accessibleName: qsTr("Channel options")
                        MenuRow {
                            objectName: "searchChannelsMenuItem"
                            width: 176
                            height: 34
                            radius: 8
                            symbolInset: 12
                            toolTipText: ""
                            font: Theme.font("body")
                            text: qsTr("Search channels")
                            symbol: "magnifyingglass"
                            onClicked: {
                                optionsMenu.close()
                                root.sidebar.openSearchField()
                            }
                        }
                        // A check while the archived channels are shown, the archive box otherwise.
                        MenuRow {
                            objectName: "archivedMenuItem"
                            width: 176
                            height: 34
                            radius: 8
                            symbolInset: 12
                            toolTipText: ""
                            font: Theme.font("body")
                            text: qsTr("Archived")
                            symbol: root.sidebar.isArchivedFilter ? "checkmark" : "archivebox"
                            onClicked: {
                                optionsMenu.close()
                                root.sidebar.showArchived()
                            }
                        }
                    }
                }
            }
        }

        // The compact channel search; beside the new-message canvas the column holds only the
        // button, the chips and the destinations. It comes in from the top as it fades in and
        // leaves the same way, the list making room for it meanwhile.
        Item {
            id: searchSlot

            readonly property bool shown: root.sidebar.isSearchFieldVisible
                                          && !root.sidebar.isNewMessageActive

            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.preferredHeight: shown ? 36 + 5 : 0
            Behavior on Layout.preferredHeight {
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }

            Rectangle {
                id: searchField

                objectName: "compactSearch"
                width: parent.width
                height: 36
                visible: opacity > 0
                opacity: searchSlot.shown ? 1 : 0
                Behavior on opacity {
                    NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
                }
                transform: Translate {
                    y: searchSlot.shown ? 0 : -searchField.height
                    Behavior on y {
                        NumberAnimation {
                            duration: Theme.stateCrossfadeMs
                            easing.type: Easing.InOutQuad
                        }
                    }
                }
                radius: Theme.capsuleRadius(height)
                color: Theme.current.frost(0.82)
                border.width: 1
                border.color: Theme.current.hairline(0.055)

                // The field is made while it shows.
                Loader {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    active: searchField.visible
                    sourceComponent: Component {
                        RowLayout {
                            spacing: 8
                            Icon { name: "magnifyingglass"; size: 13; color: Theme.tertiaryText }
                            TextField {
                                id: searchInput

                                objectName: "searchField"
                                readonly property string chromeAnchor: "search"
                                Keys.onTabPressed: (event) => root.chromeKey(event, chromeAnchor, true)
                                Keys.onBacktabPressed: (event) => root.chromeKey(event, chromeAnchor, false)
                                Layout.fillWidth: true
                                placeholderText: qsTr("Search channels")
                                placeholderTextColor: Theme.tertiaryText
                                text: root.sidebar.searchText
                                font: Theme.font("body")
                                color: Theme.primaryText
                                background: null
                                padding: 0
                                Accessible.name: qsTr("Search channels")
                                onTextEdited: root.sidebar.searchText = text
                            }
                            PlainButton {
                                objectName: "closeChannelSearch"
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 24
                                padding: 7
                                pressFeedback: false
                                symbol: "xmark"
                                symbolSize: 10
                                symbolColor: Theme.tertiaryText
                                accessibleName: qsTr("Close channel search")
                                // Not a stop of the chrome's Tab order.
                                activeFocusOnTab: false
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("Close channel search")
                                hoverEnabled: true
                                onClicked: root.sidebar.closeSearchField()
                            }
                        }
                    }
                }
            }
        }

        // The channel list.
        ListView {
            id: list

            objectName: "channelList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 1
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 60
            clip: true
            spacing: 0
            boundsBehavior: Flickable.StopAtBounds
            model: root.sidebar.channels
            keyNavigationEnabled: false
            activeFocusOnTab: root.inChromeOrder
            // The rows' stops: the anchor is the current row's.
            readonly property string chromeAnchor: "row"
            Keys.onTabPressed: (event) => {
                root.chromeKey(event, root.sidebar.rowAnchor(list.currentIndex), true)
            }
            Keys.onBacktabPressed: (event) => {
                root.chromeKey(event, root.sidebar.rowAnchor(list.currentIndex), false)
            }
            // Whether the focused row shows the ring: the keyboard brought the focus here or
            // moved it since the pointer last pressed a row. A menu giving the keyboard back
            // leaves it as it was.
            property bool ringsFocus: false
            // Focus on the row an anchor names.
            function focusAnchor(anchor) {
                const row = root.sidebar.rowOfAnchor(anchor)
                if (row < 0)
                    return false
                list.ringsFocus = true
                list.currentIndex = row
                list.positionViewAtIndex(row, ListView.Contain)
                list.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
            currentIndex: root.sidebar.selectedRow
            highlightFollowsCurrentItem: false
            // The list of the channels' rows.
            Accessible.role: Accessible.List
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: false }

            function moveFocus(row) {
                if (row < 0)
                    return false
                list.ringsFocus = true
                list.currentIndex = row
                list.positionViewAtIndex(row, ListView.Contain)
                return true
            }
            Keys.onUpPressed: moveFocus(root.sidebar.rowBefore(currentIndex))
            Keys.onDownPressed: moveFocus(root.sidebar.rowAfter(currentIndex))
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Home)
                    event.accepted = moveFocus(root.sidebar.firstRow())
                else if (event.key === Qt.Key_End)
                    event.accepted = moveFocus(root.sidebar.lastRow())
            }
            // The focus is on a channel: it follows that channel when the list changes around
            // it, and is let go when the channel leaves the list (archived, filtered or searched
            // away) rather than passing to whichever row slid into its place.
            onActiveFocusChanged: root.sidebar.setFocusedRow(activeFocus ? currentIndex : -1)
            onCurrentIndexChanged: if (activeFocus) root.sidebar.setFocusedRow(currentIndex)
            Connections {
                target: root.sidebar
                // A row of the space left behind holds no focus.
                function onActiveSpaceChanged() {
                    if (list.activeFocus)
                        list.focus = false
                }
                function onFocusedRowLeft() {
                    if (list.activeFocus)
                        list.focus = false
                }
                function onFocusedRowMoved(row) {
                    if (list.activeFocus && list.currentIndex !== row)
                        list.currentIndex = row
                }
            }
            Keys.onReturnPressed: root.sidebar.openChannel(currentIndex)
            Keys.onSpacePressed: root.sidebar.openChannel(currentIndex)

            delegate: SidebarChannelRow {
                width: ListView.view.width
                sidebar: root.sidebar
                keyboardFocused: list.activeFocus && list.ringsFocus && list.currentIndex === index
                onPointerPressed: list.ringsFocus = false
            }

            // Shown when nothing is listed; an empty destination list shows nothing.
            Column {
                objectName: "emptyState"
                visible: root.sidebar.isEmpty && !root.sidebar.isNewMessageActive
                x: root.sidebar.emptyInsetAtSides ? 16 : 0
                width: list.width - 2 * x
                y: 34
                spacing: 8
                Text {
                    objectName: "emptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.sidebar.emptyTitle
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
                Text {
                    objectName: "emptyDetail"
                    width: parent.width
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.sidebar.emptyDetail
                    textFormat: Text.PlainText
                    font: Theme.font("label")
                    color: Theme.tertiaryText
                }
                PlainButton {
                    objectName: "clearSearch"
                    pressFeedback: false
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.sidebar.emptyOffersClearSearch
                    text: qsTr("Clear search")
                    contentItem: Text {
                        text: qsTr("Clear search")
                        textFormat: Text.PlainText
                        font: Theme.font("label")
                        color: Theme.primaryText
                    }
                    onClicked: root.sidebar.clearSearch()
                }
            }
        }
    }

    // The sub-channel sheet, made when first presented.
    PopupLoader {
        id: subchannelSheet
        Popup {
            objectName: "subchannelSheet"
            parent: Overlay.overlay
            anchors.centerIn: parent
            width: 420
            modal: true
            // Only Cancel, Escape and Create close it: a stray click outside keeps the name.
            closePolicy: Popup.CloseOnEscape
            padding: 26
            onAboutToShow: subchannelName.text = ""
            onClosed: root.sidebar.cancelSubchannel()
            onOpened: subchannelName.forceActiveFocus()
            // Heard as a dialog named by its heading; the item that carries it is the popup's.
            Component.onCompleted: {
                contentItem.parent.Accessible.role = Accessible.Dialog
                contentItem.parent.Accessible.name = qsTr("Add sub-channel")
            }
            background: Rectangle {
                radius: 14
                color: Theme.detailPanelFill
                border.width: 1
                border.color: Theme.detailPanelStroke
            }
            contentItem: ColumnLayout {
                // Return is the sheet's default action wherever the focus is (the field,
                // either button): it creates, unless the name is blank.
                Keys.onReturnPressed: root.sidebar.createSubchannel(subchannelName.text)
                Keys.onEnterPressed: root.sidebar.createSubchannel(subchannelName.text)
                spacing: 20
                ColumnLayout {
                    spacing: 6
                    Text {
                        text: qsTr("Add sub-channel")
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(22, "semibold")
                        color: Theme.primaryText
                    }
                    Text {
                        text: root.sidebar.subchannelSubtitle
                        textFormat: Text.PlainText
                        font: Theme.font("body")
                        color: Theme.secondaryText
                    }
                }
                TextField {
                    id: subchannelName

                    objectName: "subchannelName"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Sub-channel name")
                    font: Theme.roundedFont(15, "regular")
                }
                RowLayout {
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "subchannelCancel"
                        text: qsTr("Cancel")
                        onClicked: subchannelSheet.close()
                    }
                    Button {
                        objectName: "subchannelCreate"
                        text: qsTr("Create")
                        highlighted: true
                        enabled: root.sidebar.canCreateSubchannel(subchannelName.text)
                        onClicked: root.sidebar.createSubchannel(subchannelName.text)
                    }
                }
            }
        }
    }
    Connections {
        target: root.sidebar
        function onSubchannelSheetChanged() {
            if (!root.sidebar.isSubchannelSheetPresented)
                subchannelSheet.close()
            else if (root.Window.window !== null)
                subchannelSheet.open()
        }
    }
}
