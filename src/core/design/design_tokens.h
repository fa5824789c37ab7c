/*
 * Names colour roles and text styles as enums and declares the two lookups, color and font, that
 * turn such a key into an AdaptiveColor or a FontToken. Each of the two key enums has an enumNames
 * overload that pairs its enumerators with their spellings, so code can go between a token and its
 * text without a hand-written switch. The font constructors, spacings and pill values are
 * compile-time constants; color and font are only declared here, so a constant expression cannot
 * call them. Nothing here holds mutable state.
 */
#pragma once

// The tokens views take their colours, fonts and spacings from: ready colour roles over the
// palette, a type scale, a spacing scale and the connect pill's values.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "core/design/adaptive_color.h"
#include "core/design/palette.h"

namespace velnor {

// A role says what a colour is for, and callers pass it to velnor_tokens::color to get the value.
// A new enumerator needs a matching pair in enumNames below: the compiler does not tie the two
// lists together, so a forgotten pair still builds and the token just has no name there.
enum class ColorToken {
    // Has the value 0, so a value-initialised ColorToken{} means this role.
    primaryText,
    secondaryText,
    tertiaryText,
    newMessageSurface,
    tiffanyBlueFill,
    tiffanyBlueForeground,
    railSurface,
    navigationSurface,
    settingsAccent,
    authorizedGreen,
    authorizedFill,
    detailPanelFill,
    settingsRowSeparator,
    detailPanelStroke,
    detailPanelShadow,
    backdropWash,
    raisedControlFill,
    monogramForeground,
    accentFill,
    accentForeground,
    dangerText,
    coordinatorMark,
    specialistMark,
    cautionTint,
    failureTint,
    failureFill,
    lightCardInk,
    lightCardSecondaryInk,
    lightCardTertiaryInk,
    lightCardFill,
    inkCapsuleFill,
    inkCapsuleForeground,
    avatarChipFill,
    avatarChipInk,
    todayMarkFill,
    todayMarkInk,
    suggestionPopupFill,
    composerPlaceholder,
    composerGlyph,
    composerSendFill,
    fullAccessInk,
    fullAccessFill,
    searchBackdrop,
    searchFieldFill,
    entryBodyInk,
    lightCardStroke,
    shipItGlow,
    shipItSkyLeft,
    shipItSkyMiddle,
    shipItSkyRight,
    shipItDiscTop,
    shipItDiscUpper,
    shipItDiscLower,
    shipItDiscBottom,
    shipItDiscMint,
    shipItCancelFill,
    shipItConfirmFill,
    creditsExhaustedInk,
    selectedRowWash,
    agentBadgeFill,
    agentBadgeInk,
    skillGlyph,
};

// The parameter is unnamed because only its type matters: it selects this overload, and
// ColorToken{} or any other value gives the same table. The return type is deduced, so the body
// has to stay visible to callers in the header.
constexpr auto enumNames(ColorToken) {
    using T = ColorToken;
    // The array's length is deduced from the number of pairs, so adding one needs no count to be
    // updated. Each pair deduces to ColorToken and const char*, whatever the length of its
    // literal; std::array's deduction needs that one common type. The spelling must match the
    // enumerator by hand.
    return std::array{std::pair{T::primaryText, "primaryText"},
                      std::pair{T::secondaryText, "secondaryText"},
                      std::pair{T::tertiaryText, "tertiaryText"},
                      std::pair{T::newMessageSurface, "newMessageSurface"},
                      std::pair{T::tiffanyBlueFill, "tiffanyBlueFill"},
                      std::pair{T::tiffanyBlueForeground, "tiffanyBlueForeground"},
                      std::pair{T::railSurface, "railSurface"},
                      std::pair{T::navigationSurface, "navigationSurface"},
                      std::pair{T::settingsAccent, "settingsAccent"},
                      std::pair{T::authorizedGreen, "authorizedGreen"},
                      std::pair{T::authorizedFill, "authorizedFill"},
                      std::pair{T::detailPanelFill, "detailPanelFill"},
                      std::pair{T::settingsRowSeparator, "settingsRowSeparator"},
                      std::pair{T::detailPanelStroke, "detailPanelStroke"},
                      std::pair{T::detailPanelShadow, "detailPanelShadow"},
                      std::pair{T::backdropWash, "backdropWash"},
                      std::pair{T::raisedControlFill, "raisedControlFill"},
                      std::pair{T::monogramForeground, "monogramForeground"},
                      std::pair{T::accentFill, "accentFill"},
                      std::pair{T::accentForeground, "accentForeground"},
                      std::pair{T::dangerText, "dangerText"},
                      std::pair{T::coordinatorMark, "coordinatorMark"},
                      std::pair{T::specialistMark, "specialistMark"},
                      std::pair{T::cautionTint, "cautionTint"},
                      std::pair{T::failureTint, "failureTint"},
                      std::pair{T::failureFill, "failureFill"},
                      std::pair{T::lightCardInk, "lightCardInk"},
                      std::pair{T::lightCardSecondaryInk, "lightCardSecondaryInk"},
                      std::pair{T::lightCardTertiaryInk, "lightCardTertiaryInk"},
                      std::pair{T::lightCardFill, "lightCardFill"},
                      std::pair{T::inkCapsuleFill, "inkCapsuleFill"},
                      std::pair{T::inkCapsuleForeground, "inkCapsuleForeground"},
                      std::pair{T::avatarChipFill, "avatarChipFill"},
                      std::pair{T::avatarChipInk, "avatarChipInk"},
                      std::pair{T::todayMarkFill, "todayMarkFill"},
                      std::pair{T::todayMarkInk, "todayMarkInk"},
                      std::pair{T::suggestionPopupFill, "suggestionPopupFill"},
                      std::pair{T::composerPlaceholder, "composerPlaceholder"},
                      std::pair{T::composerGlyph, "composerGlyph"},
                      std::pair{T::composerSendFill, "composerSendFill"},
                      std::pair{T::fullAccessInk, "fullAccessInk"},
                      std::pair{T::fullAccessFill, "fullAccessFill"},
                      std::pair{T::searchBackdrop, "searchBackdrop"},
                      std::pair{T::searchFieldFill, "searchFieldFill"},
                      std::pair{T::entryBodyInk, "entryBodyInk"},
                      std::pair{T::lightCardStroke, "lightCardStroke"},
                      std::pair{T::shipItGlow, "shipItGlow"},
                      std::pair{T::shipItSkyLeft, "shipItSkyLeft"},
                      std::pair{T::shipItSkyMiddle, "shipItSkyMiddle"},
                      std::pair{T::shipItSkyRight, "shipItSkyRight"},
                      std::pair{T::shipItDiscTop, "shipItDiscTop"},
                      std::pair{T::shipItDiscUpper, "shipItDiscUpper"},
                      std::pair{T::shipItDiscLower, "shipItDiscLower"},
                      std::pair{T::shipItDiscBottom, "shipItDiscBottom"},
                      std::pair{T::shipItDiscMint, "shipItDiscMint"},
                      std::pair{T::shipItCancelFill, "shipItCancelFill"},
                      std::pair{T::shipItConfirmFill, "shipItConfirmFill"},
                      std::pair{T::creditsExhaustedInk, "creditsExhaustedInk"},
                      std::pair{T::selectedRowWash, "selectedRowWash"},
                      std::pair{T::agentBadgeFill, "agentBadgeFill"},
                      std::pair{T::agentBadgeInk, "agentBadgeInk"},
                      std::pair{T::skillGlyph, "skillGlyph"}};
}

// Listed from lightest to heaviest. As a scoped enum it does not convert to a number implicitly,
// so code that draws text has to map each weight explicitly.
enum class FontWeight { regular, medium, semibold, bold };
// `system` is the plain system face, `rounded` the rounded one, `serif` a serif face and
// `message` the face of message text.
enum class FontDesign { system, rounded, serif, message };

// A plain aggregate, filled by position in the order size, weight, design. The constructors and
// the pill's font below rely on that order, so moving a member means changing them too.
struct FontToken {
    // Stays 0 unless set, so a default-constructed token describes text without any height.
    double size = 0;  // points
    // This default and the next let a token be written by size alone: FontToken{14} is 14-point
    // regular text in the system face.
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::system;

