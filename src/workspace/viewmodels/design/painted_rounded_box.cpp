#include "workspace/viewmodels/design/painted_rounded_box.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <algorithm>

namespace velnor {

namespace {

struct Look {
    QSizeF size;
    qreal radius = 0;
    QColor color;
    qreal borderWidth = 0;
    QColor borderColor;
};

// The rounded rectangle `inset` in from the box's edge.
QPainterPath roundedPath(const Look& look, qreal inset) {
    QPainterPath path;
    const QRectF box = QRectF(QPointF(0, 0), look.size).adjusted(inset, inset, -inset, -inset);
    if (box.width() <= 0 || box.height() <= 0)
        return path;
    const qreal r = std::max<qreal>(
        0, std::min({look.radius, look.size.width() / 2, look.size.height() / 2}) - inset);
    path.addRoundedRect(box, r, r);
    return path;
}

class Node : public QSGRenderNode {
  public:
    explicit Node(QQuickWindow* window) : window_(window) {}
    Look look;

    void render(const RenderState* state) override {
        // The region left to draw in: empty when clipping parents leave nothing of the box in
        // view, and then nothing is painted (an empty region set as the clip would clip nothing).
        const QRegion* region = state->clipRegion();
        if (region && region->isEmpty())
            return;
        auto* painter = static_cast<QPainter*>(window_->rendererInterface()->getResource(
            window_, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        if (region)
            painter->setClipRegion(*region, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::Antialiasing);
        if (look.color.alpha() > 0)
            painter->fillPath(roundedPath(look, 0), look.color);
        if (look.borderWidth > 0 && look.borderColor.alpha() > 0) {
            // Stroked along a path half its width in, so it lies inside the edge.
            QPen pen(look.borderColor, look.borderWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->strokePath(roundedPath(look, look.borderWidth / 2), pen);
        }
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), look.size).adjusted(-1, -1, 1, 1); }

  private:
    QQuickWindow* window_;
};

}  // namespace

PaintedRoundedBox::PaintedRoundedBox(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

void PaintedRoundedBox::set(qreal& field, qreal value) {
    if (field == value)
        return;
    field = value;
    update();
    emit changed();
}

void PaintedRoundedBox::set(QColor& field, const QColor& value) {
    if (field == value)
        return;
    field = value;
    update();
    emit changed();
}

void PaintedRoundedBox::setRadius(qreal radius) {
    set(radius_, radius);
}
void PaintedRoundedBox::setColor(const QColor& color) {
    set(color_, color);
}
void PaintedRoundedBox::setBorderWidth(qreal width) {
    set(borderWidth_, width);
}
void PaintedRoundedBox::setBorderColor(const QColor& color) {
    set(borderColor_, color);
}

void PaintedRoundedBox::geometryChange(const QRectF& next, const QRectF& last) {
    QQuickItem::geometryChange(next, last);
    if (next.size() != last.size())
        update();
}

QSGNode* PaintedRoundedBox::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // Only the software renderer paints with a QPainter; the shader renderers draw RoundedBox's
    // Rectangle instead.
    if (!window() ||
        window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software ||
        width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<Node*>(old);
    if (!node)
        node = new Node(window());
    node->look = {size(), radius_, color_, borderWidth_, borderColor_};
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

}  // namespace velnor
