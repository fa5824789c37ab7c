// One member of the roster on the section's card: the avatar, name and address; the role
// (a menu of the assignable roles, or the plain pill with the reason it cannot change); the access
// label; and the actions menu with only the entries the store allows, else a lock with its reason.
// A divider follows every row but the last.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: row

    required property PeopleAccessViewModel viewModel
    required property string rowKey
    required property string name
    required property string emailLine
    required property string roleTitle
    required property string roleSymbol
    required property string accessLabel
    required property string memberAccessibleName
    required property bool roleMenu
    required property string roleAccessibleName
    required property string roleHelp
    required property var roleChoices
    required property int checkedRole
    required property bool hasMenu
    required property bool canSuspend
    required property bool canRemove
    required property string menuAccessibleName
    required property string lockReason
    required property bool memberLast

    objectName: "people-member-row"
    // 36 for the avatar and 15 above and below it, then the divider.
    readonly property real rowHeight: 66
    implicitHeight: rowHeight + (memberLast ? 0 : 1)
    Accessible.role: Accessible.Row
    Accessible.name: memberAccessibleName

    Rectangle {
        objectName: "people-member-divider"
        visible: !row.memberLast
        x: 20
        y: row.rowHeight
        width: parent.width - 40
        height: 1
        color: Theme.current.wash(0.05)
    }

    MemberAvatar {
        id: avatar

        x: 20
        y: (row.rowHeight - height) / 2
        name: row.name
        avatarStyle: "orange"
        size: 36
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: roleColumn.left
        anchors.rightMargin: 12
        anchors.verticalCenter: avatar.verticalCenter
        spacing: 3

        Text {
            width: parent.width
            elide: Text.ElideRight
            text: row.name
            textFormat: Text.PlainText
            font: Theme.roundedFont(13.5, "semibold")
            color: Theme.primaryText
        }
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: row.emailLine
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: Theme.secondaryText
        }
    }

    Item {
        id: roleColumn

        anchors.right: accessColumn.left
        width: 190
        height: row.rowHeight

        ButtonBase {
            id: roleButton

            objectName: "people-role-picker"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.roleMenu
            accessibleName: row.roleAccessibleName
            implicitWidth: menuPill.implicitWidth
            implicitHeight: menuPill.implicitHeight
            padding: 0
            Accessible.role: Accessible.ButtonMenu
            background: Item {}
            contentItem: RolePill {
                id: menuPill

                title: row.roleTitle
                symbol: row.roleSymbol
                showsChevron: true
            }
            onClicked: roleMenu.open()

            PopupLoader {
                id: roleMenu

                MenuCard {
                    y: roleButton.height + 6
                    // Named as the control that opens it.
                    accessibleName: row.roleAccessibleName

                    Repeater {
                        model: row.roleChoices

                        MenuRow {
                            required property string modelData
                            required property int index

                            objectName: "people-role-choice"
                            // A plain entry: no help text under the pointer.
                            toolTipText: ""
                            text: modelData
                            symbol: index === row.checkedRole ? "checkmark" : ""
                            onClicked: {
                                roleMenu.close()
                                roleButton.forceActiveFocus(Qt.OtherFocusReason)
                                row.viewModel.chooseRole(row.rowKey, index)
                            }
                        }
                    }
                }
            }
        }
        RolePill {
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.roleMenu
            title: row.roleTitle
            symbol: row.roleSymbol
            Accessible.role: Accessible.StaticText
            Accessible.name: row.roleAccessibleName
            ToolTip.visible: row.roleHelp.length > 0 && pillHover.hovered
            ToolTip.text: row.roleHelp
            ToolTip.delay: 600
            HoverHandler { id: pillHover }
        }
    }

    Text {
        id: accessColumn

        anchors.right: actionsColumn.left
        anchors.verticalCenter: avatar.verticalCenter
        width: 150
        elide: Text.ElideRight
        text: row.accessLabel
        textFormat: Text.PlainText
        font: Theme.font("caption")
        color: Theme.secondaryText
    }

    Item {
        id: actionsColumn

        anchors.right: parent.right
        anchors.rightMargin: 20
        width: 44
        height: row.rowHeight

        IconButton {
            objectName: "people-member-menu"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hasMenu
            symbol: "ellipsis"
            symbolSize: 13
            // The borderless look: no wash under the pointer and no help text of its own.
            hoverWash: 0
            namesOnHover: false
            accessibleName: row.menuAccessibleName
            Accessible.role: Accessible.ButtonMenu
            onClicked: memberMenu.open()

            PopupLoader {
                id: memberMenu

                MenuCard {
                    x: 28 - 200
                    y: 34
                    implicitWidth: 200
                    // Named as the control that opens it.
                    accessibleName: row.menuAccessibleName

                    MenuRow {
                        objectName: "people-member-suspend"
                        // A plain entry: no help text under the pointer.
                        toolTipText: ""
                        visible: row.canSuspend
                        width: 188
                        text: qsTr("Suspend access")
                        onClicked: {
                            memberMenu.close()
                            row.viewModel.askSuspend(row.rowKey)
                        }
                    }
                    MenuRow {
                        objectName: "people-member-remove"
                        // A plain entry: no help text under the pointer.
                        toolTipText: ""
                        visible: row.canRemove
                        width: 188
                        text: qsTr("Remove from workspace")
                        onClicked: {
                            memberMenu.close()
                            row.viewModel.askRemove(row.rowKey)
                        }
                    }
                }
            }
        }
        Icon {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.hasMenu && row.lockReason.length > 0
            name: "lock"
            size: 11
            color: Theme.tertiaryText
            accessibleName: row.lockReason
            ToolTip.visible: lockHover.hovered
            ToolTip.text: row.lockReason
            ToolTip.delay: 600
            HoverHandler { id: lockHover }
        }
    }
}
