import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../sidebar"

// One line of the search overlay's results: a section header, or a channel, file, message,
// person or "view all" row. The highlighted row (the overlay's active index) has the grey
// rounded background; the pointer moves that same highlight. Marked texts are the view model's
// markup over escaped text.
RowButton {
    id: row

    required property SearchOverlayViewModel overlayModel
    required property string rowId
    required property int kind  // a SearchOverlayViewModel.ResultKind
    required property int flatIndex
    required property int rowHeight
    required property string title
    required property string titleMarkup
    required property string detail
    required property string detailMarkup
    required property string trailing
    required property string contextMarkup
    required accessibleName
    required property string symbol
    required property string glyph
    required property string markLabel
    required property int markKind  // a ChannelMark.Kind
    required property color tint
    required property string memberName
    required property bool memberIsAgent
    required property string memberAvatarStyle
    required property string memberAvatarURL
    required property bool showsAgentPill

    readonly property bool isHeader: kind === SearchOverlayViewModel.Header
    readonly property bool isActive: !isHeader && flatIndex === overlayModel.activeIndex
    // The adaptive inks while they are dark; on the white panel of the dark appearance, where
    // they would be near white, fixed dark inks.
    readonly property bool adaptiveInksRead: Theme.primaryText.hslLightness < 0.5
    readonly property color ink: adaptiveInksRead ? Theme.primaryText : Theme.lightCardInk
    readonly property color inkSecondary: adaptiveInksRead ? Theme.secondaryText
                                                           : Theme.lightCardSecondaryInk
    readonly property color inkTertiary: adaptiveInksRead ? Theme.tertiaryText
                                                          : Theme.lightCardSecondaryInk
    contentColor: ink

    objectName: "search-row-" + rowId
    height: rowHeight
    // A header is drawn in full, not as a button that cannot be pressed; it is heard as its two
    // texts, the title and the count, not as one element of its own.
    enabled: !isHeader
    disabledOpacity: 1
    focusPolicy: Qt.NoFocus
    accessibleRole: Accessible.ListItem
    Accessible.ignored: isHeader
    // The pointer and the arrows move the overlay's one highlight, the active row, which is drawn
    // as selected and is the list's selected row to assistive technology.
    selected: isActive
    highlighted: false
    radius: isHeader ? 10 : 12
    selectedFill: Theme.current.blackInk(0.045)
    highlightedFill: selectedFill
    restingFill: isHeader ? Theme.current.blackInk(0.03) : "transparent"
    topInset: isHeader || kind === SearchOverlayViewModel.ViewAll ? 8 : 0
    bottomInset: isHeader ? 4 : 0
    onHoveredChanged: if (hovered && !isHeader) overlayModel.hover(flatIndex)
    onClicked: overlayModel.activate(flatIndex)


    contentItem: Item {
        Loader {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: row.isHeader ? 8 : (row.kind === SearchOverlayViewModel.ViewAll ? 8 : 0)
            anchors.bottomMargin: row.isHeader ? 4 : 0
            sourceComponent: {
                switch (row.kind) {
                case SearchOverlayViewModel.Header: return headerContent
                case SearchOverlayViewModel.Channel: return channelContent
                case SearchOverlayViewModel.File: return fileContent
                case SearchOverlayViewModel.Message: return messageContent
                case SearchOverlayViewModel.Member: return memberContent
                default: return viewAllContent
                }
            }
        }
    }

    component Plain: Text {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.roundedFont(13, "regular")
        color: row.inkSecondary
    }
    // Markup built by the view model from escaped text: only the marks are styling.
    component Marked: Text {
        textFormat: Text.RichText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.roundedFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: row.ink
    }

    Component {
        id: headerContent
        Item {
            Plain {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: row.title
                font: Theme.roundedFont(14, "medium")
                color: row.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Plain {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.trailing
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    Component {
        id: channelContent
        Item {
            // The row speaks for the mark: it is not offered apart.
            ChannelIdentityMark {
                id: mark
                objectName: "search-channel-mark"
                Accessible.ignored: true
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                size: 22
                label: row.markLabel
                kind: row.markKind
                glyph: row.glyph
                symbol: row.symbol
                memberName: row.memberName
                memberIsAgent: row.memberIsAgent
                memberAvatarStyle: row.memberAvatarStyle
                memberAvatarURL: row.memberAvatarURL
            }
            Marked {
                objectName: "search-channel-name"
                x: mark.width + 12
                width: 236
                anchors.verticalCenter: parent.verticalCenter
                text: row.titleMarkup
            }
            Plain {
                x: mark.width + 12 + 236 + 12
                anchors.verticalCenter: parent.verticalCenter
                text: row.detail
            }
            Plain {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.trailing
            }
        }
    }
    Component {
        id: fileContent
        Item {
            Rectangle {
                id: tile
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                radius: 7
                color: row.tint
                Icon { anchors.centerIn: parent; name: row.symbol; size: 12; color: Theme.accentForeground }
            }
            Marked {
                x: tile.width + 12
                width: 232
                anchors.verticalCenter: parent.verticalCenter
                text: row.titleMarkup
            }
            Plain {
                x: tile.width + 12 + 232 + 12
                width: parent.width - x - owner.width - 12
                anchors.verticalCenter: parent.verticalCenter
                text: row.detail
            }
            Row {
                id: owner
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                MemberAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.memberName
                    isAgent: row.memberIsAgent
                    avatarStyle: row.memberAvatarStyle
                    avatarURL: row.memberAvatarURL
                    size: 20
                }
                Plain { anchors.verticalCenter: parent.verticalCenter; text: row.trailing }
            }
        }
    }
    Component {
        id: messageContent
        Item {
            Row {
                id: channelColumn
                y: 12
                width: 168
                spacing: 5
                Text {
                    text: "#"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: row.inkTertiary
                }
                Marked {
                    width: 168 - 16
                    text: row.contextMarkup
                    font.pixelSize: 13
                    font.weight: Font.Normal
                    color: row.inkSecondary
                }
            }
            Column {
                x: 168 + 12
                y: 10
                width: parent.width - x
                spacing: 3
                Row {
                    spacing: 7
                    MemberAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.memberName
                        isAgent: row.memberIsAgent
                        avatarStyle: row.memberAvatarStyle
                        avatarURL: row.memberAvatarURL
                        size: 18
                    }
                    Plain {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.title
                        font: Theme.roundedFont(14, "medium")
                        color: row.ink
                    }
                    Plain {
                        objectName: "search-message-age"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.trailing
                        font: Theme.font("label")
                        color: row.inkTertiary
                    }
                }
                Marked {
                    objectName: "search-message-excerpt"
                    width: parent.width
                    text: row.detailMarkup
                    font.pixelSize: 13
                    font.weight: Font.Normal
                    color: row.inkSecondary
                }
            }
        }
    }
    Component {
        id: memberContent
        Item {
            MemberAvatar {
                id: avatar
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: row.memberName
                isAgent: row.memberIsAgent
                avatarStyle: row.memberAvatarStyle
                avatarURL: row.memberAvatarURL
                size: 32
            }
            Row {
                x: avatar.width + 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Marked { anchors.verticalCenter: parent.verticalCenter; text: row.titleMarkup }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.showsAgentPill
                    height: 21
                    width: pill.implicitWidth + 16
                    radius: Theme.capsuleRadius(height)
                    color: Theme.current.blackInk(0.055)
                    Plain { id: pill; anchors.centerIn: parent; text: qsTr("Agent"); font: Theme.roundedFont(11, "medium") }
                }
            }
            Plain {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.trailing
            }
        }
    }
    Component {
        id: viewAllContent
        Item {
            Icon {
                id: lens
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: "text.magnifyingglass"
                size: 13
                color: row.inkSecondary
            }
            Plain {
                x: lens.width + 12
                anchors.verticalCenter: parent.verticalCenter
                text: row.title
                font: Theme.roundedFont(14, "regular")
                color: row.ink
            }
            KeyHint {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                caps: ["\u21B5"]
                label: qsTr("Enter")
                ink: row.inkSecondary
            }
        }
    }
}
