/*
 * Computes the colours of the entry screens for the current appearance, and the text and surface
 * pairs for checking contrast. Colours come from the design system's palette and ambient layers or
 * are fixed here, and are worked out on each read from the one piece of state, the dark flag.
 * Changing that flag emits a single signal that makes QML read the adaptive colours again.
 */
#include "workspace/viewmodels/entry/entry_appearance.h"

#include "core/design/background_theme.h"
#include "core/design/palette.h"
#include "core/design/surfaces.h"

namespace velnor {

namespace {

QColor rgb(double red, double green, double blue, double opacity = 1) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), static_cast<float>(opacity));
}

QColor qcolor(const Color& color) {
    return rgb(color.red, color.green, color.blue, color.opacity);
}

}  // namespace

// Weighs each channel by the top colour's alpha: white at 0.5 over black gives 0.5 grey. The
// result is opaque, and any alpha of `bottom` is ignored.
QColor composited(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return rgb(top.redF() * a + bottom.redF() * (1 - a),
               top.greenF() * a + bottom.greenF() * (1 - a),
               top.blueF() * a + bottom.blueF() * (1 - a));
}

EntryAppearance::EntryAppearance(QObject* parent) : QObject(parent) {}

void EntryAppearance::setDark(bool dark) {
    if (dark == dark_)
        return;
    dark_ = dark;
    emit appearanceChanged();
}

ColorScheme EntryAppearance::scheme() const {
    return dark_ ? ColorScheme::dark : ColorScheme::light;
}

QColor EntryAppearance::backgroundBase() const {
    return qcolor(ambient_background::layers(WorkspaceBackgroundTheme::defaultThemeIndex(),
                                             scheme(), 1000, 1000)
                      .base);
}

QColor EntryAppearance::backgroundAtStrongestTint() const {
    const auto layers = ambient_background::layers(WorkspaceBackgroundTheme::defaultThemeIndex(),
                                                   scheme(), 1000, 1000);
    QColor surface = qcolor(layers.base);
    // Lays one wash over what `surface` holds so far, so the washes build up in call order. The
    // first stop stands for the whole wash, its alpha scaled by the layer's opacity: 0.4 at
    // opacity 0.5 tints with 0.2.
    const auto tint = [&](const RadialWash& wash, double opacity) {
        // Also keeps the first stop from being read when the wash has none.
        if (opacity <= 0 || wash.stopCount == 0)
            return;
        QColor strongest = qcolor(wash.stops[0]);
        strongest.setAlphaF(static_cast<float>(strongest.alphaF() * opacity));
        surface = composited(strongest, surface);
    };
    for (const auto& wash : layers.ambient)
        tint(wash, layers.ambientOpacity);
    // Comes last, so it tints the result of the ambient washes.
    tint(layers.showroom, layers.showroomOpacity);
    return surface;
}

QColor EntryAppearance::primaryText() const {
    return qcolor(velnor_palette::primaryText.value(scheme()));
}

QColor EntryAppearance::secondaryText() const {
    // A step stronger than the design system's secondary text (0.49 grey in light, 0.64 in dark),
    // which reads at under 4.5:1 on the default theme's tint in either appearance.
    return dark_ ? rgb(0.72, 0.725, 0.76) : rgb(0.38, 0.38, 0.40);
}

QColor EntryAppearance::capsuleFill() const {
    return rgb(1, 1, 1);
}

QColor EntryAppearance::capsuleText() const {
    // Fixed, like the capsule under it: the light appearance's primary text.
    return qcolor(velnor_palette::primaryText.light);
}

QColor EntryAppearance::capsuleShadow() const {
    return rgb(0, 0, 0, dark_ ? 0.32 : 0.08);
}

QColor EntryAppearance::focusRing() const {
    return qcolor(velnor_palette::tiffanyBlueForeground.value(scheme()));
}

// The colours follow the dark flag at the time of the call, so checking both appearances takes two
// calls with the flag changed between them. `incidental` is left at false, so no pair here is
// exempt.
std::vector<TextSurfacePair> EntryAppearance::textSurfacePairs() const {
    const QColor background = backgroundAtStrongestTint();
    return {
        {QStringLiteral("primary text on the background"), primaryText(), backgroundBase()},
        {QStringLiteral("primary text on the tint"), primaryText(), background},
        {QStringLiteral("secondary text on the background"), secondaryText(), backgroundBase()},
        {QStringLiteral("secondary text on the tint"), secondaryText(), background},
        {QStringLiteral("capsule title on the capsule"), capsuleText(), capsuleFill()},
    };
}

}  // namespace velnor
