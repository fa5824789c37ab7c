#include "workspace/viewmodels/entry_appearance.h"

namespace velnor {

namespace {

QColor rgb(double red, double green, double blue, double opacity = 1) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), static_cast<float>(opacity));
}

// The default theme ("E-Commerce"): a showroom theme whose tint is drawn at one fifth of its
// strength under the dark appearance, over the dark backdrop wash.
const QColor kThemeTint = rgb(0.89, 0.97, 0.89);
const QColor kLightWash = rgb(1, 1, 1);
const QColor kDarkWash = rgb(0.078, 0.082, 0.094);

}  // namespace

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
    emit changed();
}

QColor EntryAppearance::backgroundBase() const {
    return dark_ ? kDarkWash : kLightWash;
}

QColor EntryAppearance::backgroundTint() const {
    QColor tint = kThemeTint;
    tint.setAlphaF(dark_ ? 0.2f : 1.0f);
    return tint;
}

QColor EntryAppearance::backgroundAtStrongestTint() const {
    return composited(backgroundTint(), backgroundBase());
}

QColor EntryAppearance::primaryText() const {
    return dark_ ? rgb(0.937, 0.941, 0.953) : rgb(0.09, 0.09, 0.10);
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
    // Fixed, like the capsule under it.
    return rgb(0.09, 0.09, 0.10);
}

QColor EntryAppearance::capsuleShadow() const {
    return rgb(0, 0, 0, dark_ ? 0.32 : 0.08);
}

QColor EntryAppearance::focusRing() const {
    return dark_ ? rgb(0.561, 0.784, 0.902) : rgb(0.165, 0.361, 0.494);
}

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
