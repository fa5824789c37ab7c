// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/viewmodels/design/appearance_controller.h"

#include <QGuiApplication>
#include <QPalette>

#include "core/design/design_tokens.h"
#include "core/platform/storage/user_defaults.h"

namespace velnor {

namespace {

// Combines the desktop's settings, the chosen mode and two overrides into one effective
// appearance, and tells listeners when the result changes. Each setter replaces one input and then
// runs update(), which resolves all inputs together and does nothing more when the outcome is the
// same. A changed colour scheme also reinstalls the colour resolver's function and, once
// applyToApplication() has been called, rewrites the application palette. Of these inputs only the
// mode is written to the user defaults.
std::string_view overrideName(AccessibilityOverride value) {
    switch (value) {
        case AccessibilityOverride::followSystem:
            return "system";
        case AccessibilityOverride::on:
            return "on";
        case AccessibilityOverride::off:
            return "off";
    }
    return "system";
}

// Compares against the names overrideName() gives, so both directions share one spelling. The
// match is exact: "on" gives AccessibilityOverride::on, while "On" or an empty string gives
// nullopt. A new enumerator must join this list to be found.
std::optional<AccessibilityOverride> overrideFromName(std::string_view name) {
    for (const auto value : {AccessibilityOverride::followSystem, AccessibilityOverride::on,
                             AccessibilityOverride::off})
        if (overrideName(value) == name)
            return value;
    return std::nullopt;
}

}  // namespace

QColor toQColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.opacity));
}

AppearanceController::AppearanceController(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    const auto stored = defaults_.string(appearance_mode::defaultsKey);
    mode_ = appearance_mode::fromStored(stored ? std::optional<std::string_view>(*stored)
                                               : std::nullopt);
    // Resolved here rather than through update(), which returns early when the result equals the
    // default-built effective_ and would then leave the resolver without its function.
    effective_ = desktop_appearance::resolve(desktop_, mode_, reduceMotion_, increasedContrast_);
    const ColorScheme scheme = effective_.colorScheme;
    // The lambda holds its own copy of the scheme, so assigning effective_ alone does not change
    // the colours; each scheme change needs a new install().
    resolver_.install([scheme](const AdaptiveColor& c) { return c.value(scheme); });
    std::vector<AppearanceModeRow> modes;
    for (const auto mode : appearance_mode::allCases)
        modes.push_back({QString::fromUtf8(appearance_mode::rawValue(mode)),
                         QString::fromUtf8(appearance_mode::label(mode)),
                         QString::fromUtf8(appearance_mode::symbolName(mode))});
    modes_.apply(std::move(modes));
}

AppearanceController::~AppearanceController() = default;

void AppearanceController::setDesktop(const DesktopAppearance& desktop) {
    desktop_ = desktop;
    update();
}

QString AppearanceController::mode() const {
    return QString::fromUtf8(appearance_mode::rawValue(mode_));
}

void AppearanceController::setMode(const QString& mode) {
    const auto next = appearance_mode::fromRawValue(mode.toStdString());
    // An unknown name or the current mode ends here, with no write and no signal.
    if (!next || *next == mode_)
        return;
    mode_ = *next;
    store(appearance_mode::defaultsKey, appearance_mode::rawValue(mode_));
    // Listeners already read the new mode(), but dark() keeps its previous value until update()
    // has run.
    emit modeChanged();
    update();
}

QString AppearanceController::reduceMotionOverride() const {
    return QString::fromUtf8(overrideName(reduceMotion_));
}

void AppearanceController::setReduceMotionOverride(const QString& value) {
    const auto next = overrideFromName(value.toStdString());
    if (!next || *next == reduceMotion_)
        return;
    reduceMotion_ = *next;
    emit overridesChanged();
    update();
}

QString AppearanceController::increasedContrastOverride() const {
    return QString::fromUtf8(overrideName(increasedContrast_));
}

void AppearanceController::setIncreasedContrastOverride(const QString& value) {
    const auto next = overrideFromName(value.toStdString());
    if (!next || *next == increasedContrast_)
        return;
    increasedContrast_ = *next;
    emit overridesChanged();
    update();
}

void AppearanceController::applyToApplication() {
    // Set first, because applyPalette() returns at once while the flag is false.
    appliesToApplication_ = true;
    applyPalette();
}

void AppearanceController::applyPalette() {
    // Without a QGuiApplication nothing is drawn with a palette; the flag stays set, so a later
    // scheme change tries again.
    if (!appliesToApplication_ || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    using velnor_tokens::color;
    QPalette palette;
    const auto set = [&](QPalette::ColorRole role, ColorToken token) {
        // Without a colour group, setColor() covers the active, inactive and disabled groups
        // alike.
        palette.setColor(role, qcolor(color(token)));
    };
    set(QPalette::Window, ColorToken::backdropWash);
    set(QPalette::WindowText, ColorToken::primaryText);
    set(QPalette::Base, ColorToken::detailPanelFill);
    set(QPalette::AlternateBase, ColorToken::newMessageSurface);
    set(QPalette::Text, ColorToken::primaryText);
    set(QPalette::PlaceholderText, ColorToken::tertiaryText);
    set(QPalette::Button, ColorToken::raisedControlFill);
    set(QPalette::ButtonText, ColorToken::primaryText);
    set(QPalette::Highlight, ColorToken::settingsAccent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    set(QPalette::ToolTipBase, ColorToken::raisedControlFill);
    set(QPalette::ToolTipText, ColorToken::primaryText);
    QGuiApplication::setPalette(palette);
}

Color AppearanceController::resolve(const AdaptiveColor& color) {
    return resolver_.resolve(color);
}

QColor AppearanceController::qcolor(const AdaptiveColor& color) {
    return toQColor(resolve(color));
}

void AppearanceController::update() {
    const auto next =
        desktop_appearance::resolve(desktop_, mode_, reduceMotion_, increasedContrast_);
    if (next == effective_)
        return;
    // Must be compared before effective_ is overwritten, or the schemes would always look equal.
    const bool schemeChanged = next.colorScheme != effective_.colorScheme;
    effective_ = next;
    if (schemeChanged) {
        const ColorScheme scheme = effective_.colorScheme;
        // Installed before applyPalette(), whose colours come through this resolver, and before
        // effectiveChanged, so listeners that fetch colours again get the new scheme.
        resolver_.install([scheme](const AdaptiveColor& c) { return c.value(scheme); });
        applyPalette();
    }
    emit effectiveChanged();
}

void AppearanceController::store(std::string_view key, std::string_view value) {
    // An escaping error would leave setMode() before it emits modeChanged and calls update().
    try {
        defaults_.setString(key, value);
    } catch (const UserDefaultsError& error) {
        // The choice stays in effect for this run.
        log::warning("appearance", "could not save an appearance choice: {}", error.code());
    }
}

}  // namespace velnor
