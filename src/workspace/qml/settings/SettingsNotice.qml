// A truth-state notice on a settings card, in the card's dark inks.
//
//   SettingsNotice { width: parent.width; notice: vm.tokensNotice }
import QtQuick
import Velnor
import "../design"
import "../conversation"

TruthStateNotice {
    titleInk: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    messageInk: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
    referenceInk: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
}
