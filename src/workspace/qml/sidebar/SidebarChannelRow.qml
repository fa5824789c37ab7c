// One channel of the sidebar: its identity mark and name, the selection and hover fills, and
// the trailing control (the room-actions button while selected or hovered, else the tilted pin,
// else the unread dot). The room actions and the context menu pin, archive and add a sub-channel.
//
//   ListView { delegate: SidebarChannelRow { width: ListView.view.width; sidebar: view.sidebar } }
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor
import "../design"

RowButton {
    id: row

    required property int index
    required property string name
    required property bool isSubchannel
    required property bool isSelected
    required property bool isPinned
    required property bool isUnread
    required property int markKind  // a ChannelMark.Kind
    required property string markGlyph
    required property string markSymbol
    required property string memberName
    required property bool memberIsAgent
    required property string memberAvatarStyle
    required property string memberAvatarURL
    required accessibleName
    required property string accessibleValue
    required property bool canAddSubchannel
    required property string pinActionTitle
    required property string pinActionSymbol
    required property string archiveActionTitle
    required property string archiveActionSymbol

    required property ChannelSidebarViewModel sidebar
    // Beside the new-message canvas the rows are destinations: no selection is drawn
    // and they carry no room actions.
    readonly property bool isDestination: row.sidebar.isNewMessageActive
    readonly property bool drawnSelected: isSelected && !isDestination
    readonly property bool showsKebab: !isDestination
                                       && (isSelected || hovered || roomActions.opened)

    function fade(color, opacity) {
        return Theme.current.withOpacity(color, color.a * opacity)
    }

    objectName: "channelRow-" + index
    height: 45
    // The list holds the focus and says which row it is on (keyboardFocused).
    focusPolicy: Qt.NoFocus
    accessibleRole: Accessible.ListItem
    radius: 19
    selected: drawnSelected
    selectedFill: Theme.current.wash(0.045)
    highlightedFill: Theme.current.wash(0.022)
    restingFill: "transparent"
    selectedStroke: Theme.current.hairline(0.035)
    focusStrokeWidth: 1
    accessibleDescription: accessibleValue
    accessibleSelected: isSelected
    Accessible.onPressAction: row.sidebar.openChannel(index)
    onClicked: row.sidebar.openChannel(index)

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
                                     : row.fade(Theme.primaryText,
                                                row.isDestination ? 0.78 : 0.7)
        }
    }
    leftPadding: isDestination ? 8 : 14
    rightPadding: isDestination ? 3 : 14

    // The trailing control: the kebab, else the tilted pin, else the unread dot.
    IconButton {
        id: kebab

        anchors.right: parent.right
        anchors.rightMargin: 11
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        visible: row.showsKebab
        symbol: "ellipsis"
        symbolSize: 13
        accessibleName: qsTr("Room actions")
        onClicked: roomActions.open()

        PopupLoader {
            id: roomActions
            MenuCard {
                x: kebab.width + 4
                y: (kebab.height - height) / 2
                width: 188
                accessibleName: qsTr("Room actions")
                MenuRow {
                    width: 176
                    height: 34
                    radius: 8
                    symbolInset: 12
                    font: Theme.font("body")
                    text: row.pinActionTitle
                    symbol: row.pinActionSymbol
                    onClicked: {
                        roomActions.close()
                        row.sidebar.togglePin(row.index)
                    }
                }
                MenuRow {
                    width: 176
                    height: 34
                    radius: 8
                    symbolInset: 12
                    font: Theme.font("body")
                    text: row.archiveActionTitle
                    symbol: row.archiveActionSymbol
                    onClicked: {
                        roomActions.close()
                        row.sidebar.toggleArchive(row.index)
                    }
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
                onTriggered: row.sidebar.togglePin(row.index)
            }
            MenuItem {
                text: row.archiveActionTitle
                onTriggered: row.sidebar.toggleArchive(row.index)
            }
            MenuSeparator { visible: row.canAddSubchannel; height: visible ? implicitHeight : 0 }
            MenuItem {
                visible: row.canAddSubchannel
                height: visible ? implicitHeight : 0
                text: qsTr("Add sub-channel")
                onTriggered: row.sidebar.beginSubchannel(row.index)
            }
        }
    }
}
