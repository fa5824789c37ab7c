#pragma once

// Pictures cut to a shape by painting, for the software renderer, which has no shaders to round
// an Image's corners. `paintCovering` is the one drawing of a cut picture (the remote avatars use
// it too); `RoundedPicture` is a local image read in the background like an Image with
// `asynchronous` set and no cache, drawn filling its box, cropped and cut to a rounded rectangle.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QSize>
#include <QUrl>
#include <memory>

#include "core/platform/concurrency/task.h"

class QPainter;

namespace velnor {

// Draws `image` scaled to cover `target`, keeping its aspect ratio and centred, clipped to
// `shape`: a picture that is not of the target's shape is cropped.
void paintCovering(QPainter& painter, const QRectF& target, const QImage& image,
                   const QPainterPath& shape);

// The size an Image with `sourceSize` and the crop fill decodes a picture of `original` at: the
// smaller ratio to the requested sides grows to cover both. An invalid size reads it whole.
QSize coveringDecodeSize(QSize original, QSize requested);

class RoundedPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Image.Null, Image.Ready, Image.Loading and Image.Error, with the same values.
    Q_PROPERTY(int status READ status NOTIFY statusChanged)

  public:
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };

    explicit RoundedPicture(QQuickItem* parent = nullptr);
    ~RoundedPicture() override;

    QUrl source() const { return source_; }
    void setSource(const QUrl& source);
    QSize sourceSize() const { return sourceSize_; }
    void setSourceSize(QSize size);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    int status() const { return status_; }

    void paint(QPainter* painter) override;

  signals:
    void sourceChanged();
    void sourceSizeChanged();
    void radiusChanged();
    void statusChanged();

  protected:
    void componentComplete() override;
    bool event(QEvent* event) override;

  private:
    struct Reading;

    void load();
    void setStatus(Status status);

    QUrl source_;
    QSize sourceSize_;
    qreal radius_ = 0;
    Status status_ = Null;
    QImage image_;
    std::shared_ptr<Reading> reading_;  // the load in flight, or the last one
    Task<void> worker_;
};

}  // namespace velnor
