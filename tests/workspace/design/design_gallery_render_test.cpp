#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "core/platform/storage/user_defaults.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

// Renders the gallery of design primitives in one appearance, as a real window under the
// display, and keeps the picture under renders/ of the test's working folder for a person to
// look at.
QImage renderGallery(const QString& mode) {
    // One thread renders and grabs: a render thread of its own gains nothing for one still
    // picture, and under the address sanitizer it can deadlock in the unwinder with the GUI
    // thread.
    qputenv("QSG_RENDER_LOOP", "basic");
    AppearanceFonts::load();
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(mode);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/DesignGallery.qml")));
    if (view.status() != QQuickView::Ready)
        return {};
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return {};
    // Canvases paint once they are on screen: wait for each to say so.
    const auto pending = [&] {
        int count = 0;
        for (auto* item : view.rootObject()->findChildren<QQuickItem*>())
            if (item->property("drawn").isValid() && !item->property("drawn").toBool())
                ++count;
        return count;
    };
    if (!QTest::qWaitFor([&] { return pending() == 0; }, 10000))
        return {};
    QImage image = view.grabWindow();
    QDir().mkpath(QStringLiteral("renders"));
    image.save(QStringLiteral("renders/design-gallery-%1.png").arg(mode));
    return image;
}

double meanLuminance(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    return count ? sum / count : 0;
}

TEST(DesignGallery, RendersInLightAndDark) {
    const QImage light = renderGallery(QStringLiteral("light"));
    const QImage dark = renderGallery(QStringLiteral("dark"));
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    EXPECT_EQ(light.size(), dark.size());
    // Light is a pale page and dark a dark one; the avatars and text draw on both.
    EXPECT_GT(meanLuminance(light), 170);
    EXPECT_LT(meanLuminance(dark), 90);
}

}  // namespace
}  // namespace velnor
