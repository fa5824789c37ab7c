import QtQuick
import Velnor

// One event as a chip of the month grid and the week: the tint's dot and title over its start
// time, on the tint's pale fill, in the primary and secondary text colours. The fill keeps its
// colour in both appearances, so in dark the text takes the fixed dark ink of light cards (the
// dark appearance's light text would not read on it). A chip has no action: a click is the
// cell's or column's.
// One item draws the whole chip: a month draws up to 84 chips at once.
//
//   EventChip { width: 120; title: "Standup"; time: "9:00 AM"; fill: model.fill; dot: model.dot }
EventChipPicture {
    titleFont: Theme.roundedFont(11, "medium")
    timeFont: Theme.roundedFont(10.5, "regular")
    ink: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    secondaryInk: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ", " + time
}
