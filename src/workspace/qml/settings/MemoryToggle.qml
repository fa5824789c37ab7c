// The memory switch, behind the memory feature's gate: disabled, dimmed and explained while the
// feature is unavailable or refused.
import QtQuick
import Velnor
import "../design"

CapabilityGated {
    id: toggle

    required property SettingsViewModel viewModel

    gate: viewModel.memoryGate

    CardSwitch {
        objectName: "settings-memory-switch"
        accessibleName: qsTr("Memory")
        checked: toggle.viewModel.memoryEnabled
        Accessible.role: toggle.announcedAsButton ? Accessible.CheckBox : Accessible.StaticText
        Accessible.description: toggle.gate.accessibleHint || ""
        onToggled: toggle.viewModel.setMemory(checked)
    }
}
