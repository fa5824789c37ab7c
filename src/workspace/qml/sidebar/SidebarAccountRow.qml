import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The foot of the sidebar: the signed-in account's avatar and name as one button that opens the
// account menu, and the "Update" pill while an update is staged.
//
//   SidebarAccountRow { width: parent.width; viewModel: root.accountRow }
Item {
    id: row

    required property SidebarAccountRowViewModel viewModel
    // The scale the canvas draws the row at. The menu, on the window's overlay, is drawn at its
    // own size: its foot is placed by this scale so that it stands above the row as drawn.
    property real canvasScale: 1

    implicitHeight: 52

    Rectangle {
        anchors.fill: parent
        anchors.rightMargin: 6
        objectName: "sidebar-account-hover-fill"
        radius: 10
        // Black at 3 % in either appearance, not the appearance's wash (white in dark).
        color: hover.hovered ? Qt.rgba(0, 0, 0, 0.03) : "transparent"
    }
    HoverHandler { id: hover }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 9

        ButtonBase {
            id: accountButton

            objectName: "sidebar-account-button"
            width: parent.width - (pill.visible ? pill.width + parent.spacing : 0)
            height: parent.height
            cornerRadius: 8
            // Plain: a press neither shrinks nor fades the row. Heard as the account's name.
            pressFeedback: false
            accessibleName: row.viewModel.displayName
            onClicked: row.viewModel.openMenu()

            contentItem: Row {
                spacing: 9

                // A signed-in member: their initials on the workspace's theme colour, picture or
                // not. Otherwise the persona or the placeholder member.
                Loader {
                    objectName: "sidebar-account-avatar"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    sourceComponent: row.viewModel.avatarKind === "signedInMember" ? identityAvatar
                                                                                   : memberAvatar
                }
                Component {
                    id: identityAvatar
                    InitialsAvatar {
                        name: row.viewModel.avatarName
                        size: 28
                        avatarURL: row.viewModel.avatarURL
                        themeIndex: row.viewModel.avatarThemeIndex
                    }
                }
                Component {
                    id: memberAvatar
                    MemberAvatar {
                        name: row.viewModel.avatarName
                        avatarStyle: row.viewModel.avatarStyle
                        avatarURL: row.viewModel.avatarURL
                        size: 28
                    }
                }
                Text {
                    objectName: "sidebar-account-name"
                    anchors.verticalCenter: parent.verticalCenter
                    width: accountButton.width - 28 - 9
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: row.viewModel.displayName
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(14, "medium")
                    color: Theme.primaryText
                }
            }
            background: Item {}

            Popup {
                id: menu

                objectName: "sidebar-account-menu"
                // Above the row, 8 of the canvas's points clear of it: never over the pointer that
                // opened it. The row's own coordinates are scaled, the card's height is not.
                y: -height / (row.canvasScale > 0 ? row.canvasScale : 1) - 8
                width: row.viewModel.menuCard ? 252 : 240
                padding: row.viewModel.menuCard ? 0 : 14
                // Only in a window: a popup cannot open anywhere else.
                visible: row.viewModel.isMenuPresented && row.Window.window !== null
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                // The menu takes the keyboard: its first usable row has the focus, Escape closes.
                focus: true
                // Whether the keyboard opened it: the account button had the keyboard's focus.
                property bool openedFromKeyboard: false
                onAboutToShow: openedFromKeyboard = accountButton.visualFocus
                onOpened: if (contentItem.item && contentItem.item.focusFirstRow)
                              contentItem.item.focusFirstRow(openedFromKeyboard)
                onClosed: row.viewModel.dismissMenu()
                background: Rectangle {
                    radius: 14
                    color: Theme.detailPanelFill
                    border.width: 1
                    border.color: Theme.detailPanelStroke
                }

                // The card is made while the menu shows, and compiled the first time it does,
                // not with every window.
                contentItem: Loader {
                    readonly property bool showsCard: row.viewModel.menuCard !== null

                    active: menu.visible
                    onShowsCardChanged: show()
                    Component.onCompleted: show()

                    function show() {
                        if (showsCard)
                            setSource("../workspace_menu/AccountMenuCard.qml",
                                      { viewModel: Qt.binding(() => row.viewModel.menuCard) })
                        else
                            sourceComponent = nameOnly
                    }
                }
                Component {
                    id: nameOnly

                    Column {
                        width: menu.width - 2 * menu.padding
                        spacing: 8

                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: row.viewModel.displayName
                            textFormat: Text.PlainText
                            font.family: Theme.roundedFamily
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Theme.primaryText
                        }
                        Button {
                            text: qsTr("Close")
                            onClicked: row.viewModel.dismissMenu()
                        }
                    }
                }
            }
        }

        ConnectPill {
            id: pill

            objectName: "sidebar-update-pill"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.viewModel.showsUpdatePill
            height: 24
            text: row.viewModel.updateTitle
            Accessible.name: row.viewModel.updateHelpText
            ToolTip.visible: hovered
            ToolTip.text: row.viewModel.updateHelpText
            onClicked: row.viewModel.update()
            // Only the capsule takes the pointer, not the corners of its box.
            containmentMask: CapsuleHitShape { target: pill }
        }
    }
}
