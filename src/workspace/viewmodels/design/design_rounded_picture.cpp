/*
 * Draws pictures scaled to cover a box and cut to a shape, and decodes local ones away from the
 * item's thread. Each load gives a background task a shared hand-over object: the task leaves its
 * picture there and posts an event, and the event handler moves the picture into the item and sets
 * the implicit size before the status turns to Ready. A new load or the destructor detaches the
 * old hand-over first, so an outdated result is dropped.
 */
#include "workspace/viewmodels/design/design_rounded_picture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <QQmlFile>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace velnor {

namespace {

QEvent::Type pictureRead() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

// The larger of the two ratios wins, so neither side falls short of the target. A 200x100 image in
// a 50x50 target gets max(0.25, 0.5) = 0.5, is drawn at 100x50 and loses 25 at the left and right.
// The clip and the render hints stay set on the painter afterwards.
void paintCovering(QPainter& painter, const QRectF& target, const QImage& image,
                   const QPainterPath& shape) {
    if (image.isNull() || target.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    painter.drawImage(
        QRectF(target.center().x() - drawn.width() / 2, target.center().y() - drawn.height() / 2,
               drawn.width(), drawn.height()),
        image);
}

QSize coveringDecodeSize(QSize original, QSize requested) {
    if (original.isEmpty() || (requested.width() <= 0 && requested.height() <= 0))
        return {};
    // A side that was not requested counts as ratio 0 and cannot win. For an original of 400x200,
    // a request of 100x100 gives max(0.25, 0.5) and decodes at 200x100; a request of 100x0 gives
    // 0.25 and decodes at 100x50.
    const double byWidth = requested.width() > 0 ? double(requested.width()) / original.width() : 0;
    const double byHeight =
        requested.height() > 0 ? double(requested.height()) / original.height() : 0;
    const double ratio = std::max(byWidth, byHeight);
    return QSize(int(std::lround(original.width() * ratio)),
                 int(std::lround(original.height() * ratio)));
}

// One load's hand-over. The worker leaves its picture here and wakes the item while `target` is
// set; the item clears `target` when it starts another load or goes, so a late picture is
// dropped. Both sides touch it only under `mutex`.
struct RoundedPicture::Reading {
    std::mutex mutex;
    QObject* target = nullptr;
    bool done = false;
    QImage image;
};

RoundedPicture::RoundedPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

RoundedPicture::~RoundedPicture() {
    if (reading_) {
        std::lock_guard lock(reading_->mutex);
        reading_->target = nullptr;
    }
}

void RoundedPicture::setSource(const QUrl& source) {
    if (source == source_)
        return;
    source_ = source;
    emit sourceChanged();
    // Until the item is complete the value is only recorded; componentComplete then starts one
    // load with the initial properties in place.
    if (isComponentComplete())
        load();
}

void RoundedPicture::setSourceSize(QSize size) {
    if (size == sourceSize_)
        return;
    sourceSize_ = size;
    emit sourceSizeChanged();
    if (isComponentComplete())
        load();
}

void RoundedPicture::setRadius(qreal radius) {
    if (qFuzzyCompare(radius, radius_))
        return;
    radius_ = radius;
    emit radiusChanged();
    update();
}

void RoundedPicture::componentComplete() {
    QQuickPaintedItem::componentComplete();
    load();
}

void RoundedPicture::setStatus(Status status) {
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void RoundedPicture::load() {
    // The old worker shares ownership of its hand-over, so dropping our pointer alone would not
    // stop it from posting; the cleared target does.
    if (reading_) {
        std::lock_guard lock(reading_->mutex);
        reading_->target = nullptr;
    }
    reading_.reset();
    image_ = {};
    setImplicitSize(0, 0);
    update();
    const QString path = QQmlFile::urlToLocalFileOrQrc(source_);
    if (source_.isEmpty()) {
        setStatus(Null);
        return;
    }
    if (path.isEmpty()) {
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    // Qt finds its image plugins on first use: here, on this thread, not on two workers at once.
    static const bool pluginsFound = !QImageReader::supportedImageFormats().isEmpty();
    (void)pluginsFound;
    auto reading = std::make_shared<Reading>();
    reading->target = this;
    reading_ = reading;
    worker_ = Task<void>([reading, path, requested = sourceSize_](std::stop_token) {
        QImageReader reader(path);
        if (const QSize scaled = coveringDecodeSize(reader.size(), requested); scaled.isValid())
            reader.setScaledSize(scaled);
        QImage image = reader.read();
        std::lock_guard lock(reading->mutex);
        if (!reading->target)
            return;
        reading->image = std::move(image);
        reading->done = true;
        // Posted under `mutex`, so the item cannot go between the check and the post.
        QCoreApplication::postEvent(reading->target, new QEvent(pictureRead()));
    });
}

bool RoundedPicture::event(QEvent* event) {
    if (event->type() != pictureRead())
        return QQuickPaintedItem::event(event);
    // An event left from an abandoned load can still arrive. It finds the new hand-over unfinished
    // and is ignored, or finished, in which case it takes that picture early and the later event
    // ends here.
    if (!reading_)
        return true;
    QImage image;
    {
        std::lock_guard lock(reading_->mutex);
        if (!reading_->done)
            return true;  // woken for a load given up since
        image = std::move(reading_->image);
    }
    // Released only once the lock's scope has closed, since this may destroy the mutex.
    reading_.reset();
    if (image.isNull()) {
        setStatus(Error);
        return true;
    }
    image_ = std::move(image);
    setImplicitSize(image_.width(), image_.height());
    update();
    setStatus(Ready);
    return true;
}

void RoundedPicture::paint(QPainter* painter) {
    const QRectF target = boundingRect();
    QPainterPath shape;
    shape.addRoundedRect(target, radius_, radius_);
    paintCovering(*painter, target, image_, shape);
}

}  // namespace velnor
