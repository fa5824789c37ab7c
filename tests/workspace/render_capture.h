#pragma once

// Draws one QML view in a window of its own, in the light or the dark appearance, and saves the
// picture as PNG into $VELNOR_RENDER_DIR (or "renders" in the working folder), so spacing, type
// and colour can be looked at. Runs under the X server of the test run.
//
//   save(capture(true, "qml/entry/NoWorkspaceView.qml", {{"viewModel", ...}}),
//   "no-workspace-dark");

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <memory>

#include "core/platform/storage/user_defaults.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor::testing_render {

inline QString renderFolder() {
    const QString folder = qEnvironmentVariableIsSet("VELNOR_RENDER_DIR")
                               ? qEnvironmentVariable("VELNOR_RENDER_DIR")
                               : QDir::current().filePath(QStringLiteral("renders"));
    QDir().mkpath(folder);
    return folder;
}

// `prepare` runs on the view before it is shown, `shown` once it is on screen (a focus move, a
// key press) just before the picture is taken.
inline QImage capture(bool dark, const QString& file, const QVariantMap& properties,
                      QSize size = {960, 660}, const std::function<void(QQuickItem&)>& prepare = {},
                      const std::function<void(QQuickWindow&, QQuickItem&)>& shown = {}) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickWindow window;
    window.resize(size);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
    if (component.isError()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        ADD_FAILURE() << file.toStdString() << " is no item";
        return {};
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    if (prepare)
        prepare(*item);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    // Icons and avatars load asynchronously: the picture waits until none is still loading.
    const auto loading = [&] {
        for (const QQuickItem* child : item->findChildren<QQuickItem*>()) {
            const QVariant status = child->property("status");
            if (child->metaObject()->indexOfProperty("sourceSize") >= 0 && status.toInt() == 2)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loading(); }, 2000)) << "images still loading";
    if (shown)
        shown(window, *item);
    return window.grabWindow();
}

inline void save(const QImage& image, const QString& name) {
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    // Not a blank window: more than one colour was drawn.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 7)
        for (int x = 0; x < image.width() && !varied; x += 7)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString() << " drew nothing";
    const QString path = QDir(renderFolder()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

}  // namespace velnor::testing_render
