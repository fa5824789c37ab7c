// The Google Drive mark as drawn: the application's "google-drive" picture scaled into its square,
// and the drive symbol only when the resources hold no such picture.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"

namespace velnor {
namespace {

using testing_render::capture;

TEST(DriveMarkRenders, TheResourcePictureIsDrawnScaledIntoItsSquare) {
    for (const bool dark : {false, true})
        capture(
            dark, "qml/design/GoogleDriveMark.qml", {{"size", 64}}, {200, 200}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* logo = testing_render::itemNamed(&root, "google-drive-logo");
                QQuickItem* fallback = testing_render::itemNamed(&root, "google-drive-fallback");
                ASSERT_NE(logo, nullptr) << "no picture looked up";
                ASSERT_NE(fallback, nullptr);
                EXPECT_TRUE(logo->isVisible());
                EXPECT_FALSE(fallback->isVisible());
                EXPECT_TRUE(
                    logo->property("source").toUrl().toLocalFile().endsWith("google-drive.png"));
                // Scaled to fit its square (the window's, here): the lower middle is the
                // mark's blue, the upper corners stay clear.
                const QImage picture = window.grabWindow();
                const qreal ratio = window.effectiveDevicePixelRatio();
                const auto at = [&](double x, double y) {
                    return picture.pixelColor(int(x * root.width() * ratio),
                                              int(y * root.height() * ratio));
                };
                const QColor middle = at(0.5, 0.78);
                EXPECT_GT(middle.blue(), middle.red() + 60) << middle.name().toStdString();
                EXPECT_EQ(at(0.05, 0.05), window.color());
            });
}

}  // namespace
}  // namespace velnor
