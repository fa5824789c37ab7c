// A group header of the settings navigation column: small rounded capitals, as stored, heard as
// the plain text it is.
//
//   SettingsSectionHeader { text: "ACCOUNT" }
import QtQuick
import Velnor
import "../design"

Text {
    leftPadding: 12
    rightPadding: 12
    bottomPadding: 6
    textFormat: Text.PlainText
    font.family: Theme.roundedFamily
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 0.6
    color: Theme.tertiaryText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
