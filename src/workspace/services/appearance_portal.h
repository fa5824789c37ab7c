#pragma once

// The desktop's appearance settings on Linux, read from the settings portal
// (org.freedesktop.portal.Settings on the session bus) and followed while the application runs:
// the colour scheme and contrast of org.freedesktop.appearance and the animations switch of
// org.gnome.desktop.interface. Without a portal (or without a session bus) the desktop counts
// as light, normal contrast, motion allowed.

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <optional>

#include "core/design/desktop_appearance.h"

namespace velnor {

class AppearancePortal : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.Settings";

    // Reads from `bus`; nothing is asked until `start`.
    explicit AppearancePortal(QDBusConnection bus, QObject* parent = nullptr);

    // Subscribes to changes and asks for the current values; answers arrive on the event loop.
    void start();
    // Runs the event loop until every first answer is in (or failed), at most `timeoutMs`, so the
    // first frame is already drawn in the desktop's scheme.
    void waitForFirstAnswers(int timeoutMs);

    const DesktopAppearance& current() const { return current_; }
    // Whether a portal answered at least one read.
    bool isAvailable() const { return available_; }

    // A setting's value as the portal delivers it: ReadOne answers the value, the older Read a
    // variant wrapped in another; signals carry one variant.
    static std::optional<std::uint32_t> unsignedValue(const QVariant& value);
    static std::optional<bool> booleanValue(const QVariant& value);

  signals:
    void changed();
    void firstAnswersArrived();

  private slots:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

  private:
    void read(const QString& nameSpace, const QString& key, bool legacyMethod);
    // Applies one setting; unknown settings are ignored.
    void apply(const QString& nameSpace, const QString& key, const QVariant& value);
    void answered();

    QDBusConnection bus_;
    DesktopAppearance current_;
    bool available_ = false;
    int pendingReads_ = 0;
};

}  // namespace velnor
