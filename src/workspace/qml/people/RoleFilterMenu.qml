// The role filter: a capsule with the plural word of the current filter and a chevron; its menu
// offers "All roles", a divider, then owners, admins, members and guests. The entries carry no
// mark: the choice shows in the capsule's word.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

ButtonBase {
    id: control

    required property PeopleAccessViewModel viewModel

    objectName: "people-role-filter"
    accessibleName: viewModel.roleFilterAccessibleName
    implicitWidth: label.implicitWidth + 36
    implicitHeight: 40
    Accessible.role: Accessible.ButtonMenu
    onClicked: menu.open()

    background: Rectangle {
        radius: Theme.capsuleRadius(height)
        color: Theme.current.frost(0.85)
        border.width: 1
        border.color: Theme.current.hairline(0.07)
    }
    contentItem: Item {
        Row {
            id: label

            anchors.centerIn: parent
            spacing: 8

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.viewModel.roleFilterLabel
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "medium")
                color: Theme.primaryText
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 10
                color: Theme.secondaryText
            }
        }
    }

    PopupLoader {
        id: menu

        MenuCard {
            y: control.height + 6
            accessibleName: qsTr("Filter by role")

            MenuRow {
                objectName: "people-role-filter-all"
                // A plain entry: no help text under the pointer.
                toolTipText: ""
                text: control.viewModel.roleFilterChoices[0]
                onClicked: {
                    control.viewModel.chooseRoleFilter(0)
                    menu.close()
                }
            }
            Item {
                width: 176
                height: 9
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width - 16
                    height: 1
                    color: Theme.current.hairline(0.08)
                }
            }
            Repeater {
                model: control.viewModel.roleFilterChoices.slice(1)

                MenuRow {
                    required property string modelData
                    required property int index

                    objectName: "people-role-filter-entry"
                    // A plain entry: no help text under the pointer.
                    toolTipText: ""
                    text: modelData
                    onClicked: {
                        control.viewModel.chooseRoleFilter(index + 1)
                        menu.close()
                    }
                }
            }
        }
    }
}
