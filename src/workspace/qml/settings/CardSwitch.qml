// The kit's switch as it sits on a white settings card: tinted with the settings accent, its off
// track visible in both appearances.
//
//   CardSwitch { checked: vm.motionEffectsEnabled; onToggled: vm.setMotionEffects(checked) }
import QtQuick
import Velnor
import "../design"

ToggleSwitch {
    contentColor: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    fillColor: checked ? Theme.settingsAccent : Theme.current.blackInk(0.16)
}
