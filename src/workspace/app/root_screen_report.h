#pragma once

// What the main window shows, told to a launch test that follows the real process from outside.
// With VELNOR_REPORT_ROOT_SCREEN set, a development or test build writes one line to standard
// error whenever the window puts a frame on the screen that shows something else than the last
// one did:
//
//   root screen: signIn
//   root screen: workspace progress, launch workspace
//   root screen: workspace canvas, mounted workspace
//
// The line is written from the frame, not from the state change: it says what reached the
// screen, so a window that failed to reload, or never drew, is seen as such. Any other build
// never reads the variable.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/services/auth/auth_configuration.h"

class QQuickWindow;

namespace velnor {

class RootScreenReport : public QObject {
  public:
    static constexpr const char* kVariable = "VELNOR_REPORT_ROOT_SCREEN";

    // Whether a build compiled as `compiled` reports, given the variable's value (none: unset).
    static bool isRequested(AuthBuildFlavor compiled, const char* value);

    // The root screen ("signIn", "workspace", ...) and, on the workspace screen, the entry screen
    // over it ("progress", "canvas", ...).
    struct Screens {
        std::function<QString()> root;
        std::function<QString()> entry;
    };

    // `write` takes each line, without its newline.
    RootScreenReport(Screens screens, std::function<void(const QString&)> write,
                     QObject* parent = nullptr);

    // Follows a newly loaded window; `mounted`: whether its view models are over a mounted
    // workspace's store. A window loaded later takes the place of the one followed before.
    void follow(QQuickWindow& window, bool mounted);

    // The line for these screens.
    static QString describe(const QString& root, const QString& entry, bool mounted);

  private:
    void frameShown();

    Screens screens_;
    std::function<void(const QString&)> write_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection frames_;
    bool mounted_ = false;
    QString last_;
};

}  // namespace velnor
