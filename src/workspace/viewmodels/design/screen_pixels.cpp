#include "workspace/viewmodels/design/screen_pixels.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>

namespace velnor {

namespace {

// What floating point adds to or takes from a whole number is not a part of a pixel: 1126.0000001
// points are 1126, and a corner at 7.9999999 stands on pixel 8.
constexpr qreal kSlack = 1e-6;

int wholePointsCovering(qreal points) {
    return static_cast<int>(std::ceil(points - kSlack));
}

qreal pastWholePixel(qreal pixels) {
    return std::max<qreal>(0, pixels - std::floor(pixels + kSlack));
}

}  // namespace

ScreenPixels::ScreenPixels(QObject* attachee)
    : QObject(attachee), item_(qobject_cast<QQuickItem*>(attachee)) {
    if (!item_)
        return;
    connect(item_, &QQuickItem::widthChanged, this, &ScreenPixels::update);
    connect(item_, &QQuickItem::heightChanged, this, &ScreenPixels::update);
    connect(item_, &QQuickItem::windowChanged, this, &ScreenPixels::update);
    follow();
}

ScreenPixels* ScreenPixels::qmlAttachedProperties(QObject* object) {
    return new ScreenPixels(object);
}

void ScreenPixels::setAligned(bool aligned) {
    if (aligned == aligned_)
        return;
    aligned_ = aligned;
    follow();
    emit changed();
}

qreal ScreenPixels::onScreenScale(const QQuickItem* item) {
    qreal scale = 1;
    for (const QQuickItem* at = item; at; at = at->parentItem())
        scale *= std::abs(at->scale());
    return scale;
}

void ScreenPixels::follow() {
    // Any item of the chain may change its scale or be moved under another parent; an aligned box
    // also moves with each of them.
    for (const auto& connection : chain_)
        disconnect(connection);
    chain_.clear();
    for (QQuickItem* at = item_; at; at = at->parentItem()) {
        chain_.push_back(connect(at, &QQuickItem::scaleChanged, this, &ScreenPixels::update));
        chain_.push_back(connect(at, &QQuickItem::parentChanged, this, &ScreenPixels::follow));
        if (!aligned_)
            continue;
        chain_.push_back(connect(at, &QQuickItem::xChanged, this, &ScreenPixels::update));
        chain_.push_back(connect(at, &QQuickItem::yChanged, this, &ScreenPixels::update));
        // A scale about a centre moves the corner when the size changes.
        if (at != item_) {
            chain_.push_back(connect(at, &QQuickItem::widthChanged, this, &ScreenPixels::update));
            chain_.push_back(connect(at, &QQuickItem::heightChanged, this, &ScreenPixels::update));
        }
    }
    update();
}

void ScreenPixels::update() {
    if (!item_)
        return;
    const qreal scale = onScreenScale(item_);
    const QSizeF size = item_->size();
    QPointF offset;
    QSizeF covering = size;
    QSize texture;
    if (scale > 0 && std::isfinite(scale) && size.width() > 0 && size.height() > 0) {
        // Whole device pixels; the texture size is given in window points, which Qt multiplies by
        // the ratio (exact for a whole-number ratio).
        const qreal ratio = item_->window() ? item_->window()->effectiveDevicePixelRatio() : 1;
        QPointF past;
        if (aligned_) {
            const QPointF corner = item_->mapToScene(QPointF(0, 0)) * ratio;
            past = QPointF(pastWholePixel(corner.x()), pastWholePixel(corner.y()));
        }
        texture = QSize(wholePointsCovering((past.x() + size.width() * scale * ratio) / ratio),
                        wholePointsCovering((past.y() + size.height() * scale * ratio) / ratio));
        offset = past / (ratio * scale);
        covering = QSizeF(texture.width() / scale, texture.height() / scale);
    }
    if (scale == scale_ && offset == offset_ && covering == coveringSize_ &&
        texture == textureSize_)
        return;
    scale_ = scale;
    offset_ = offset;
    coveringSize_ = covering;
    textureSize_ = texture;
    emit changed();
}

}  // namespace velnor
