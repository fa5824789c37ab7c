// The composer's colours: its card, editor, toolbar and send button, for the current appearance.
//
//   ComposerPalette { id: palette }   // palette.glyph, palette.hoverWash, palette.tinted(...)
import QtQuick
import Velnor

QtObject {
    readonly property color cardFill: Theme.detailPanelFill
    readonly property color hairline: Theme.current.hairline(0.05)
    readonly property color shadow: Theme.current.shadowInk(0.08)
    readonly property color text: Theme.primaryText
    readonly property color placeholder: Theme.composerPlaceholder
    readonly property color glyph: Theme.composerGlyph
    readonly property color glyphActive: Theme.primaryText
    readonly property color hoverWash: Theme.current.wash(0.05)
    readonly property color sendEnabled: Theme.composerSendFill
    readonly property color sendDisabled: Theme.composerPlaceholder
    readonly property color sendArrow: Theme.accentForeground
    readonly property color mentionChipFill: Theme.tiffanyBlueFill
    readonly property color mentionChipText: Theme.tiffanyBlueForeground

    // A command's tint at `alpha`: the accent token as the current appearance has it, any other
    // tint as given ("#rrggbb").
    function tinted(hex, accent, alpha) {
        const c = accent ? Theme.tiffanyBlueForeground : Qt.lighter(hex, 1)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }
}
