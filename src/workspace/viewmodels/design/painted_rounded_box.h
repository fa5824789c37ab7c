#pragma once

// A rounded rectangle, filled and with an optional border inside its edge, painted by the
// software renderer as one antialiased path at the screen's pixels (RoundedBox draws with it
// there). Qt's own path item paints its shape unclipped once a clipping parent, a scrolled list,
// has moved it wholly out of view: this one paints nothing then.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickItem>

namespace velnor {

class PaintedRoundedBox : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)

  public:
    explicit PaintedRoundedBox(QQuickItem* parent = nullptr);

    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal borderWidth() const { return borderWidth_; }
    void setBorderWidth(qreal width);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);

  signals:
    void changed();

  protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& next, const QRectF& last) override;

  private:
    void set(qreal& field, qreal value);
    void set(QColor& field, const QColor& value);

    qreal radius_ = 0;
    QColor color_ = Qt::transparent;
    qreal borderWidth_ = 0;
    QColor borderColor_ = Qt::transparent;
};

}  // namespace velnor
