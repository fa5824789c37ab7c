#pragma once

// The pixels an item covers on screen. The main window's views are laid out at the design size
// and scaled to the window, so an offscreen picture of an item (a layer, a ShaderEffectSource)
// taken at the item's own size is shrunk when it is drawn: sampled nearest, whole rows and
// columns of its text fall out ("0" reads "C", "min" reads "mir"). Attached to the item a picture
// is taken of, it tells the scale the item is drawn at and the texture size that gives the
// picture a texel for each pixel it covers.
//
// A picture sampled smoothly needs only that size. One sampled nearest also needs its texels on
// the pixels: with `aligned` set, the box starts at the whole pixel at or before the item's
// top-left corner (`offset` before it) and covers the item with whole pixels, so the picture
// drawn in that box is copied to the screen pixel for pixel.
//
//   Item {                                    // the layer, in the whole pixels that cover root
//       x: -root.ScreenPixels.offset.x; y: -root.ScreenPixels.offset.y
//       width: root.ScreenPixels.coveringSize.width
//       height: root.ScreenPixels.coveringSize.height
//       layer.enabled: true
//       layer.textureSize: root.ScreenPixels.textureSize
//       Item { x: -parent.x; y: -parent.y; width: root.width; height: root.height }  // content
//   }

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <vector>

class QQuickItem;

namespace velnor {

class ScreenPixels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(ScreenPixels)
    QML_UNCREATABLE("ScreenPixels is attached to an item")

    // Whether the box starts on a whole pixel (for pictures sampled nearest). It then follows the
    // item's place on screen as well as its size and scale.
    Q_PROPERTY(bool aligned READ aligned WRITE setAligned NOTIFY changed)
    // How many window points one point of the item is drawn over: the item's scale times that
    // of every item it is in.
    Q_PROPERTY(qreal scale READ scale NOTIFY changed)
    // Aligned: how far (in item points) the item's top-left corner lies past the whole pixel at
    // or before it on screen; else none.
    Q_PROPERTY(QPointF offset READ offset NOTIFY changed)
    // The box's size in item points: from `offset` before the item's corner, whole window points
    // on screen that cover the item (larger than the item by less than a pixel on each side).
    Q_PROPERTY(QSizeF coveringSize READ coveringSize NOTIFY changed)
    // Those whole window points: the texture size with a texel for each (Qt multiplies it by the
    // device pixel ratio itself). Empty for an item that is not drawn (no size, or a scale of
    // zero), which gives a layer its default.
    Q_PROPERTY(QSize textureSize READ textureSize NOTIFY changed)

  public:
    explicit ScreenPixels(QObject* attachee);

    static ScreenPixels* qmlAttachedProperties(QObject* object);

    bool aligned() const { return aligned_; }
    void setAligned(bool aligned);
    qreal scale() const { return scale_; }
    QPointF offset() const { return offset_; }
    QSizeF coveringSize() const { return coveringSize_; }
    QSize textureSize() const { return textureSize_; }

    // The scale `item` is drawn at in its window: the product of its and its ancestors' scales.
    static qreal onScreenScale(const QQuickItem* item);

  signals:
    void changed();

  private:
    void follow();
    // The chain made again above `moved` (all of it for none).
    void relinkAbove(QQuickItem* moved);
    void update();

    // An item the attachee is in, with what is heard from it.
    struct Link {
        QQuickItem* item;
        std::vector<QMetaObject::Connection> connections;
    };

    QPointer<QQuickItem> item_;
    std::vector<Link> chain_;
    bool aligned_ = false;
    qreal scale_ = 1;
    QPointF offset_;
    QSizeF coveringSize_;
    QSize textureSize_;
};

}  // namespace velnor
