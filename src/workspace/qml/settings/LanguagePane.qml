// The Language & translation section: two fixed facts.
import QtQuick
import Velnor
import "../design"

SettingsCard {
    LabeledRow { width: parent.width; title: "App language"; value: "System default" }
    SettingsDivider { width: parent.width }
    LabeledRow { width: parent.width; title: "Translation"; value: "Automatic" }
}
