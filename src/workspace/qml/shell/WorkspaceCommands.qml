import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The "Workspace" menu. The desktop has no global menu bar for a Qt Quick window, so the menu
// opens from F10; F10 and the Ctrl shortcuts are the application's own (WorkspaceKeyCommands), so
// they hold wherever keyboard focus is.
Item {
    id: commands

    required property ShellViewModel shell

    // A menu item that shows its shortcut at its trailing edge, as desktop menus do.
    component ShortcutMenuItem: MenuItem {
        id: item
        property string shortcutText
        contentItem: Item {
            implicitWidth: titleLabel.implicitWidth + 32 + shortcutLabel.implicitWidth
            implicitHeight: Math.max(titleLabel.implicitHeight, shortcutLabel.implicitHeight)
            readonly property color ink: item.down || item.highlighted
                                         ? item.palette.highlightedText : item.palette.text
            Label {
                id: titleLabel
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: item.text
                font: item.font
                color: parent.ink
            }
            Label {
                id: shortcutLabel
                objectName: "shortcut"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: item.shortcutText
                font: item.font
                color: parent.ink
                opacity: 0.7
            }
        }
    }

    Connections {
        target: commands.shell
        function onMenuRequested() {
            if (commands.enabled)
                menu.popup()
        }
    }

    PopupLoader {
        id: menu
        Menu {
            objectName: "workspace-menu"
            title: qsTr("Workspace")

            ShortcutMenuItem {
                text: qsTr("New Channel")
                shortcutText: commands.shell.commandShortcuts[0]
                onTriggered: commands.shell.newChannel()
            }
            ShortcutMenuItem {
                text: qsTr("Search")
                shortcutText: commands.shell.commandShortcuts[1]
                onTriggered: commands.shell.toggleSearch()
            }
            ShortcutMenuItem {
                text: commands.shell.sidebarCommandTitle
                shortcutText: commands.shell.commandShortcuts[2]
                onTriggered: commands.shell.toggleSidebar()
            }
            MenuSeparator {}
            ShortcutMenuItem {
                text: commands.shell.tabTitles[0]
                shortcutText: commands.shell.commandShortcuts[3]
                onTriggered: commands.shell.selectTab(0)
            }
            ShortcutMenuItem {
                text: commands.shell.tabTitles[1]
                shortcutText: commands.shell.commandShortcuts[4]
                onTriggered: commands.shell.selectTab(1)
            }
            ShortcutMenuItem {
                text: commands.shell.tabTitles[2]
                shortcutText: commands.shell.commandShortcuts[5]
                onTriggered: commands.shell.selectTab(2)
            }
            ShortcutMenuItem {
                text: commands.shell.tabTitles[3]
                shortcutText: commands.shell.commandShortcuts[6]
                onTriggered: commands.shell.selectTab(3)
            }
            MenuSeparator {}
            MenuItem {
                objectName: "checkForUpdates"
                text: qsTr("Check for Updates…")
                enabled: commands.shell.canCheckForUpdates
                Accessible.description: commands.shell.updateCheckUnavailable
                ToolTip.visible: updateHover.hovered && !enabled
                ToolTip.text: commands.shell.updateCheckUnavailable
                HoverHandler { id: updateHover }
                onTriggered: commands.shell.checkForUpdates()
            }
        }
    }
}
