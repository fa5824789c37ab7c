#pragma once

// Remote avatar pictures: fetched over https only through the core's fetcher (size and time
// caps, no redirects) on a worker thread, decoded there at display size, and drawn cropped into
// a circle. The composition root owns the service; each `RemoteAvatarImage` item finds it
// through its QML engine (see DesignTheme::attach) and stays empty without one.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

namespace velnor {

class HttpTransport;

class RemoteAvatarService {
  public:
    static constexpr std::size_t kCachedPictures = 64;
    // Pictures whose decoded size would pass this are refused, however small the file.
    static constexpr int kMaxSourceEdge = 8192;
    // Pictures fetched at once.
    static constexpr int kWorkers = 4;

    explicit RemoteAvatarService(std::shared_ptr<HttpTransport> http);
    ~RemoteAvatarService();
    RemoteAvatarService(const RemoteAvatarService&) = delete;
    RemoteAvatarService& operator=(const RemoteAvatarService&) = delete;

    // Calls `done` on the service's thread (the receiver's) with the picture decoded to fill
    // `pixelSize`, or a null image when it cannot be had. Nothing is called once `receiver` is
    // gone.
    void load(const QString& address, QSize pixelSize, QObject* receiver,
              std::function<void(QImage)> done);

    // The bytes of a picture decoded to cover `pixelSize` (cropping is the drawing's), or a null
    // image for anything that is not a picture or is too large.
    static QImage decode(const QByteArray& bytes, QSize pixelSize);

  private:
    struct State;
    void startWorkers();
    std::shared_ptr<State> state_;
};

class RemoteAvatarPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(RemoteAvatarImage)

    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

  public:
    explicit RemoteAvatarPicture(QQuickItem* parent = nullptr);

    QString address() const { return address_; }
    void setAddress(const QString& address);
    bool ready() const { return !image_.isNull(); }

    void paint(QPainter* painter) override;

  signals:
    void addressChanged();
    void readyChanged();

  protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

  private:
    void reload();

    QString address_;
    QImage image_;
    quint64 generation_ = 0;
};

}  // namespace velnor
