#pragma once

// The application's appearance: the user's choice of system, light or dark (kept in the user
// defaults, the one appearance choice kept), the desktop's own settings as the portal reports
// them, and overrides of reduced motion and increased contrast for this run only (nothing in the
// application sets them; they are never stored, so the desktop's settings hold at every start).
// It owns the colour resolver every
// design-system colour goes through. The composition root owns one; views reach it through the
// `Theme` singleton of their engine.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "core/design/adaptive_color.h"
#include "core/design/desktop_appearance.h"
#include "workspace/viewmodels/common/keyed_list_model.h"

namespace velnor {

class UserDefaults;

// One appearance mode as the theme control shows it.
struct AppearanceModeRow {
    QString value;  // "system", "light" or "dark"
    QString label;
    QString symbol;

    const QString& key() const { return value; }
    bool operator==(const AppearanceModeRow&) const = default;
};

inline const RoleTable<AppearanceModeRow> kAppearanceModeRoles{
    {"value", &AppearanceModeRow::value},
    {"label", &AppearanceModeRow::label},
    {"symbol", &AppearanceModeRow::symbol},
};

class AppearanceController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the appearance.")

    // "system", "light" or "dark".
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    // One row per mode, in order.
    Q_PROPERTY(QAbstractItemModel* modes READ modes CONSTANT)
    // "system", "on" or "off".
    Q_PROPERTY(QString reduceMotionOverride READ reduceMotionOverride WRITE setReduceMotionOverride
                   NOTIFY overridesChanged)
    Q_PROPERTY(QString increasedContrastOverride READ increasedContrastOverride WRITE
                   setIncreasedContrastOverride NOTIFY overridesChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY effectiveChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY effectiveChanged)
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY effectiveChanged)

  public:
    // Reads the stored choices from `defaults`, which must outlive the controller.
    explicit AppearanceController(UserDefaults& defaults, QObject* parent = nullptr);
    ~AppearanceController() override;

    // The desktop's own settings, as the composition root hears them from the portal.
    void setDesktop(const DesktopAppearance& desktop);
    const DesktopAppearance& desktop() const { return desktop_; }

    QString mode() const;
    void setMode(const QString& mode);
    AppearanceMode appearanceMode() const { return mode_; }
    QAbstractItemModel* modes() { return &modes_; }
    const KeyedRowsModel<AppearanceModeRow>& modeRows() const { return modes_; }
    QString reduceMotionOverride() const;
    void setReduceMotionOverride(const QString& value);
    QString increasedContrastOverride() const;
    void setIncreasedContrastOverride(const QString& value);

    const EffectiveAppearance& effective() const { return effective_; }
    bool dark() const { return effective_.colorScheme == ColorScheme::dark; }
    bool reduceMotion() const { return effective_.reduceMotion; }
    bool increasedContrast() const { return effective_.increasedContrast; }

    // From now on the application's palette (what stock controls draw with) follows the
    // effective scheme; applied at once. The running application turns this on; tests leave the
    // process-wide palette alone.
    void applyToApplication();
    bool appliesToApplication() const { return appliesToApplication_; }

    // The pair as drawn now, through the resolver's bounded cache.
    Color resolve(const AdaptiveColor& color);
    QColor qcolor(const AdaptiveColor& color);
    AdaptiveColorResolver& resolver() { return resolver_; }

  signals:
    void modeChanged();
    void overridesChanged();
    void effectiveChanged();

  private:
    void update();
    void applyPalette();
    void store(std::string_view key, std::string_view value);

    UserDefaults& defaults_;
    AppearanceMode mode_ = AppearanceMode::system;
    AccessibilityOverride reduceMotion_ = AccessibilityOverride::followSystem;
    AccessibilityOverride increasedContrast_ = AccessibilityOverride::followSystem;
    DesktopAppearance desktop_;
    EffectiveAppearance effective_;
    AdaptiveColorResolver resolver_;
    bool appliesToApplication_ = false;
    KeyedRowsModel<AppearanceModeRow> modes_{kAppearanceModeRoles, this};
};

QColor toQColor(const Color& color);

}  // namespace velnor
