#include "workspace/viewmodels/design/design_remote_avatar.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThreadPool>
#include <cmath>

#include "core/design/identity_avatar.h"
#include "core/design/remote_avatar_fetcher.h"
#include "core/foundation/error.h"

namespace velnor {

struct RemoteAvatarService::State {
    std::shared_ptr<HttpTransport> http;
    std::stop_source stop;
    std::mutex mutex;
    std::list<std::pair<QString, QImage>> cache;  // most recent first
    QThreadPool pool;

    std::optional<QImage> cached(const QString& key) {
        std::lock_guard lock(mutex);
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->first == key) {
                cache.splice(cache.begin(), cache, it);
                return it->second;
            }
        return std::nullopt;
    }
    void remember(const QString& key, const QImage& image) {
        std::lock_guard lock(mutex);
        cache.emplace_front(key, image);
        if (cache.size() > kCachedPictures)
            cache.pop_back();
    }
};

RemoteAvatarService::RemoteAvatarService(std::shared_ptr<HttpTransport> http)
    : state_(std::make_shared<State>()) {
    state_->http = std::move(http);
    state_->pool.setMaxThreadCount(4);
}

RemoteAvatarService::~RemoteAvatarService() {
    // Transfers in flight end at once; the pool waits for their workers to return.
    state_->stop.request_stop();
    state_->pool.waitForDone();
}

QImage RemoteAvatarService::decode(const QByteArray& bytes, QSize pixelSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(64);  // megabytes
    const QSize source = reader.size();
    if (!source.isValid() || source.width() > kMaxSourceEdge || source.height() > kMaxSourceEdge ||
        pixelSize.isEmpty())
        return {};
    // Cover the target: the smaller side meets it, the drawing crops the rest.
    const double scale = std::min(1.0, std::max(double(pixelSize.width()) / source.width(),
                                                double(pixelSize.height()) / source.height()));
    reader.setScaledSize(QSize(std::max(1, int(std::ceil(source.width() * scale))),
                               std::max(1, int(std::ceil(source.height() * scale)))));
    return reader.read();
}

void RemoteAvatarService::load(const QString& address, QSize pixelSize, QObject* receiver,
                               std::function<void(QImage)> done) {
    const QString key = address + QLatin1Char('@') + QString::number(pixelSize.width()) +
                        QLatin1Char('x') + QString::number(pixelSize.height());
    if (auto hit = state_->cached(key)) {
        done(*hit);
        return;
    }
    QPointer<QObject> target(receiver);
    std::weak_ptr<State> weak = state_;
    const std::string url = address.toStdString();
    state_->pool.start([weak, url, pixelSize, key, target, done = std::move(done)] {
        const auto state = weak.lock();
        if (!state)
            return;
        QImage image;
        try {
            const RemoteAvatarFetcher fetcher(*state->http);
            const std::string bytes = fetcher.fetch(url, state->stop.get_token());
            image = decode(QByteArray::fromStdString(bytes), pixelSize);
        } catch (const Error&) {
            // The placeholder stays; a picture that cannot be had is not worth a message.
        }
        if (!image.isNull())
            state->remember(key, image);
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [target, done, image] {
                if (target)
                    done(image);
            },
            Qt::QueuedConnection);
    });
}

RemoteAvatarPicture::RemoteAvatarPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void RemoteAvatarPicture::setAddress(const QString& address) {
    if (address == address_)
        return;
    address_ = address;
    emit addressChanged();
    reload();
}

void RemoteAvatarPicture::componentComplete() {
    QQuickPaintedItem::componentComplete();
    reload();
}

void RemoteAvatarPicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        reload();
}

void RemoteAvatarPicture::reload() {
    const quint64 generation = ++generation_;
    const bool wasReady = ready();
    image_ = {};
    if (wasReady)
        emit readyChanged();
    update();
    if (!isComponentComplete() || width() <= 0 || height() <= 0)
        return;
    // Only https addresses are ever handed on; everything else keeps the placeholder.
    const auto loadable = velnor::RemoteAvatarImage::loadableURL(
        address_.isEmpty() ? std::nullopt : std::optional(address_.toStdString()));
    if (!loadable)
        return;
    QQmlEngine* engine = qmlEngine(this);
    auto* service = engine ? static_cast<RemoteAvatarService*>(
                                 engine->property("_velnorRemoteAvatars").value<void*>())
                           : nullptr;
    if (!service)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    service->load(QString::fromStdString(*loadable), pixels, this,
                  [this, generation](QImage image) {
                      if (generation != generation_ || image.isNull())
                          return;
                      image_ = std::move(image);
                      emit readyChanged();
                      update();
                  });
}

void RemoteAvatarPicture::paint(QPainter* painter) {
    if (image_.isNull())
        return;
    const QRectF target = boundingRect();
    QPainterPath circle;
    circle.addEllipse(target);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(circle);
    // Scale to fill, keeping the aspect ratio, centred: a picture that is not square is cropped.
    const double scale =
        std::max(target.width() / image_.width(), target.height() / image_.height());
    const QSizeF drawn(image_.width() * scale, image_.height() * scale);
    painter->drawImage(
        QRectF(target.center().x() - drawn.width() / 2, target.center().y() - drawn.height() / 2,
               drawn.width(), drawn.height()),
        image_);
}

}  // namespace velnor
