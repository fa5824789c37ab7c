#pragma once

// `Theme`: the design system as QML sees it. Colour tokens resolved for the current appearance,
// the type scale, spacing, motion values, background layers, avatar data and symbol files, all
// computed in the core's design module. One instance per QML engine; it holds no state of its
// own but reads the appearance the composition root owns (see `attach`), so every view of an
// engine draws in the same appearance.
//
//   import Velnor
//   Text { color: Theme.primaryText; font: Theme.font("body"); text: qsTr("Hello") }

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "core/design/adaptive_color.h"
#include "core/design/design_tokens.h"

class QQmlEngine;
class QJSEngine;

namespace velnor {

class AppearanceController;
class InMemoryUserDefaults;
class RemoteAvatarService;
class SymbolTable;

class DesignTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY appearanceChanged)
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY appearanceChanged)
    Q_PROPERTY(AppearanceController* appearance READ appearance CONSTANT)
    // This Theme itself, announced anew at every change of appearance: bindings that derive a
    // colour (`Theme.current.frost(0.7)`) read it, so they are evaluated again on a live switch.
    Q_PROPERTY(DesignTheme* current READ current NOTIFY appearanceChanged)
    // False under Qt Quick's software renderer, which cannot run the shaders baked at build time
    // (an item seen through one would not be drawn at all).
    Q_PROPERTY(bool drawsShaders READ drawsShaders CONSTANT)

    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor newMessageSurface READ newMessageSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tiffanyBlueFill READ tiffanyBlueFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tiffanyBlueForeground READ tiffanyBlueForeground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor railSurface READ railSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor navigationSurface READ navigationSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor settingsAccent READ settingsAccent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor authorizedGreen READ authorizedGreen NOTIFY appearanceChanged)
    Q_PROPERTY(QColor authorizedFill READ authorizedFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor detailPanelFill READ detailPanelFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor settingsRowSeparator READ settingsRowSeparator NOTIFY appearanceChanged)
    Q_PROPERTY(QColor detailPanelStroke READ detailPanelStroke NOTIFY appearanceChanged)
    Q_PROPERTY(QColor detailPanelShadow READ detailPanelShadow NOTIFY appearanceChanged)
    Q_PROPERTY(QColor backdropWash READ backdropWash NOTIFY appearanceChanged)
    Q_PROPERTY(QColor raisedControlFill READ raisedControlFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor monogramForeground READ monogramForeground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentFill READ accentFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentForeground READ accentForeground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dangerText READ dangerText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor coordinatorMark READ coordinatorMark NOTIFY appearanceChanged)
    Q_PROPERTY(QColor specialistMark READ specialistMark NOTIFY appearanceChanged)
    Q_PROPERTY(QColor cautionTint READ cautionTint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor failureTint READ failureTint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor failureFill READ failureFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor lightCardInk READ lightCardInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor lightCardSecondaryInk READ lightCardSecondaryInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor lightCardTertiaryInk READ lightCardTertiaryInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor lightCardFill READ lightCardFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkCapsuleFill READ inkCapsuleFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkCapsuleForeground READ inkCapsuleForeground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor avatarChipFill READ avatarChipFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor avatarChipInk READ avatarChipInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor todayMarkFill READ todayMarkFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor todayMarkInk READ todayMarkInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor suggestionPopupFill READ suggestionPopupFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor composerPlaceholder READ composerPlaceholder NOTIFY appearanceChanged)
    Q_PROPERTY(QColor composerGlyph READ composerGlyph NOTIFY appearanceChanged)
    Q_PROPERTY(QColor composerSendFill READ composerSendFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fullAccessInk READ fullAccessInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fullAccessFill READ fullAccessFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor searchBackdrop READ searchBackdrop NOTIFY appearanceChanged)
    Q_PROPERTY(QColor searchFieldFill READ searchFieldFill NOTIFY appearanceChanged)
    // The workspace monogram's tile (also the product mark's): three stops from the top-leading
    // to the bottom-trailing corner, at 0, 0.52 and 1, the same in either appearance.
    Q_PROPERTY(QColor monogramGradientStart READ monogramGradientStart CONSTANT)
    Q_PROPERTY(QColor monogramGradientMiddle READ monogramGradientMiddle CONSTANT)
    Q_PROPERTY(QColor monogramGradientEnd READ monogramGradientEnd CONSTANT)
    Q_PROPERTY(QColor entryBodyInk READ entryBodyInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor lightCardStroke READ lightCardStroke NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItGlow READ shipItGlow NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItSkyLeft READ shipItSkyLeft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItSkyMiddle READ shipItSkyMiddle NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItSkyRight READ shipItSkyRight NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItDiscTop READ shipItDiscTop NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItDiscUpper READ shipItDiscUpper NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItDiscLower READ shipItDiscLower NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItDiscBottom READ shipItDiscBottom NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItDiscMint READ shipItDiscMint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItCancelFill READ shipItCancelFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shipItConfirmFill READ shipItConfirmFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor creditsExhaustedInk READ creditsExhaustedInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor selectedRowWash READ selectedRowWash NOTIFY appearanceChanged)
    Q_PROPERTY(QColor agentBadgeFill READ agentBadgeFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor agentBadgeInk READ agentBadgeInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor skillGlyph READ skillGlyph NOTIFY appearanceChanged)
    // The keyboard focus ring: the accent, or the primary text colour under increased contrast.
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY appearanceChanged)

    // Font families: the system face, the rounded face, a serif and the message face.
    Q_PROPERTY(QString systemFamily READ systemFamily CONSTANT)
    Q_PROPERTY(QString roundedFamily READ roundedFamily CONSTANT)
    Q_PROPERTY(QString serifFamily READ serifFamily CONSTANT)
    Q_PROPERTY(QString messageFamily READ messageFamily CONSTANT)

    // Spacing scale, in points.
    Q_PROPERTY(qreal spacingXs READ spacingXs CONSTANT)
    Q_PROPERTY(qreal spacingSm READ spacingSm CONSTANT)
    Q_PROPERTY(qreal spacingMd READ spacingMd CONSTANT)
    Q_PROPERTY(qreal spacingLg READ spacingLg CONSTANT)
    Q_PROPERTY(qreal spacingXl READ spacingXl CONSTANT)
    Q_PROPERTY(qreal spacingXxl READ spacingXxl CONSTANT)
    Q_PROPERTY(qreal spacingPage READ spacingPage CONSTANT)

    // Motion, in milliseconds.
    Q_PROPERTY(int stateCrossfadeMs READ stateCrossfadeMs CONSTANT)
    Q_PROPERTY(int runTerminalSettleMs READ runTerminalSettleMs CONSTANT)
    Q_PROPERTY(int threadFollowScrollMs READ threadFollowScrollMs CONSTANT)
    Q_PROPERTY(int pressMs READ pressMs CONSTANT)
    Q_PROPERTY(int themeChangeMs READ themeChangeMs CONSTANT)
    // The sidebar spring (critically damped) as a timed curve: how long it takes to settle, and
    // the cubic that follows it (easing.bezierCurve of a BezierSpline).
    Q_PROPERTY(int sidebarSpringMs READ sidebarSpringMs CONSTANT)
    Q_PROPERTY(QVariantList sidebarSpringCurve READ sidebarSpringCurve CONSTANT)
    Q_PROPERTY(int defaultThemeIndex READ defaultThemeIndex CONSTANT)

  public:
    // Binds the engine's Theme to the root's appearance (and remote avatar loader); call before
    // the engine creates its first Theme. Both must outlive the engine.
    static void attach(QQmlEngine& engine, AppearanceController& appearance,
                       RemoteAvatarService* avatars = nullptr);
    static DesignTheme* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    explicit DesignTheme(AppearanceController* appearance, RemoteAvatarService* avatars = nullptr,
                         QObject* parent = nullptr);
    ~DesignTheme() override;

    bool dark() const;
    bool reduceMotion() const;
    bool increasedContrast() const;
    AppearanceController* appearance() const { return appearance_; }
    DesignTheme* current() { return this; }
    static bool drawsShaders();
    RemoteAvatarService* avatars() const { return avatars_; }
    QColor token(ColorToken token) const;
    QColor primaryText() const { return token(ColorToken::primaryText); }
    QColor secondaryText() const { return token(ColorToken::secondaryText); }
    QColor tertiaryText() const { return token(ColorToken::tertiaryText); }
    QColor newMessageSurface() const { return token(ColorToken::newMessageSurface); }
    QColor tiffanyBlueFill() const { return token(ColorToken::tiffanyBlueFill); }
    QColor tiffanyBlueForeground() const { return token(ColorToken::tiffanyBlueForeground); }
    QColor railSurface() const { return token(ColorToken::railSurface); }
    QColor navigationSurface() const { return token(ColorToken::navigationSurface); }
    QColor settingsAccent() const { return token(ColorToken::settingsAccent); }
    QColor authorizedGreen() const { return token(ColorToken::authorizedGreen); }
    QColor authorizedFill() const { return token(ColorToken::authorizedFill); }
    QColor detailPanelFill() const { return token(ColorToken::detailPanelFill); }
    QColor settingsRowSeparator() const { return token(ColorToken::settingsRowSeparator); }
    QColor detailPanelStroke() const { return token(ColorToken::detailPanelStroke); }
    QColor detailPanelShadow() const { return token(ColorToken::detailPanelShadow); }
    QColor backdropWash() const { return token(ColorToken::backdropWash); }
    QColor raisedControlFill() const { return token(ColorToken::raisedControlFill); }
    QColor monogramForeground() const { return token(ColorToken::monogramForeground); }
    QColor accentFill() const { return token(ColorToken::accentFill); }
    QColor accentForeground() const { return token(ColorToken::accentForeground); }
    QColor dangerText() const { return token(ColorToken::dangerText); }
    QColor coordinatorMark() const { return token(ColorToken::coordinatorMark); }
    QColor specialistMark() const { return token(ColorToken::specialistMark); }
    QColor cautionTint() const { return token(ColorToken::cautionTint); }
    QColor failureTint() const { return token(ColorToken::failureTint); }
    QColor failureFill() const { return token(ColorToken::failureFill); }
    QColor lightCardInk() const { return token(ColorToken::lightCardInk); }
    QColor lightCardSecondaryInk() const { return token(ColorToken::lightCardSecondaryInk); }
    QColor lightCardTertiaryInk() const { return token(ColorToken::lightCardTertiaryInk); }
    QColor lightCardFill() const { return token(ColorToken::lightCardFill); }
    QColor inkCapsuleFill() const { return token(ColorToken::inkCapsuleFill); }
    QColor inkCapsuleForeground() const { return token(ColorToken::inkCapsuleForeground); }
    QColor avatarChipFill() const { return token(ColorToken::avatarChipFill); }
    QColor avatarChipInk() const { return token(ColorToken::avatarChipInk); }
    QColor todayMarkFill() const { return token(ColorToken::todayMarkFill); }
    QColor todayMarkInk() const { return token(ColorToken::todayMarkInk); }
    QColor suggestionPopupFill() const { return token(ColorToken::suggestionPopupFill); }
    QColor composerPlaceholder() const { return token(ColorToken::composerPlaceholder); }
    QColor composerGlyph() const { return token(ColorToken::composerGlyph); }
    QColor composerSendFill() const { return token(ColorToken::composerSendFill); }
    QColor fullAccessInk() const { return token(ColorToken::fullAccessInk); }
    QColor fullAccessFill() const { return token(ColorToken::fullAccessFill); }
    QColor searchBackdrop() const { return token(ColorToken::searchBackdrop); }
    QColor searchFieldFill() const { return token(ColorToken::searchFieldFill); }
    static QColor monogramGradientStop(std::size_t index);
    QColor monogramGradientStart() const { return monogramGradientStop(0); }
    QColor monogramGradientMiddle() const { return monogramGradientStop(1); }
    QColor monogramGradientEnd() const { return monogramGradientStop(2); }
    QColor entryBodyInk() const { return token(ColorToken::entryBodyInk); }
    QColor lightCardStroke() const { return token(ColorToken::lightCardStroke); }
    QColor shipItGlow() const { return token(ColorToken::shipItGlow); }
    QColor shipItSkyLeft() const { return token(ColorToken::shipItSkyLeft); }
    QColor shipItSkyMiddle() const { return token(ColorToken::shipItSkyMiddle); }
    QColor shipItSkyRight() const { return token(ColorToken::shipItSkyRight); }
    QColor shipItDiscTop() const { return token(ColorToken::shipItDiscTop); }
    QColor shipItDiscUpper() const { return token(ColorToken::shipItDiscUpper); }
    QColor shipItDiscLower() const { return token(ColorToken::shipItDiscLower); }
    QColor shipItDiscBottom() const { return token(ColorToken::shipItDiscBottom); }
    QColor shipItDiscMint() const { return token(ColorToken::shipItDiscMint); }
    QColor shipItCancelFill() const { return token(ColorToken::shipItCancelFill); }
    QColor shipItConfirmFill() const { return token(ColorToken::shipItConfirmFill); }
    QColor creditsExhaustedInk() const { return token(ColorToken::creditsExhaustedInk); }
    QColor selectedRowWash() const { return token(ColorToken::selectedRowWash); }
    QColor agentBadgeFill() const { return token(ColorToken::agentBadgeFill); }
    QColor agentBadgeInk() const { return token(ColorToken::agentBadgeInk); }
    QColor skillGlyph() const { return token(ColorToken::skillGlyph); }
    QColor focusRing() const {
        return increasedContrast() ? primaryText() : token(ColorToken::settingsAccent);
    }

    static QString systemFamily();
    static QString roundedFamily();
    static QString serifFamily();
    static QString messageFamily();

    static qreal spacingXs() { return velnor_tokens::spacing::xs; }
    static qreal spacingSm() { return velnor_tokens::spacing::sm; }
    static qreal spacingMd() { return velnor_tokens::spacing::md; }
    static qreal spacingLg() { return velnor_tokens::spacing::lg; }
    static qreal spacingXl() { return velnor_tokens::spacing::xl; }
    static qreal spacingXxl() { return velnor_tokens::spacing::xxl; }
    static qreal spacingPage() { return velnor_tokens::spacing::page; }
    static int stateCrossfadeMs();
    static int runTerminalSettleMs();
    static int threadFollowScrollMs();
    static int pressMs();
    static int themeChangeMs();
    static int sidebarSpringMs();
    static QVariantList sidebarSpringCurve();
    static int defaultThemeIndex();

    // A type-scale style by name ("pageTitle", "body", ...); an unknown name is body, with a
    // warning.
    Q_INVOKABLE QFont font(const QString& style) const;
    // The rounded face at any size and weight ("regular", "medium", "semibold", "bold").
    Q_INVOKABLE QFont roundedFont(qreal size, const QString& weight) const;
    // The plain system face (no rounded design) at a size and weight.
    Q_INVOKABLE QFont systemFont(qreal size, const QString& weight) const;
    // `font` for drawing `text`: drawn from its own face alone when the characters the face
    // lacks are on no font of this machine (the same boxes, without Qt's search of every
    // fallback font), `font` itself otherwise.
    Q_INVOKABLE QFont fontForText(const QFont& font, const QString& text) const;
    // The corner radius of a capsule (or a circle) `extent` high (or wide): half of it, less half
    // a point. The software renderer draws a rounded rectangle as corner pictures around filled
    // strips; with nothing left between the corners it leaves a seam across each end wherever
    // the control sits at a fractional position (every view is drawn in the frame's scale).
    Q_INVOKABLE static qreal capsuleRadius(qreal extent);

    // Derived colours for an opacity, resolved for the current appearance. A binding that calls a
    // method does not hear the appearance change, so views call these through `current`
    // (`Theme.current.hairline(0.07)`), a property that changes with the appearance.
    Q_INVOKABLE QColor hairline(qreal opacity) const;
    Q_INVOKABLE QColor shadowInk(qreal opacity) const;
    Q_INVOKABLE QColor wash(qreal opacity) const;
    Q_INVOKABLE QColor scrim(qreal opacity) const;
    Q_INVOKABLE QColor frost(qreal opacity) const;
    Q_INVOKABLE QColor frostRim(qreal opacity) const;
    Q_INVOKABLE QColor glassStroke() const;
    // A named status hue: "green", "blue", "orange", "red" (the signal levels), "priorityHigh",
    // "priorityMedium", "priorityLow" (board tasks); an unknown name is the secondary text colour.
    Q_INVOKABLE QColor systemTint(const QString& name) const;
    // Black or white at an opacity in either appearance: lines and washes on a surface that keeps
    // its light fill in both (the search panel, the settings cards), and scrims whose strength
    // the view model picks per appearance.
    Q_INVOKABLE QColor blackInk(qreal opacity) const;
    Q_INVOKABLE QColor whiteInk(qreal opacity) const;
    // A colour (a token, mostly) at another opacity: `Theme.current.withOpacity(Theme.accentFill,
    // 0.16)`.
    Q_INVOKABLE QColor withOpacity(const QColor& color, qreal opacity) const;

    // The ambient background for a theme index at a size: {base, ambientOpacity, ambient: [three
    // {x, y, radius, stops: [{color, position}]}], showroomOpacity, showroom: {...}}.
    Q_INVOKABLE QVariantMap ambientLayers(int themeIndex, qreal width, qreal height) const;
    // The room the floating panel of a theme keeps around itself, in points: {top, leading,
    // bottom, trailing}.
    Q_INVOKABLE static QVariantMap floatingContentPanelInsets(int themeIndex);
    // A theme's name and preview colours: {name, previewTop, previewBottom, selectable}.
    Q_INVOKABLE QVariantMap backgroundTheme(int index) const;
    Q_INVOKABLE QVariantList selectableThemeIndices() const;

    // Generated avatar for a seed: {family, familyName, paletteName, familyIndex, paletteIndex,
    // deep, mid, pale, accent, gloss, rimOpacity}.
    Q_INVOKABLE QVariantMap zaviAvatar(const QString& seed) const;
    // Pixel sprite for a seed: {tint, cells: [{row, column, opacity}]}.
    Q_INVOKABLE QVariantMap pixelSprite(const QString& seed) const;
    // How a member is drawn: {kind, seed, url, initials, orbColors (rim, middle, highlight; for a
    // person's style)}.
    Q_INVOKABLE QVariantMap memberAvatar(const QString& name, bool isAgent, const QString& style,
                                         const QString& avatarURL) const;
    Q_INVOKABLE QString initials(const QString& name) const;
    // The orb of a style name ("velnor", "research", ...): rim, middle and highlight colours.
    Q_INVOKABLE QVariantList agentOrbColors(const QString& style) const;
    // The signed-in user's badge: {top, bottom, symbolScale, symbolOpacity, rimOpacity}.
    Q_INVOKABLE QVariantMap currentUserBadge() const;
    // What an agent's avatar or name says when it opens the profile: {isTarget, help, label}.
    Q_INVOKABLE QVariantMap profileTarget(const QString& name, bool isAgent) const;
    Q_INVOKABLE qreal initialsFontScale(const QString& initials) const;
    Q_INVOKABLE QColor identityFill(const QVariant& themeIndex) const;
    Q_INVOKABLE QColor neutralFill() const;

    // Shimmer phase 0...1 at `nowMs` (ms since 1970); `sweepStartMs` < 0 means none.
    Q_INVOKABLE qreal shimmerPhase(const QString& easing, bool loops, const QString& seed,
                                   double nowMs, double sweepStartMs) const;
    Q_INVOKABLE QVariantList sunriseStops() const;
    // The opacity of waiting dot `index` on the frame dated `frameDateMs` (ms since 1970).
    Q_INVOKABLE qreal waitingDotOpacity(double frameDateMs, int index) const;
    // The date of the frame being drawn (ms since 1970), held to the 1/30 s it falls in, so the
    // waiting dots change at most 30 times a second.
    Q_INVOKABLE double waitingDotFrameDate() const;
    // Where frame dates come from (ms since 1970); none: the system clock. For drawn tests that
    // step the animation clock.
    static void setFrameDateSource(std::function<double()> source);
    Q_INVOKABLE qreal easingCurve(const QString& easing, qreal t) const;
    // The working ring's angle at `nowMs`; every ring turns in step with the wall clock.
    Q_INVOKABLE qreal workingRingAngle(double nowMs) const;
    Q_INVOKABLE QVariantList workingRingColors() const;
    Q_INVOKABLE QVariantList glowColors() const;

    // The icon file of a symbol name. An unknown name is a fault: it warns and answers the
    // "unknown symbol" icon, never nothing.
    Q_INVOKABLE QUrl symbolSource(const QString& name) const;

  signals:
    void appearanceChanged();

  private:
    QColor resolve(const AdaptiveColor& color) const;

    QPointer<AppearanceController> appearance_;
    RemoteAvatarService* avatars_ = nullptr;
    // Only when no appearance was attached (a preview or a test engine): a light default.
    std::unique_ptr<InMemoryUserDefaults> ownDefaults_;
    std::unique_ptr<AppearanceController> ownAppearance_;
};

}  // namespace velnor
