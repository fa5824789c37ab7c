// The Skills tab of the passport: the skills the agent lists. A skill that can run is a button
// that attaches it to the composer; one that cannot is drawn dimmed and says why on hover.
//
//   PassportSkillsList { viewModel: page.viewModel; ink: page.ink; inkTertiary: page.inkTertiary }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Column {
    id: skillsList

    required property AgentPassportViewModel viewModel
    required property color ink
    required property color inkTertiary

    objectName: "agent-passport-skills"
    spacing: 8
    topPadding: 2

    Text {
        bottomPadding: 0
        text: qsTr("Skills")
        textFormat: Text.PlainText
        font: Theme.roundedFont(15, "semibold")
        color: skillsList.ink
    }
    Text {
        visible: skillsList.viewModel.skills.count === 0
        topPadding: 12
        bottomPadding: 12
        text: qsTr("No skills listed for this agent.")
        textFormat: Text.PlainText
        font: Theme.roundedFont(13, "regular")
        color: skillsList.inkTertiary
    }
    Repeater {
        model: skillsList.viewModel.skills
        delegate: Item {
            id: skillRow

            required property string title
            required property string trailing
            required property string icon
            required property string help
            required property string hint
            required property string value
            required property int form

            width: parent ? parent.width : 0
            height: 24

            // Every row explains itself on hover, also one that is not a button (a
            // disabled control hears no hover of its own).
            HoverHandler { id: skillHover }
            ToolTip.visible: skillHover.hovered && skillRow.help.length > 0
            ToolTip.text: skillRow.help

            PlainButton {
                id: skillButton

                objectName: "agent-passport-skill"
                anchors.fill: parent
                padding: 0
                // A plain button: a press neither shrinks nor fades the row.
                pressFeedback: false
                // Only a runnable skill is a button; the others explain themselves.
                enabled: skillRow.form === PassportRowForm.Runnable
                opacity: skillRow.form === PassportRowForm.Dimmed ? 0.55 : 1
                accessibleName: skillRow.title
                Accessible.role: enabled ? Accessible.Button : Accessible.StaticText
                Accessible.description: skillRow.hint
                onClicked: skillsList.viewModel.attachSkill(skillRow.value)
                contentItem: Item {
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10

                        Rectangle {
                            width: 24
                            height: 24
                            radius: 7
                            color: Theme.current.withOpacity(Theme.skillGlyph, 0.12)
                            Icon {
                                anchors.centerIn: parent
                                name: skillRow.icon
                                size: 11
                                color: Theme.skillGlyph
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: skillRow.title
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(14, "regular")
                            color: skillsList.ink
                        }
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: skillRow.trailing
                        textFormat: Text.PlainText
                        font: Theme.font("caption")
                        color: skillsList.inkTertiary
                    }
                }
                background: Rectangle {
                    color: "transparent"
                    border.width: skillButton.visualFocus ? 2 : 0
                    border.color: Theme.settingsAccent
                }
            }
        }
    }
}
