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

            MenuItem {
                text: qsTr("New Channel")
                onTriggered: commands.shell.newChannel()
            }
            MenuItem {
                text: qsTr("Search")
                onTriggered: commands.shell.toggleSearch()
            }
            MenuItem {
                text: commands.shell.sidebarCommandTitle
                onTriggered: commands.shell.toggleSidebar()
            }
            MenuSeparator {}
            MenuItem {
                text: commands.shell.tabTitles[0]
                onTriggered: commands.shell.selectTab(0)
            }
            MenuItem {
                text: commands.shell.tabTitles[1]
                onTriggered: commands.shell.selectTab(1)
            }
            MenuItem {
                text: commands.shell.tabTitles[2]
                onTriggered: commands.shell.selectTab(2)
            }
            MenuItem {
                text: commands.shell.tabTitles[3]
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
