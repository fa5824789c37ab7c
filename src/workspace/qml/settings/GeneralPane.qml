// The General section: the product mark, and the appearance, language and time zone.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel

    spacing: 0

    SettingsCard {
        width: pane.width
        Row {
            spacing: 16
            VelnorLogoMark { anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    text: qsTr("Velnor")
                    textFormat: Text.PlainText
                    font: Theme.font("sectionTitle")
                    color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                }
                Text {
                    text: qsTr("Workspace mark renders directly on the surface \u2014 no tiles.")
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
                }
            }
        }
    }
    SettingsCard {
        width: pane.width
        LabeledRow { width: parent.width; title: "Appearance"; value: "Seamless light" }
        SettingsDivider { width: parent.width }
        LabeledRow { width: parent.width; title: "Language"; value: "English" }
        SettingsDivider { width: parent.width }
        LabeledRow {
            objectName: "settings-time-zone"
            width: parent.width
            title: "Time zone"
            value: pane.viewModel.timeZone
        }
    }
}
