// The pixels an item covers on screen: the scale it is drawn at, the box of whole pixels that
// covers it (from the whole pixel at or before its corner when aligned) and the texture size with
// a texel for each, as the item's frame is scaled, the item moved or put into another frame.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <cmath>
#include <memory>

#include "workspace/viewmodels/design/screen_pixels.h"

namespace velnor {
namespace {

struct Frame {
    std::unique_ptr<QQuickItem> root = std::make_unique<QQuickItem>();
    QQuickItem* frame = new QQuickItem(root.get());
    QQuickItem* item = new QQuickItem(frame);
    ScreenPixels* pixels = ScreenPixels::qmlAttachedProperties(item);

    Frame(qreal scale, QRectF place) {
        frame->setTransformOrigin(QQuickItem::TopLeft);
        frame->setScale(scale);
        item->setPosition(place.topLeft());
        item->setSize(place.size());
    }
};

bool whole(qreal value) {
    return std::abs(value - std::round(value)) < 1e-6;
}

TEST(ScreenPixels, CoversTheItemWithWholePixelsOfTheScaledFrame) {
    const struct {
        qreal scale;
        QRectF place;
    } cases[] = {
        {0.94, {13.3, 7.7, 700, 206}},  // the canvas's panel in a 1400 x 950 window
        {0.92, {0, 0, 1198, 1020}},     // at a whole pixel, 1102.16 pixels wide
        {0.5, {1, 3, 81, 33}},          // half pixels
        {1, {10.25, 4, 120, 40.5}},     // unscaled, between pixels
        {2, {3.3, 1.1, 10.2, 5}},       // enlarged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Frame scene(c.scale, c.place);
        const qreal s = c.scale;
        for (const bool aligned : {false, true}) {
            scene.pixels->setAligned(aligned);
            EXPECT_DOUBLE_EQ(scene.pixels->scale(), s);
            const QSize texture = scene.pixels->textureSize();
            const QSizeF covering = scene.pixels->coveringSize();
            const QPointF offset = scene.pixels->offset();
            // A texel for each pixel of the box.
            EXPECT_NEAR(covering.width() * s, texture.width(), 1e-6);
            EXPECT_NEAR(covering.height() * s, texture.height(), 1e-6);
            // The box covers the item, larger by less than a pixel.
            const QPointF corner = c.place.topLeft() * s;
            const QPointF start = corner - offset * s;
            EXPECT_GE(start.x() + texture.width(), corner.x() + c.place.width() * s - 1e-6);
            EXPECT_GE(start.y() + texture.height(), corner.y() + c.place.height() * s - 1e-6);
            EXPECT_LT(texture.width(), offset.x() * s + c.place.width() * s + 1);
            EXPECT_LT(texture.height(), offset.y() * s + c.place.height() * s + 1);
            if (aligned) {
                // Starting on a whole pixel, at or before the corner.
                EXPECT_TRUE(whole(start.x()) && whole(start.y())) << start.x() << ", " << start.y();
                EXPECT_GE(offset.x(), 0);
                EXPECT_LT(offset.x() * s, 1);
                EXPECT_GE(offset.y(), 0);
                EXPECT_LT(offset.y() * s, 1);
            } else {
                EXPECT_EQ(offset, QPointF());
            }
        }
    }
    // Not drawn: no texture size, which leaves a layer at its default.
    Frame hidden(0, {0, 0, 100, 50});
    EXPECT_TRUE(hidden.pixels->textureSize().isEmpty());
    Frame empty(0.94, {0, 0, 0, 50});
    EXPECT_TRUE(empty.pixels->textureSize().isEmpty());
}

TEST(ScreenPixels, FollowsTheFrameTheItemIsDrawnIn) {
    Frame scene(0.94, {13.3, 7.7, 700, 206});
    scene.pixels->setAligned(true);
    QSignalSpy changed(scene.pixels, &ScreenPixels::changed);

    // The window grows: the frame's scale with it.
    scene.frame->setScale(0.96);
    EXPECT_DOUBLE_EQ(scene.pixels->scale(), 0.96);
    EXPECT_EQ(scene.pixels->textureSize().width(), 673);  // from pixel 12, 0.768 + 672 wide
    // The item's own size and an ancestor's place.
    scene.item->setWidth(600);
    EXPECT_EQ(scene.pixels->textureSize().width(), 577);
    const int before = int(changed.count());
    scene.frame->setX(0.25);
    EXPECT_GT(changed.count(), before);
    EXPECT_NEAR((13.3 * 0.96 + 0.25) - scene.pixels->offset().x() * 0.96, 13, 1e-6);

    // Put into another frame: it follows that one's scale, and no longer the old one's.
    auto* other = new QQuickItem(scene.root.get());
    other->setTransformOrigin(QQuickItem::TopLeft);
    other->setScale(0.5);
    scene.item->setParentItem(other);
    EXPECT_DOUBLE_EQ(scene.pixels->scale(), 0.5);
    const int settled = int(changed.count());
    scene.frame->setScale(0.7);
    EXPECT_EQ(changed.count(), settled);
    other->setScale(0.8);
    EXPECT_DOUBLE_EQ(scene.pixels->scale(), 0.8);
    // A scale of the item's own counts too.
    scene.item->setTransformOrigin(QQuickItem::TopLeft);
    scene.item->setScale(0.5);
    EXPECT_DOUBLE_EQ(scene.pixels->scale(), 0.4);

    // Its frame moved into a frame of another window: what lies below the move is still heard,
    // what lies above follows the new frame, and the old one's scale no longer counts.
    auto outer = std::make_unique<QQuickItem>();
    outer->setTransformOrigin(QQuickItem::TopLeft);
    outer->setScale(0.5);
    other->setParentItem(outer.get());
    EXPECT_DOUBLE_EQ(scene.pixels->scale(), 0.2);
    const int moved = int(changed.count());
    scene.root->setScale(0.3);
    EXPECT_EQ(changed.count(), moved);
    outer->setScale(1);
    EXPECT_DOUBLE_EQ(scene.pixels->scale(), 0.4);
    other->setScale(0.25);
    EXPECT_DOUBLE_EQ(scene.pixels->scale(), 0.125);
}

}  // namespace
}  // namespace velnor
