// Turns an agent's avatar or name into a button that opens the agent's profile card; for a
// person, or no member, the content passes through untouched (no button, no help, nothing
// announced). The caller's handler opens the profile (its view model sets the presented agent).
//
//   AgentProfileTarget { name: member.name; isAgent: member.isAgent
//                        onActivated: viewModel.openProfile(index)
//                        MemberAvatar { ... } }
import QtQuick
import QtQuick.Controls
import Velnor

Item {
    id: root

    property string name
    property bool isAgent: false
    default property alias content: holder.data
    readonly property var target: Theme.profileTarget(name, isAgent)
    readonly property bool isTarget: target.isTarget
    signal activated()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    activeFocusOnTab: isTarget
    Accessible.role: isTarget ? Accessible.Button : Accessible.NoRole
    Accessible.name: isTarget ? target.label : ""
    Accessible.ignored: !isTarget
    Accessible.onPressAction: if (isTarget) root.activated()
    Keys.onSpacePressed: if (isTarget) root.activated()
    Keys.onReturnPressed: if (isTarget) root.activated()

    Item {
        id: holder
        anchors.fill: parent
    }
    // While a target, the content is the button's label: the button's name says it, so nothing
    // the content holds is heard again under the button. Let go, the content is as it was.
    Instantiator {
        model: holder.children
        delegate: Binding {
            required property Item modelData
            target: root.isTarget ? modelData.Accessible : null
            when: root.isTarget
            property: "ignored"
            value: true
            restoreMode: Binding.RestoreBindingOrValue
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.isTarget
        visible: root.isTarget
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
    ToolTip.visible: root.isTarget && area.containsMouse
    ToolTip.delay: 600
    ToolTip.text: root.target.help
    FocusRing { shown: root.activeFocus && root.isTarget; radius: Theme.capsuleRadius(width) }
}
