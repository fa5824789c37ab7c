// The kit's switch as it sits on a white settings card: its off track stays visible in both
// appearances.
//
//   CardSwitch { checked: vm.motionEffectsEnabled; onToggled: vm.setMotionEffects(checked) }
import QtQuick
import Velnor
import "../design"

ToggleSwitch {
    contentColor: Theme.lightCardInk
    fillColor: checked ? Theme.accentFill : Theme.current.blackInk(0.16)
}
