#pragma once

// The design system's named colours, each a light and dark pair, and the colours derived from an
// opacity with a fixed rule for how the dark variant follows the light one.

#include "core/design/adaptive_color.h"

namespace velnor {

namespace velnor_palette {

inline constexpr AdaptiveColor primaryText{Color::rgb(0.09, 0.09, 0.10),
                                           Color::rgb(0.937, 0.941, 0.953)};
inline constexpr AdaptiveColor secondaryText{Color::rgb(0.49, 0.49, 0.51),
                                             Color::rgb(0.639, 0.647, 0.678)};
inline constexpr AdaptiveColor tertiaryText{Color::rgb(0.61, 0.61, 0.63),
                                            Color::rgb(0.478, 0.486, 0.514)};
inline constexpr AdaptiveColor navigationSurface{Color::rgb(0.91, 0.918, 0.933),
                                                 Color::rgb(0.106, 0.11, 0.125)};
inline constexpr AdaptiveColor newMessageSurface{Color::rgb(0.969, 0.969, 0.969),
                                                 Color::rgb(0.129, 0.133, 0.145)};
inline constexpr AdaptiveColor detailPanelFill{Color::white(), Color::rgb(0.141, 0.145, 0.161)};
inline constexpr AdaptiveColor tiffanyBlueFill{Color::rgb(0.941, 0.988, 1.0),
                                               Color::rgb(0.071, 0.145, 0.176)};
inline constexpr AdaptiveColor tiffanyBlueForeground{Color::rgb(0.165, 0.361, 0.494),
                                                     Color::rgb(0.561, 0.784, 0.902)};
inline constexpr AdaptiveColor settingsAccent{Color::rgb(0.24, 0.44, 0.90),
                                              Color::rgb(0.28, 0.45, 0.92)};
inline constexpr AdaptiveColor authorizedGreen{Color::rgb(0.39, 0.63, 0.22),
                                               Color::rgb(0.569, 0.804, 0.376)};
inline constexpr AdaptiveColor authorizedFill{Color::rgb(0.898, 0.945, 0.816),
                                              Color::rgb(0.145, 0.196, 0.106)};
inline constexpr AdaptiveColor backdropWash{Color::white(), Color::rgb(0.078, 0.082, 0.094)};
inline constexpr AdaptiveColor raisedControlFill{Color::white(), Color::rgb(0.239, 0.247, 0.267)};
inline constexpr AdaptiveColor monogramForeground = AdaptiveColor::fixed(Color::white());
// The filled accent of primary buttons, toggles and check boxes: the settings accent, a shade
// deeper in dark so white text on it keeps 4.5:1.
inline constexpr AdaptiveColor accentFill{Color::rgb(0.24, 0.44, 0.90),
                                          Color::rgb(0.22, 0.40, 0.86)};
// Text and glyphs on the accent fill, in either appearance.
inline constexpr AdaptiveColor accentForeground = AdaptiveColor::fixed(Color::white());
// Failure text ("Failed to send"), the same red in either appearance.
inline constexpr AdaptiveColor dangerText = AdaptiveColor::fixed(Color::rgb(0.753, 0.224, 0.169));
// The small marks after an agent's name: the coordinator's wand and a specialist's box.
inline constexpr AdaptiveColor coordinatorMark =
    AdaptiveColor::fixed(Color::rgb(1, 0.58, 0).withOpacity(0.48));
inline constexpr AdaptiveColor specialistMark =
    AdaptiveColor::fixed(Color::rgb(0.69, 0.32, 0.87).withOpacity(0.44));
// The tints of a notice that is degraded (amber) or failed (red).
inline constexpr AdaptiveColor cautionTint = AdaptiveColor::fixed(Color::rgb(0.72, 0.52, 0.15));
inline constexpr AdaptiveColor failureTint = AdaptiveColor::fixed(Color::rgb(0.72, 0.26, 0.22));
// The pale fill under failure-red text (a bounced delivery, a refused address): one in both
// appearances, so the red keeps its contrast in dark mode too.
inline constexpr AdaptiveColor failureFill = AdaptiveColor::fixed(Color::rgb(1.0, 0.93, 0.92));
// Text on the cards that keep a light surface in either appearance (the search panel, the
// invitation and ship-it cards, the settings cards): dark ink, its secondary and tertiary greys
// (the tertiary is the light appearance's `tertiaryText`), and the fill under them.
inline constexpr AdaptiveColor lightCardInk = AdaptiveColor::fixed(Color::rgb(0.110, 0.110, 0.118));
inline constexpr AdaptiveColor lightCardSecondaryInk =
    AdaptiveColor::fixed(Color::rgb(0.373, 0.373, 0.400));
inline constexpr AdaptiveColor lightCardTertiaryInk = AdaptiveColor::fixed(tertiaryText.light);
inline constexpr AdaptiveColor lightCardFill = AdaptiveColor::fixed(Color::white());
// A dark capsule on those light pages (the chosen avatar family, the install button under
// `lightCardInk`) and the white that reads on it, in either appearance.
inline constexpr AdaptiveColor inkCapsuleFill = AdaptiveColor::fixed(Color::rgb(0.13, 0.12, 0.13));
inline constexpr AdaptiveColor inkCapsuleForeground = AdaptiveColor::fixed(Color::white());
// The small blue "Avatar" chip on the white avatar panel.
inline constexpr AdaptiveColor avatarChipFill = AdaptiveColor::fixed(Color::rgb(0.90, 0.94, 1.0));
inline constexpr AdaptiveColor avatarChipInk = AdaptiveColor::fixed(Color::rgb(0.24, 0.44, 0.90));
// Today's day number in the calendar: a circle in the primary text colour, and a number that
// contrasts with it in either appearance (dark on the light circle of the dark appearance).
inline constexpr AdaptiveColor todayMarkFill = primaryText;
inline constexpr AdaptiveColor todayMarkInk{Color::white(), Color::rgb(0.09, 0.09, 0.10)};
// The desktop's standard status hues, a shade lighter in dark: green, blue, orange and red, for
// the levels of a signal.
inline constexpr AdaptiveColor systemGreen{Color::rgb(0.204, 0.780, 0.349),
                                           Color::rgb(0.188, 0.820, 0.345)};
inline constexpr AdaptiveColor systemBlue{Color::rgb(0.0, 0.478, 1.0),
                                          Color::rgb(0.039, 0.518, 1.0)};
inline constexpr AdaptiveColor systemOrange{Color::rgb(1.0, 0.584, 0.0),
                                            Color::rgb(1.0, 0.624, 0.039)};
inline constexpr AdaptiveColor systemRed{Color::rgb(1.0, 0.231, 0.188),
                                         Color::rgb(1.0, 0.271, 0.227)};
// The desktop's neutral status grey (someone offline), the same in either appearance.
inline constexpr AdaptiveColor systemGray = AdaptiveColor::fixed(Color::rgb(0.557, 0.557, 0.576));
// A board task's priority dot, the same in either appearance.
inline constexpr AdaptiveColor priorityHigh = AdaptiveColor::fixed(Color::rgb(0.91, 0.32, 0.24));
inline constexpr AdaptiveColor priorityMedium = AdaptiveColor::fixed(Color::rgb(0.95, 0.66, 0.24));
inline constexpr AdaptiveColor priorityLow = AdaptiveColor::fixed(Color::rgb(0.42, 0.76, 0.44));
// The popup of mention and command suggestions over the composer.
inline constexpr AdaptiveColor suggestionPopupFill{Color::white().withOpacity(0.97),
                                                   Color::rgb(0.16, 0.16, 0.18, 0.97)};
// The composer's placeholder, its toolbar glyphs, and its send button when it sends and when it
// cannot yet.
inline constexpr AdaptiveColor composerPlaceholder =
    AdaptiveColor::fixed(Color::rgb(0.639, 0.639, 0.639));
inline constexpr AdaptiveColor composerGlyph =
    AdaptiveColor::fixed(Color::rgb(0.451, 0.451, 0.451));
inline constexpr AdaptiveColor composerSendFill =
    AdaptiveColor::fixed(Color::rgb(0.09, 0.09, 0.09));
// The approval chip while agents act with full access: an orange warning.
inline constexpr AdaptiveColor fullAccessInk = AdaptiveColor::fixed(Color::rgb(0.73, 0.29, 0.07));
inline constexpr AdaptiveColor fullAccessFill = AdaptiveColor::fixed(Color::rgb(1, 0.58, 0, 0.12));
// The veil behind the search panel, and the panel's near-white query field.
inline constexpr AdaptiveColor searchBackdrop{Color::rgb(0.96, 0.96, 0.97, 0.52),
                                              Color::rgb(0.08, 0.08, 0.09, 0.52)};
inline constexpr AdaptiveColor searchFieldFill =
    AdaptiveColor::fixed(Color::rgb(0.992, 0.992, 0.992));
// Body text of the plain entry screens, on the window's fill.
inline constexpr AdaptiveColor entryBodyInk =
    AdaptiveColor::fixed(Color::rgb(0x3f / 255.0, 0x3f / 255.0, 0x46 / 255.0));
// The edge of a light card, stronger where the window around it is dark.
inline constexpr AdaptiveColor lightCardStroke{Color::black().withOpacity(0.05),
                                               Color::black().withOpacity(0.2)};
// The ship-it modal: the warm glow behind it, its pastel sky (corner to corner), the disc on the
// sky (round its rim), and its two buttons.
inline constexpr AdaptiveColor shipItGlow =
    AdaptiveColor::fixed(Color::rgb(0.96, 0.72, 0.46, 0.14));
inline constexpr AdaptiveColor shipItSkyLeft = AdaptiveColor::fixed(Color::rgb(0.78, 0.75, 0.92));
inline constexpr AdaptiveColor shipItSkyMiddle = AdaptiveColor::fixed(Color::rgb(0.93, 0.78, 0.88));
inline constexpr AdaptiveColor shipItSkyRight = AdaptiveColor::fixed(Color::rgb(0.98, 0.86, 0.87));
inline constexpr AdaptiveColor shipItDiscTop = AdaptiveColor::fixed(Color::rgb(0.72, 0.88, 0.97));
inline constexpr AdaptiveColor shipItDiscUpper = AdaptiveColor::fixed(Color::rgb(0.80, 0.75, 0.96));
inline constexpr AdaptiveColor shipItDiscLower = AdaptiveColor::fixed(Color::rgb(0.97, 0.74, 0.86));
inline constexpr AdaptiveColor shipItDiscBottom =
    AdaptiveColor::fixed(Color::rgb(0.99, 0.87, 0.72));
inline constexpr AdaptiveColor shipItDiscMint = AdaptiveColor::fixed(Color::rgb(0.83, 0.95, 0.80));
inline constexpr AdaptiveColor shipItCancelFill =
    AdaptiveColor::fixed(Color::rgb(0.98, 0.965, 0.953));
inline constexpr AdaptiveColor shipItConfirmFill =
    AdaptiveColor::fixed(Color::rgb(0.192, 0.176, 0.188));
// The usage bar once the credits are spent.
inline constexpr AdaptiveColor creditsExhaustedInk =
    AdaptiveColor::fixed(Color::rgb(0.8, 0.28, 0.28));
// The wash under the selected row of a compact list.
inline constexpr AdaptiveColor selectedRowWash{Color::black().withOpacity(0.04),
                                               Color::white().withOpacity(0.06)};
// The blue "Agent" badge of a passport, and the blue glyph of a skill row.
inline constexpr AdaptiveColor agentBadgeFill = AdaptiveColor::fixed(Color::rgb(0.90, 0.94, 1.0));
inline constexpr AdaptiveColor agentBadgeInk = AdaptiveColor::fixed(Color::rgb(0.24, 0.44, 0.90));
inline constexpr AdaptiveColor skillGlyph = AdaptiveColor::fixed(Color::rgb(0.30, 0.50, 0.95));

}  // namespace velnor_palette

// Derived colours: the dark variant scales the caller's opacity by a fixed factor and caps it.
namespace velnor_derived {

AdaptiveColor hairline(double opacity);   // dark: white at min(o x 1.9, 0.95)
AdaptiveColor shadowInk(double opacity);  // dark: black at min(o x 4.0, 0.8)
AdaptiveColor wash(double opacity);       // dark: white at min(o x 1.6, 0.95)
AdaptiveColor scrim(double opacity);      // dark: black at min(o x 2.6, 0.85)
AdaptiveColor frost(double opacity);      // light: white; dark: the dark panel fill
AdaptiveColor frostRim(double opacity);   // dark: white at o x 0.28

}  // namespace velnor_derived

}  // namespace velnor
