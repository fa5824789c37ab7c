// The skill the next message runs, as a removable chip in the skill's tint.
//
//   ComposerSkillChip { composer: root.composer }
import QtQuick
import Velnor
import "../design"

Rectangle {
    id: chip

    required property ComposerViewModel composer
    readonly property ComposerPalette palette: ComposerPalette {}

    objectName: "composer-skill-chip"
    visible: chip.composer.showsSkillChip
    height: 24
    width: skillRow.implicitWidth + 14
    radius: 12
    color: chip.composer.showsSkillChip
           ? chip.palette.tinted(chip.composer.skillTint,
                                 chip.composer.skillTintIsAccent, 0.12)
           : "transparent"
    border.width: 1
    border.color: chip.composer.showsSkillChip
                  ? chip.palette.tinted(chip.composer.skillTint,
                                        chip.composer.skillTintIsAccent, 0.24)
                  : "transparent"
    Row {
        id: skillRow
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.composer.skillSymbol
            visible: name.length > 0
            size: 11
            color: chip.composer.showsSkillChip
                   ? chip.palette.tinted(chip.composer.skillTint,
                                         chip.composer.skillTintIsAccent, 1)
                   : "transparent"
        }
        Text {
            objectName: "composer-skill-title"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.composer.skillTitle
            textFormat: Text.PlainText
            font: Theme.systemFont(12, "semibold")
            color: Theme.primaryText
        }
        ButtonBase {
            objectName: "composer-skill-remove"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            accessibleName: chip.composer.skillRemoveLabel
            onClicked: chip.composer.removeSkill()
            contentItem: Item {}
            background: Icon {
                name: "xmark"
                size: 9
                color: chip.composer.showsSkillChip
                       ? chip.palette.tinted(chip.composer.skillTint,
                                             chip.composer.skillTintIsAccent, 0.75)
                       : "transparent"
            }
        }
    }
}