    // Compares all three members, the size as an exact double, so 12 and 12.5 points are different
    // fonts even when weight and design agree.
    bool operator==(const FontToken&) const = default;
};

// Keys for velnor_tokens::font, which gives size, weight and design together, so a view names a
// style instead of repeating the three values. As with ColorToken, a new style needs its own pair
// in enumNames.
enum class TypeStyle {
    serifDisplay,
    serifDisplayLarge,
    pageTitle,
    pageSubtitle,
    sectionTitle,
    cardTitle,
    body,
    bodyMedium,
    caption,
    label,
    message,
};

// Overload for text styles, chosen by argument type just like the one for ColorToken.
constexpr auto enumNames(TypeStyle) {
    using T = TypeStyle;
    // Holds one pair per style in declaration order; the length, 11 here, follows from the list.
    return std::array{std::pair{T::serifDisplay, "serifDisplay"},
                      std::pair{T::serifDisplayLarge, "serifDisplayLarge"},
                      std::pair{T::pageTitle, "pageTitle"},
                      std::pair{T::pageSubtitle, "pageSubtitle"},
                      std::pair{T::sectionTitle, "sectionTitle"},
                      std::pair{T::cardTitle, "cardTitle"},
                      std::pair{T::body, "body"},
                      std::pair{T::bodyMedium, "bodyMedium"},
                      std::pair{T::caption, "caption"},
                      std::pair{T::label, "label"},
                      std::pair{T::message, "message"}};
}

namespace velnor_tokens {

// The result is an AdaptiveColor rather than a fixed Color, so the token alone does not settle the
// final shade.
AdaptiveColor color(ColorToken token);
// Returns the whole token by value; a caller may change its copy, such as the size, without
// affecting the style.
FontToken font(TypeStyle style);

// Font constructors of the tokens: rounded system face, the message face, and the serif display.
constexpr FontToken roundedFont(double size, FontWeight weight) {
    // The design is fixed and the caller picks the rest: roundedFont(12, FontWeight::semibold)
    // gives {12, semibold, rounded}, which compares equal to connect_pill::font.
    return {size, weight, FontDesign::rounded};
}
constexpr FontToken messageFont(double size, FontWeight weight) {
    // The size is passed on unchecked, so a zero or negative value ends up in the token as it is.
    return {size, weight, FontDesign::message};
}
// Takes no weight, because the serif display face is always regular here; only the size varies.
constexpr FontToken serifDisplayFont(double size) {
    return {size, FontWeight::regular, FontDesign::serif};
}

// Spacing scale, in points.
namespace spacing {
// The first four steps rise by 4 points (4, 8, 12, 16), but the later ones are 22, 26 and 34, so a
// step cannot be computed from its position. Inline makes each constant one shared object across
// all sources that include the header.
inline constexpr double xs = 4;
inline constexpr double sm = 8;
inline constexpr double md = 12;
inline constexpr double lg = 16;
inline constexpr double xl = 22;
inline constexpr double xxl = 26;
inline constexpr double page = 34;
}  // namespace spacing

// The connect pill's label: white 12-point semibold rounded text on a settings-accent capsule,
// padded 16 points on both sides, with an accent shadow.
namespace connect_pill {
// Written as a constant rather than looked up through font, so a change to a TypeStyle does not
// reach the pill.
inline constexpr FontToken font{12, FontWeight::semibold, FontDesign::rounded};
// Applies to each side, so the capsule is 2 x 16 = 32 points wider than its text.
inline constexpr double horizontalPadding = 16;
// A fraction, not a percentage: 0.25 is a quarter of full opacity.
inline constexpr double shadowOpacity = 0.25;
inline constexpr double shadowRadius = 6;
inline constexpr double shadowOffsetY = 2;
}  // namespace connect_pill

}  // namespace velnor_tokens

}  // namespace velnor
