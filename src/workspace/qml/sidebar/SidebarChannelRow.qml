// One channel of the sidebar: its identity mark and name, the selection and hover fills, and
// the trailing control (the room-actions button while selected, hovered or its menu is open, else
// the tilted pin; no unread count and no archive marker). The room actions and the context menu pin, archive and add a sub-channel.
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
    required property int markKind  // a ChannelMark.Kind
    required property string markGlyph
    required property string markSymbol
    required property string memberName
    required property bool memberIsAgent
    required property string memberAvatarStyle
    required property string memberAvatarURL
    required property string markLabel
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

    // A sub-channel of the standard list whose name is wider than 135 points on one line (in the
    // weight the row draws it) has the tail of its name tinted warm to violet; top-level names and
    // destinations never are.
    readonly property bool usesRainbowOverflow: isSubchannel && !isDestination
                                                && nameMetrics.advanceWidth > 135

    function fade(color, opacity) {
        return Theme.current.withOpacity(color, color.a * opacity)
    }

    objectName: "channelRow-" + index
    // A destination row is 45.5 high on a radius of 11, a frost wash under the pointer.
    height: isDestination ? 45.5 : 45
    // The list holds the focus and says which row it is on (keyboardFocused). A destination is a
    // button that opens its channel; a row of the standard list is an item of that list.
    focusPolicy: Qt.NoFocus
    accessibleRole: isDestination ? Accessible.Button : Accessible.ListItem
    radius: isDestination ? 11 : 19
    selected: drawnSelected
    selectedFill: Theme.current.wash(0.045)
    highlightedFill: isDestination ? Theme.current.frost(0.3) : Theme.current.wash(0.022)
    restingFill: isDestination ? Theme.current.frost(0.001) : "transparent"
    selectedStroke: Theme.current.hairline(0.035)
    focusStrokeWidth: 1
    // A row of the list that speaks its label and its value (nesting and pin); a destination
    // speaks its label alone. It is selected to assistive technology as it is drawn.
    accessibleDescription: isDestination ? "" : accessibleValue
    accessibleSelected: drawnSelected
    // Only the rounded row takes the pointer, not the corners of its box; a destination takes it
    // over its whole rectangle, corners included.
    readonly property RoundedRectHitShape roundedHitShape: RoundedRectHitShape {
        target: row
        radius: row.radius
    }
    containmentMask: isDestination ? null : roundedHitShape
    onClicked: row.sidebar.openChannel(index)

    // A press of the pointer on the row, its kebab or for its menu: the list then draws no focus
    // ring, as a control the pointer clicks shows none, until a key moves the focus again.
    signal pointerPressed()
    PointHandler {
        acceptedButtons: Qt.LeftButton
        onActiveChanged: if (active) row.pointerPressed()
    }

    contentItem: RowLayout {
        spacing: 9
        Item { visible: row.isSubchannel; Layout.preferredWidth: row.isDestination ? 7 : 14 }
        // The row speaks the mark's label in its own and shows the keyboard focus itself: the
        // mark takes no ring and is not offered apart.
        ChannelIdentityMark {
            objectName: "channelMark"
            label: row.markLabel
            isKeyboardFocused: false
            Accessible.ignored: true
            kind: row.markKind
            glyph: row.markGlyph
            symbol: row.markSymbol
            memberName: row.memberName
            memberIsAgent: row.memberIsAgent
            memberAvatarStyle: row.memberAvatarStyle
            memberAvatarURL: row.memberAvatarURL
        }
        // The name shimmers once under the pointer while the workspace's motion effects are on.
        ShimmerLabel {
            id: nameText

            objectName: "channelName"
            Layout.fillWidth: true
            // The least room after the name: the stack's 9 before the trailing space, then that
            // space (5 beside the canvas, 6 here). The trailing control lies over the row.
            Layout.rightMargin: 9 + (row.isDestination ? 5 : 6)
            text: row.name
            seed: row.name
            loops: false
            easing: row.sidebar.shimmerEasing.length > 0 ? row.sidebar.shimmerEasing : "smooth"
            active: row.sidebar.shimmerEasing.length > 0 && row.hovered && !row.isDestination
            font: Theme.roundedFont(15, row.drawnSelected ? "medium" : "regular")
            baseColor: row.drawnSelected ? Theme.primaryText
                                         : row.fade(Theme.primaryText,
                                                    row.isDestination ? 0.78 : 0.7)

            TextMetrics {
                id: nameMetrics
                font: nameText.font
                text: row.name
            }
            TextMetrics {
                id: shownName
                font: nameText.font
                text: row.name
                elide: Text.ElideRight
                elideWidth: nameText.width
            }
            // The tint over the name: a gradient from clear (the first 45 %) to violet, seen
            // through the glyphs. Drawn on a canvas, which both renderers paint.
            Canvas {
                id: rainbow

                objectName: "rainbowOverflow"
                anchors.fill: parent
                visible: row.usesRainbowOverflow
                Accessible.ignored: true
                readonly property string shown: shownName.elidedText
                readonly property string fontSpec:
                    (nameText.font.weight >= Font.Medium ? "500 " : "") + "15px \""
                    + nameText.font.family + "\""
                onShownChanged: requestPaint()
                onFontSpecChanged: requestPaint()
                onWidthChanged: requestPaint()
                onVisibleChanged: if (visible) requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    if (!visible)
                        return
                    const span = Math.max(1, Math.min(width, shownName.advanceWidth))
                    const gradient = ctx.createLinearGradient(0, 0, span, 0)
                    // sRGB (0.98, 0.62, 0.35), (0.95, 0.45, 0.62) and (0.62, 0.52, 0.95).
                    gradient.addColorStop(0.45, "rgba(250, 158, 89, 0)")
                    gradient.addColorStop(0.75, "rgba(250, 158, 89, 0.85)")
                    gradient.addColorStop(0.92, "rgba(242, 115, 158, 0.9)")
                    gradient.addColorStop(1.0, "rgba(158, 133, 242, 0.9)")
                    ctx.font = fontSpec
                    ctx.textBaseline = "alphabetic"
                    ctx.fillStyle = gradient
                    ctx.fillText(shown, 0, nameText.baselineOffsetOfText)
                }
            }
        }
    }
    leftPadding: isDestination ? 8 : 14
    rightPadding: isDestination ? 3 : 14

    // The trailing control: the kebab, else the tilted pin.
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
        hoverWash: 0.06
        pressFeedback: false
        accessibleName: qsTr("Room actions")
        // Not a stop of the chrome's Tab order: the row is.
        activeFocusOnTab: false
        // Only its circle: a click in the box's corners is the row's.
        containmentMask: CapsuleHitShape { target: kebab }
        onPressed: row.pointerPressed()
        onClicked: roomActions.open()

        PopupLoader {
            id: roomActions
            MenuCard {
                x: kebab.width + 4
                y: (kebab.height - height) / 2
                width: 188
                rowSpacing: 2
                accessibleName: qsTr("Room actions")
                MenuRow {
                    id: pinAction
                    width: 176
                    height: 34
                    radius: 8
                    containmentMask: RoundedRectHitShape { target: pinAction; radius: 8 }
                    symbolInset: 12
                    symbolWidth: 18
                    centresSymbol: true
                    symbolSpacing: 10
                    toolTipText: ""
                    hoverWash: 0.05
                    font: Theme.font("body")
                    text: row.pinActionTitle
                    symbol: row.pinActionSymbol
                    onClicked: {
                        roomActions.close()
                        row.sidebar.togglePin(row.index)
                    }
                }
                MenuRow {
                    id: archiveAction
                    width: 176
                    height: 34
                    radius: 8
                    containmentMask: RoundedRectHitShape { target: archiveAction; radius: 8 }
                    symbolInset: 12
                    symbolWidth: 18
                    centresSymbol: true
                    symbolSpacing: 10
                    toolTipText: ""
                    hoverWash: 0.05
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
        objectName: "pinGlyph"
        visible: !row.isDestination && !row.showsKebab && row.isPinned
        name: "pin.fill"
        size: 10
        color: Theme.tertiaryText
        rotation: 45
    }
    // The secondary click is the context menu's alone, so it never reaches the button and opens
    // nothing; a destination beside the new-message canvas has no menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: row.pointerPressed()
        onClicked: if (!row.isDestination) contextMenu.popup()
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
