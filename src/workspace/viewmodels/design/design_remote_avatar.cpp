#include "workspace/viewmodels/design/design_remote_avatar.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "core/design/identity_avatar.h"
#include "core/design/remote_avatar_fetcher.h"
#include "core/foundation/error.h"
#include "workspace/viewmodels/design/design_rounded_picture.h"

namespace velnor {

namespace {

QEvent::Type answersReady() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

// Work and answers pass between the service's thread and its workers only through `mutex`: Qt
// hands work and events over under futexes that ThreadSanitizer cannot see, so nothing of ours
// travels inside a QRunnable or a queued functor. The receiver's QPointer is only ever read on the
// service's thread, since it may not be read while its object is destroyed on another.
struct RemoteAvatarService::State {
    struct Job {
        std::string url;
        QSize pixelSize;
        QString key;
        QPointer<QObject> target;
        std::function<void(QImage)> done;
    };
    struct Answer {
        QPointer<QObject> target;
        std::function<void(QImage)> done;
        QImage image;
    };

    // Lives on the service's thread; a worker posts it an event once an answer is ready.
    class Home : public QObject {
      public:
        explicit Home(State& state) : state_(state) {}
        bool event(QEvent* event) override {
            if (event->type() != answersReady())
                return QObject::event(event);
            state_.deliver();
            return true;
        }

      private:
        State& state_;
    };

    std::shared_ptr<HttpTransport> http;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::deque<Job> jobs;
    std::vector<Answer> answers;
    bool deliveryPosted = false;  // an answersReady event is on its way to `home`
    std::list<std::pair<QString, QImage>> cache;  // most recent first
    Home home{*this};
    std::vector<std::jthread> workers;  // last: stopped and joined before the rest goes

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

    // A worker: fetches and decodes one job after another until the service stops it, which also
    // ends a transfer in flight.
    void work(std::stop_token stop) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                if (!wake.wait(lock, stop, [&] { return !jobs.empty(); }))
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            QImage image;
            try {
                const RemoteAvatarFetcher fetcher(*http);
                const std::string bytes = fetcher.fetch(job.url, stop);
                image = decode(QByteArray::fromStdString(bytes), job.pixelSize);
            } catch (const Error&) {
                // The placeholder stays; a picture that cannot be had is not worth a message.
            }
            if (!image.isNull())
                remember(job.key, image);
            std::lock_guard lock(mutex);
            answers.push_back({std::move(job.target), std::move(job.done), std::move(image)});
            // One event wakes the service for every answer ready by then. It is posted under
            // `mutex`: two workers posting at once grow Qt's event list under a lock ThreadSanitizer
            // cannot see, and the service takes `mutex` before the list is touched again.
            if (!deliveryPosted) {
                deliveryPosted = true;
                QCoreApplication::postEvent(&home, new QEvent(answersReady()));
            }
        }
    }

    // On the service's thread: hands each ready answer to its receiver if that is still there.
    void deliver() {
        std::vector<Answer> ready;
        {
            std::lock_guard lock(mutex);
            ready.swap(answers);
            deliveryPosted = false;
        }
        for (auto& answer : ready)
            if (answer.target)
                answer.done(std::move(answer.image));
    }
};

RemoteAvatarService::RemoteAvatarService(std::shared_ptr<HttpTransport> http)
    : state_(std::make_shared<State>()) {
    state_->http = std::move(http);
}

void RemoteAvatarService::startWorkers() {
    // Qt finds its image plugins on first use (loading every one of them); done here, before the
    // workers start, they do not both build Qt's plugin list at once (a hand-over under Qt's
    // lock, which no tool can check). Only at the first picture asked for: a launch whose first
    // screen shows none does not wait on it.
    QImageReader::supportedImageFormats();
    for (int i = 0; i < kWorkers; ++i)
        state_->workers.emplace_back(
            [state = state_.get()](std::stop_token stop) { state->work(std::move(stop)); });
}

RemoteAvatarService::~RemoteAvatarService() {
    // Transfers in flight end at once; each worker is joined here.
    for (auto& worker : state_->workers)
        worker.request_stop();
    state_->workers.clear();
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
    if (state_->workers.empty())
        startWorkers();
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(
            {address.toStdString(), pixelSize, key, QPointer<QObject>(receiver), std::move(done)});
    }
    state_->wake.notify_one();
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
    const QRectF target = boundingRect();
    QPainterPath circle;
    circle.addEllipse(target);
    paintCovering(*painter, target, image_, circle);
}

}  // namespace velnor
