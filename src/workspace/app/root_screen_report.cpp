/*
 * Reports a screen change once a frame showing it has been swapped. follow() connects a window's
 * frames to frameShown(), which reads the current screens, has describe() build the text and
 * passes it to the callback only if it differs from the last.
 */
#include "workspace/app/root_screen_report.h"

#include <QQuickWindow>

namespace velnor {

bool RootScreenReport::isRequested(AuthBuildFlavor compiled, const char* value) {
    if (compiled != AuthBuildFlavor::development && compiled != AuthBuildFlavor::test)
        return false;
    // An empty value counts as unset, while "0" still turns the report on.
    return value && *value;
}

RootScreenReport::RootScreenReport(Screens screens, std::function<void(const QString&)> write,
                                   QObject* parent)
    : QObject(parent), screens_(std::move(screens)), write_(std::move(write)) {}

QString RootScreenReport::describe(const QString& root, const QString& entry, bool mounted) {
    if (root != QLatin1String("workspace"))
        return root;
    return QStringLiteral("workspace %1, %2 workspace")
        .arg(entry, mounted ? QStringLiteral("mounted") : QStringLiteral("launch"));
}

void RootScreenReport::follow(QQuickWindow& window, bool mounted) {
    disconnect(frames_);
    window_ = &window;
    mounted_ = mounted;
    // Qt Quick may emit frameSwapped on its render thread; the queued connection runs frameShown()
    // on this object's thread.
    frames_ = connect(&window, &QQuickWindow::frameSwapped, this, &RootScreenReport::frameShown,
                      Qt::QueuedConnection);
}

void RootScreenReport::frameShown() {
    // A queued call can arrive after the window is destroyed, when the QPointer is null.
    if (!window_)
        return;
    const QString root = screens_.root();
    const QString line =
        describe(root, root == QLatin1String("workspace") ? screens_.entry() : QString(), mounted_);
    if (line == last_)
        return;
    last_ = line;
    write_(QStringLiteral("root screen: ") + line);
}

}  // namespace velnor
