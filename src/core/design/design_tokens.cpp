/*
 * Turns a colour token into a light and dark pair, and a type style into a size, weight and
 * design. The colours come from the palette except for three, built here from black and white at
 * set opacities. Both functions are plain switches without state, and neither picks a scheme: a
 * pair still has to be resolved into the one colour to draw. A value that matches no case gets a
 * usable fallback instead of an error.
 */
#include "core/design/design_tokens.h"

namespace velnor::velnor_tokens {

AdaptiveColor color(ColorToken token) {
    namespace p = velnor_palette;
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator added without a case; a default would hide it behind the fallback.
    switch (token) {
        case ColorToken::primaryText:
            return p::primaryText;
        case ColorToken::secondaryText:
            return p::secondaryText;
        case ColorToken::tertiaryText:
            return p::tertiaryText;
        case ColorToken::newMessageSurface:
            return p::newMessageSurface;
        case ColorToken::tiffanyBlueFill:
            return p::tiffanyBlueFill;
        case ColorToken::tiffanyBlueForeground:
            return p::tiffanyBlueForeground;
        // Two tokens share one pair: a change to the palette's navigationSurface reaches both, and
        // telling them apart needs a separate return here.
        case ColorToken::railSurface:
        case ColorToken::navigationSurface:
            return p::navigationSurface;
        case ColorToken::settingsAccent:
            return p::settingsAccent;
        case ColorToken::authorizedGreen:
            return p::authorizedGreen;
        case ColorToken::authorizedFill:
            return p::authorizedFill;
        case ColorToken::detailPanelFill:
            return p::detailPanelFill;
        case ColorToken::settingsRowSeparator:
            // Translucent, so the line takes on the surface beneath it: black at 0.06 over white
            // gives 0.94 per component, white at 0.114 over black gives 0.114. The base flips with
            // the scheme because black would hardly show on a dark surface. Calling opacity() on
            // this pair replaces both amounts instead of scaling them, so opacity(0.5) gives 0.5
            // in either variant.
            return {Color::black().withOpacity(0.06), Color::white().withOpacity(0.114)};
        case ColorToken::detailPanelStroke:
            // Built like the row separator but a little fainter in both variants: 0.95 over white,
            // 0.095 over black.
            return {Color::black().withOpacity(0.05), Color::white().withOpacity(0.095)};
        case ColorToken::detailPanelShadow:
            // A shadow has to darken in either scheme, so both variants are black. The dark one is
            // four times as strong, as there is less light to take away: a component of 0.2 drops
            // to 0.2 * 0.76 = 0.152, where 0.06 would leave 0.188.
            return {Color::black().withOpacity(0.06), Color::black().withOpacity(0.24)};
        case ColorToken::backdropWash:
            return p::backdropWash;
        case ColorToken::raisedControlFill:
            return p::raisedControlFill;
        case ColorToken::monogramForeground:
            return p::monogramForeground;
        case ColorToken::accentFill:
            return p::accentFill;
        case ColorToken::accentForeground:
            return p::accentForeground;
        case ColorToken::dangerText:
            return p::dangerText;
        case ColorToken::coordinatorMark:
            return p::coordinatorMark;
        case ColorToken::specialistMark:
            return p::specialistMark;
        case ColorToken::cautionTint:
            return p::cautionTint;
        case ColorToken::failureTint:
            return p::failureTint;
        case ColorToken::failureFill:
            return p::failureFill;
        case ColorToken::lightCardInk:
            return p::lightCardInk;
        case ColorToken::lightCardSecondaryInk:
            return p::lightCardSecondaryInk;
        case ColorToken::lightCardTertiaryInk:
            return p::lightCardTertiaryInk;
        case ColorToken::lightCardFill:
            return p::lightCardFill;
        case ColorToken::inkCapsuleFill:
            return p::inkCapsuleFill;
        case ColorToken::inkCapsuleForeground:
            return p::inkCapsuleForeground;
        case ColorToken::avatarChipFill:
            return p::avatarChipFill;
        case ColorToken::avatarChipInk:
            return p::avatarChipInk;
        case ColorToken::todayMarkFill:
            return p::todayMarkFill;
        case ColorToken::todayMarkInk:
            return p::todayMarkInk;
        case ColorToken::suggestionPopupFill:
            return p::suggestionPopupFill;
        case ColorToken::composerPlaceholder:
            return p::composerPlaceholder;
        case ColorToken::composerGlyph:
            return p::composerGlyph;
        case ColorToken::composerSendFill:
            return p::composerSendFill;
        case ColorToken::fullAccessInk:
            return p::fullAccessInk;
        case ColorToken::fullAccessFill:
            return p::fullAccessFill;
        case ColorToken::searchBackdrop:
            return p::searchBackdrop;
        case ColorToken::searchFieldFill:
            return p::searchFieldFill;
        case ColorToken::entryBodyInk:
            return p::entryBodyInk;
        case ColorToken::lightCardStroke:
            return p::lightCardStroke;
        case ColorToken::shipItGlow:
            return p::shipItGlow;
        case ColorToken::shipItSkyLeft:
            return p::shipItSkyLeft;
        case ColorToken::shipItSkyMiddle:
            return p::shipItSkyMiddle;
        case ColorToken::shipItSkyRight:
            return p::shipItSkyRight;
        case ColorToken::shipItDiscTop:
            return p::shipItDiscTop;
        case ColorToken::shipItDiscUpper:
            return p::shipItDiscUpper;
        case ColorToken::shipItDiscLower:
            return p::shipItDiscLower;
        case ColorToken::shipItDiscBottom:
            return p::shipItDiscBottom;
        case ColorToken::shipItDiscMint:
            return p::shipItDiscMint;
        case ColorToken::shipItCancelFill:
            return p::shipItCancelFill;
        case ColorToken::shipItConfirmFill:
            return p::shipItConfirmFill;
        case ColorToken::creditsExhaustedInk:
            return p::creditsExhaustedInk;
        case ColorToken::selectedRowWash:
            return p::selectedRowWash;
        case ColorToken::agentBadgeFill:
            return p::agentBadgeFill;
        case ColorToken::agentBadgeInk:
            return p::agentBadgeInk;
        case ColorToken::skillGlyph:
            return p::skillGlyph;
    }
    // Reached only by a value without a case, which then draws as ordinary primary text.
    return p::primaryText;
}

FontToken font(TypeStyle style) {
    using W = FontWeight;
    using D = FontDesign;
    switch (style) {
        // The two serif styles differ in size alone, 34 against 40.
        case TypeStyle::serifDisplay:
            return {34, W::regular, D::serif};
        case TypeStyle::serifDisplayLarge:
            return {40, W::regular, D::serif};
        case TypeStyle::pageTitle:
            return {26, W::bold, D::rounded};
        // Holds the same values as body but has its own case, so either can change without the
        // other.
        case TypeStyle::pageSubtitle:
            return {14, W::regular, D::rounded};
        case TypeStyle::sectionTitle:
            return {17, W::semibold, D::rounded};
        case TypeStyle::cardTitle:
            return {15, W::semibold, D::rounded};
        case TypeStyle::body:
            return {14, W::regular, D::rounded};
        // Differs from body in weight only, so switching between the two keeps the size at 14.
        case TypeStyle::bodyMedium:
            return {14, W::medium, D::rounded};
        case TypeStyle::caption:
            return {13, W::regular, D::rounded};
        case TypeStyle::label:
            return {12, W::medium, D::rounded};
        // Matches body in size and weight; the design alone sets message text apart.
        case TypeStyle::message:
            return {14, W::regular, D::message};
    }
    // The same values as body, for a style that matches no case.
    return {14, W::regular, D::rounded};
}

}  // namespace velnor::velnor_tokens
