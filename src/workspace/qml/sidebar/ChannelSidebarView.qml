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
    // The signed-in account at the foot of the column; none: no account row.
    property SidebarAccountRowViewModel accountRow: null

    enabled: sidebar.isInteractive
    clip: true

    function fade(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, color.a * opacity)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // "New channel"
        AbstractButton {
            id: newChannelButton

            objectName: "newChannel"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            Layout.topMargin: 24
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            text: qsTr("New channel")
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            onClicked: root.sidebar.newChannel()
            scale: pressed ? 0.97 : (hovered ? 1.01 : 1.0)
            Behavior on scale { NumberAnimation { duration: Theme.pressMs } }
            background: Rectangle {
                radius: height / 2
                color: Theme.frost(0.83)
                border.width: 1
                border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.1232) : Qt.rgba(1, 1, 1, 0.44)
                Rectangle {
                    z: -1
                    anchors.fill: parent
                    anchors.topMargin: 4
                    anchors.bottomMargin: -4
                    radius: parent.radius
                    color: Theme.dark ? Qt.rgba(0, 0, 0, 0.1) : Qt.rgba(0, 0, 0, 0.025)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: "transparent"
                    border.width: newChannelButton.visualFocus ? 2 : 0
                    border.color: Theme.settingsAccent
                }
            }
            contentItem: Text {
                text: newChannelButton.text
                textFormat: Text.PlainText
                font: Theme.roundedFont(15, "semibold")
                color: Theme.primaryText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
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
                    delegate: AbstractButton {
                        id: chip

                        required property var modelData

                        objectName: "filter-" + modelData.key
                        text: modelData.title
                        focusPolicy: Qt.StrongFocus
                        checkable: false
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.description: modelData.accessibleValue
                        Accessible.checkable: true
                        Accessible.checked: modelData.active
                        Keys.onReturnPressed: clicked()
                        onClicked: root.sidebar.selectFilter(modelData.key)
                        contentItem: Text {
                            text: chip.text
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13, chip.modelData.active ? "semibold" : "regular")
                            color: chip.modelData.active
                                   ? Theme.primaryText
                                   : root.fade(Theme.tertiaryText, 0.72)
                        }
                        background: Rectangle {
                            color: "transparent"
                            radius: 4
                            border.width: chip.visualFocus ? 2 : 0
                            border.color: Theme.settingsAccent
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            PlainButton {
                id: optionsButton

                objectName: "channelOptions"
                visible: !root.sidebar.isNewMessageActive
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                padding: (44 - 13) / 2
                symbol: "line.3.horizontal.decrease"
                symbolSize: 13
                symbolColor: root.sidebar.isArchivedFilter
                             ? Theme.primaryText : root.fade(Theme.tertiaryText, 0.82)
                accessibleName: qsTr("Channel options")
                Accessible.description: root.sidebar.optionsAccessibleValue
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Channel options")
                hoverEnabled: true
                onClicked: optionsMenu.popup(optionsButton, 0, optionsButton.height)

                PopupLoader {
                    id: optionsMenu
                    Menu {
                        MenuItem {
                            text: qsTr("Search channels")
                            onTriggered: root.sidebar.openSearchField()
                        }
                        MenuItem {
                            objectName: "archivedMenuItem"
                            text: qsTr("Archived")
                            checkable: true
                            checked: root.sidebar.isArchivedFilter
                            onTriggered: root.sidebar.showArchived()
                        }
                    }
                }
            }
        }

        // The compact channel search.
        Rectangle {
            id: searchField

            objectName: "compactSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: root.sidebar.isSearchFieldVisible ? 5 : 0
            Layout.preferredHeight: root.sidebar.isSearchFieldVisible ? 36 : 0
            visible: Layout.preferredHeight > 0
            opacity: root.sidebar.isSearchFieldVisible ? 1 : 0
            Behavior on Layout.preferredHeight {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            Behavior on opacity {
                NumberAnimation { duration: Theme.stateCrossfadeMs; easing.type: Easing.InOutQuad }
            }
            radius: height / 2
            color: Theme.frost(0.82)
            border.width: 1
            border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.1045) : Qt.rgba(0, 0, 0, 0.055)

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
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            padding: 7
                            symbol: "xmark"
                            symbolSize: 10
                            symbolColor: Theme.tertiaryText
                            accessibleName: qsTr("Close channel search")
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Close channel search")
                            hoverEnabled: true
                            onClicked: root.sidebar.closeSearchField()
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
            activeFocusOnTab: true
            currentIndex: root.sidebar.selectedRow
            highlightFollowsCurrentItem: false
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Channels")
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: false }

            function moveFocus(row) {
                if (row < 0)
                    return false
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
            Keys.onReturnPressed: root.sidebar.openChannel(currentIndex)
            Keys.onSpacePressed: root.sidebar.openChannel(currentIndex)

            delegate: AbstractButton {
                id: row

                required property int index
                required property string name
                required property bool isSubchannel
                required property bool isSelected
                required property bool isPinned
                required property bool isUnread
                required property string markKind
                required property string markGlyph
                required property string markSymbol
                required property string memberName
                required property bool memberIsAgent
                required property string memberAvatarStyle
                required property string memberAvatarURL
                required property string accessibleName
                required property string accessibleValue
                required property bool canAddSubchannel
                required property string pinActionTitle
                required property string pinActionSymbol
                required property string archiveActionTitle
                required property string archiveActionSymbol

                readonly property bool keyboardFocused: list.activeFocus && list.currentIndex === index
                // Beside the new-message canvas the rows are destinations: no selection is drawn
                // and they carry no room actions.
                readonly property bool isDestination: root.sidebar.isNewMessageActive
                readonly property bool drawnSelected: isSelected && !isDestination
                readonly property bool showsKebab: !isDestination
                                                   && (isSelected || hovered || roomActions.opened)

                objectName: "channelRow-" + index
                width: ListView.view.width
                height: 45
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.ListItem
                Accessible.name: accessibleName
                Accessible.description: accessibleValue
                Accessible.selected: isSelected
                Accessible.onPressAction: root.sidebar.openChannel(index)
                onClicked: root.sidebar.openChannel(index)

                background: Rectangle {
                    radius: 19
                    color: row.drawnSelected
                           ? (Theme.dark ? Qt.rgba(1, 1, 1, 0.072) : Qt.rgba(0, 0, 0, 0.045))
                           : (row.hovered ? Qt.rgba(0, 0, 0, 0.022) : "transparent")
                    border.width: row.drawnSelected || row.keyboardFocused ? 1 : 0
                    border.color: row.keyboardFocused
                                  ? Theme.settingsAccent
                                  : (Theme.dark ? Qt.rgba(1, 1, 1, 0.0665) : Qt.rgba(0, 0, 0, 0.035))
                }
                contentItem: RowLayout {
                    spacing: 9
                    Item { visible: row.isSubchannel; Layout.preferredWidth: row.isDestination ? 7 : 14 }
                    ChannelIdentityMark {
                        kind: row.markKind
                        glyph: row.markGlyph
                        symbol: row.markSymbol
                        memberName: row.memberName
                        memberIsAgent: row.memberIsAgent
                        memberAvatarStyle: row.memberAvatarStyle
                        memberAvatarURL: row.memberAvatarURL
                    }
                    Text {
                        objectName: "channelName"
                        Layout.fillWidth: true
                        Layout.rightMargin: 30
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.roundedFont(15, row.drawnSelected ? "medium" : "regular")
                        color: row.drawnSelected ? Theme.primaryText
                                                 : root.fade(Theme.primaryText,
                                                             row.isDestination ? 0.78 : 0.7)
                    }
                }
                leftPadding: isDestination ? 8 : 14
                rightPadding: isDestination ? 3 : 14

                // The trailing control: the kebab, else the tilted pin, else the unread dot.
                PlainButton {
                    id: kebab

                    anchors.right: parent.right
                    anchors.rightMargin: 11
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    padding: 5.5
                    visible: row.showsKebab
                    symbol: "ellipsis"
                    symbolSize: 13
                    symbolColor: Theme.secondaryText
                    hoverEnabled: true
                    accessibleName: qsTr("Room actions")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Room actions")
                    background: Rectangle {
                        radius: 12
                        color: kebab.hovered ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
                    }
                    onClicked: roomActions.open()

                    PopupLoader {
                        id: roomActions
                        Popup {
                            x: kebab.width + 4
                            y: (kebab.height - height) / 2
                            width: 188
                            padding: 6
                            contentItem: Column {
                                spacing: 2
                                RoomActionRow {
                                    text: row.pinActionTitle
                                    symbol: row.pinActionSymbol
                                    onClicked: {
                                        roomActions.close()
                                        root.sidebar.togglePin(row.index)
                                    }
                                }
                                RoomActionRow {
                                    text: row.archiveActionTitle
                                    symbol: row.archiveActionSymbol
                                    onClicked: {
                                        roomActions.close()
                                        root.sidebar.toggleArchive(row.index)
                                    }
                                }
                            }
                            background: Rectangle {
                                radius: 10
                                color: Theme.detailPanelFill
                                border.width: 1
                                border.color: Theme.detailPanelStroke
                            }
                        }
                    }
                }
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: 15
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.showsKebab && row.isPinned
                    name: "pin.fill"
                    size: 10
                    color: Theme.tertiaryText
                    rotation: 45
                }
                Rectangle {
                    objectName: "unreadMark"
                    anchors.right: parent.right
                    anchors.rightMargin: 17
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.showsKebab && !row.isPinned && row.isUnread
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.settingsAccent
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: contextMenu.popup()
                }
                PopupLoader {
                    id: contextMenu
                    Menu {
                        MenuItem {
                            text: row.pinActionTitle
                            onTriggered: root.sidebar.togglePin(row.index)
                        }
                        MenuItem {
                            text: row.archiveActionTitle
                            onTriggered: root.sidebar.toggleArchive(row.index)
                        }
                        MenuSeparator { visible: row.canAddSubchannel; height: visible ? implicitHeight : 0 }
                        MenuItem {
                            visible: row.canAddSubchannel
                            height: visible ? implicitHeight : 0
                            text: qsTr("Add sub-channel")
                            onTriggered: root.sidebar.beginSubchannel(row.index)
                        }
                    }
                }
            }

            // Shown when nothing is listed.
            Column {
                objectName: "emptyState"
                visible: root.sidebar.isEmpty
                width: list.width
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
                    width: parent.width - 32
                    x: 16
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

    // Who is signed in, in the room the list leaves below it.
    Loader {
        objectName: "accountRowSlot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        active: root.accountRow !== null
        sourceComponent: Component {
            SidebarAccountRow { viewModel: root.accountRow }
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
            padding: 26
            onAboutToShow: subchannelName.text = ""
            onClosed: root.sidebar.cancelSubchannel()
            onOpened: subchannelName.forceActiveFocus()
            background: Rectangle {
                radius: 14
                color: Theme.detailPanelFill
                border.width: 1
                border.color: Theme.detailPanelStroke
            }
            contentItem: ColumnLayout {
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

                    Layout.fillWidth: true
                    placeholderText: qsTr("Sub-channel name")
                    maximumLength: 80
                    font: Theme.roundedFont(15, "regular")
                    onAccepted: root.sidebar.createSubchannel(text)
                }
                RowLayout {
                    Item { Layout.fillWidth: true }
                    Button {
                        text: qsTr("Cancel")
                        onClicked: subchannelSheet.close()
                    }
                    Button {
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
