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
#include <QSGRendererInterface>
#include <QTest>
#include <algorithm>
#include <cmath>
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

// WCAG's relative luminance of one pixel.
inline double luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

// The contrast ratio of the darkest and the lightest pixel inside `area` (scene coordinates),
// which for a line of text is that of its glyphs against what is behind them.
inline double contrastWithin(const QImage& image, QRectF area, qreal pixelRatio) {
    const QRect pixels = QRectF(area.topLeft() * pixelRatio, area.size() * pixelRatio)
                             .toAlignedRect()
                             .intersected(image.rect());
    double darkest = 1, lightest = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const double l = luminance(image.pixel(x, y));
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    return pixels.isEmpty() ? 1.0 : (lightest + 0.05) / (darkest + 0.05);
}

// A `shown` step for capture(): each of `texts` is shown by a visible Text item inside the window
// and stands out from what is behind it, so a text in its background's colour, one pushed out of
// the window or one that is not drawn at all fails. 3:1 is the least that large or bold text may
// have; body text has more.
inline std::function<void(QQuickWindow&, QQuickItem&)> expectReadable(QStringList texts,
                                                                      QString name,
                                                                      double least = 3.0) {
    return [texts = std::move(texts), name = std::move(name), least](QQuickWindow& window,
                                                                     QQuickItem& root) {
        const QImage image = window.grabWindow();
        // The software renderer antialiases glyphs without darkening their stems, so the darkest
        // pixel of small text stays short of its colour: above the 3:1 floor, a tenth less counts
        // there. Nothing drawn at all still measures about 1:1.
        const auto* renderer = window.rendererInterface();
        const bool software = renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
        const double floor = software && least > 3.0 ? std::max(3.0, least * 0.9) : least;
        const QRectF windowArea(QPointF(0, 0), QSizeF(window.size()));
        for (const QString& wanted : texts) {
            // The same words may also sit in a view under this one (a button naming the overlay
            // it opens): the text counts as shown when one visible instance of it stands out.
            bool found = false;
            bool inside = false;
            double best = 0;
            for (const QQuickItem* item : root.findChildren<QQuickItem*>()) {
                if (!item->inherits("QQuickText") || !item->isVisible() ||
                    !item->property("text").toString().contains(wanted))
                    continue;
                found = true;
                QRectF area = item->mapRectToScene(item->boundingRect());
                for (const QQuickItem* parent = item->parentItem(); parent;
                     parent = parent->parentItem())
                    if (parent->clip())
                        area &= parent->mapRectToScene(parent->boundingRect());
                area &= windowArea;
                if (area.width() < 2 || area.height() < 2)
                    continue;
                inside = true;
                best = std::max(best, contrastWithin(image, area, image.devicePixelRatio()));
            }
            if (!found) {
                ADD_FAILURE() << name.toStdString() << ": no visible text \""
                              << wanted.toStdString() << "\"";
                continue;
            }
            if (!inside) {
                ADD_FAILURE() << name.toStdString() << ": \"" << wanted.toStdString()
                              << "\" is outside the window";
                continue;
            }
            EXPECT_GE(best, floor)
                << name.toStdString() << ": \"" << wanted.toStdString() << "\" hardly stands out";
        }
    };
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
