#include "workspace/viewmodels/design/screen_pixels.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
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
    relinkAbove(nullptr);
}

void ScreenPixels::relinkAbove(QQuickItem* moved) {
    // Any item of the chain may change its scale or be moved under another parent; an aligned box
    // also moves with each of them. When one is moved, the links up to it stand: only those
    // above it are made again (a window's worth of chips is reparented at once as a page is
    // shown, and each relinked its whole chain).
    std::size_t kept = 0;
    if (moved) {
        const auto found = std::ranges::find(chain_, moved, &Link::item);
        if (found != chain_.end())
            kept = static_cast<std::size_t>(found - chain_.begin()) + 1;
    }
    for (std::size_t i = kept; i < chain_.size(); ++i)
        for (const auto& connection : chain_[i].connections)
            disconnect(connection);
    chain_.resize(kept);
    for (QQuickItem* at = kept > 0 ? moved->parentItem() : item_.data(); at;
         at = at->parentItem()) {
        Link link{at, {}};
        auto& c = link.connections;
        c.push_back(connect(at, &QQuickItem::scaleChanged, this, &ScreenPixels::update));
        c.push_back(connect(at, &QQuickItem::parentChanged, this, [this, at] { relinkAbove(at); }));
        if (aligned_) {
            c.push_back(connect(at, &QQuickItem::xChanged, this, &ScreenPixels::update));
            c.push_back(connect(at, &QQuickItem::yChanged, this, &ScreenPixels::update));
            // A scale about a centre moves the corner when the size changes.
            if (at != item_) {
                c.push_back(connect(at, &QQuickItem::widthChanged, this, &ScreenPixels::update));
                c.push_back(connect(at, &QQuickItem::heightChanged, this, &ScreenPixels::update));
            }
        }
        chain_.push_back(std::move(link));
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
