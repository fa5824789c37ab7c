#include "workspace/viewmodels/calendar/event_chip_picture.h"

#include <QtQml/qqml.h>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QTextOption>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "workspace/viewmodels/design/screen_pixels.h"

namespace velnor {
namespace {

constexpr QChar kEllipsis(0x2026);

// One line laid out as Qt Quick's Text lays out plain text that does not wrap: design metrics,
// line breaks as line separators.
void layOut(QTextLayout& layout, const QString& text, const QFont& font, qreal lineWidth) {
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.clearLayout();
    layout.setText(shown);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(lineWidth);
    line.setPosition({0, 0});
    layout.endLayout();
}

// The longest run of whole characters from the start of `line` narrower than `room`, as Qt's own
// right elision keeps it.
int keptLength(const QTextLayout& layout, const QTextLine& line, qreal room) {
    const int end = line.textStart() + line.textLength();
    int kept = line.textStart();
    for (int at = layout.nextCursorPosition(kept); at > kept && at <= end;
         at = layout.nextCursorPosition(at)) {
        if (line.cursorToX(at) >= room)
            break;
        kept = at;
    }
    return kept;
}

// The chip's rounded fill and its dot at a size and scale, drawn once for all the chips that share
// them (a month's chips share their size and place their dots alike; there are four tints):
// antialiased curves are most of the cost of drawing a chip. Pictures are made where the scene
// graph draws, so each thread keeps its own few.
QImage background(QSizeF size, qreal scale, QColor fill, QColor dot, QRectF dotRect, qreal radius) {
    struct Entry {
        QSizeF size;
        qreal scale;
        QRgb fill, dot;
        QRectF dotRect;
        QImage picture;
    };
    constexpr std::size_t kKept = 8;
    thread_local std::vector<Entry> kept;
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const Entry& entry) {
        return entry.size == size && entry.scale == scale && entry.fill == fill.rgba() &&
               entry.dot == dot.rgba() && entry.dotRect == dotRect;
    });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);  // the most recent first
        return kept.front().picture;
    }
    // The picture ends on the whole pixel past the chip's fractional edge, which it draws where it
    // falls.
    QImage picture(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
        painter.setBrush(dot);
        painter.drawEllipse(dotRect);
    }
    if (kept.size() == kKept)
        kept.pop_back();
    kept.insert(kept.begin(), Entry{size, scale, fill.rgba(), dot.rgba(), dotRect, picture});
    return picture;
}

// Whether `value` is new to `field`, which then holds it.
template <typename T>
bool assign(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

qreal lineHeight(const QTextLayout& layout, const QFont& font) {
    const QTextLine line = layout.lineAt(0);
    return line.isValid() ? line.height() : QFontMetricsF(font).height();
}

}  // namespace

EventChipPicture::EventChipPicture(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    titleLayout_.setCacheEnabled(true);
    timeLayout_.setCacheEnabled(true);
}

void EventChipPicture::setTitle(const QString& title) {
    if (assign(title_, title))
        relayout();
}

void EventChipPicture::setTime(const QString& time) {
    if (assign(time_, time))
        relayout();
}

void EventChipPicture::setFill(const QColor& fill) {
    if (assign(fill_, fill))
        repaint();
}

void EventChipPicture::setDot(const QColor& dot) {
    if (assign(dot_, dot))
        repaint();
}

void EventChipPicture::setInk(const QColor& ink) {
    if (assign(ink_, ink))
        repaint();
}

void EventChipPicture::setSecondaryInk(const QColor& ink) {
    if (assign(secondaryInk_, ink))
        repaint();
}

void EventChipPicture::setTitleFont(const QFont& font) {
    if (assign(titleFont_, font))
        relayout();
}

void EventChipPicture::setTimeFont(const QFont& font) {
    if (assign(timeFont_, font))
        relayout();
}

void EventChipPicture::componentComplete() {
    QQuickItem::componentComplete();
    // The frame the chip is in is scaled to the window: the picture follows the pixels the chip
    // covers on screen.
    if (auto* pixels =
            qobject_cast<ScreenPixels*>(qmlAttachedPropertiesObject<ScreenPixels>(this)))
        connect(pixels, &ScreenPixels::changed, this, [this] {
            if (pictureScale() != pictureScale_)
                repaint();
        });
    relayout();
}

void EventChipPicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    if (newGeometry.width() != oldGeometry.width())
        relayout();
    else
        repaint();
}

void EventChipPicture::itemChange(ItemChange change, const ItemChangeData& value) {
    // A hidden chip (a day with fewer events keeps its chips, hidden) draws no picture at all.
    if (change == ItemVisibleHasChanged) {
        setFlag(ItemHasContents, value.boolValue);
        if (value.boolValue)
            update();
    } else if (change == ItemDevicePixelRatioHasChanged) {
        repaint();
    }
    QQuickItem::itemChange(change, value);
}

void EventChipPicture::relayout() {
    if (!isComponentComplete())
        return;
    const qreal room = width() - kTitleRightInset;
    layOut(titleLayout_, title_, titleFont_, FLT_MAX);
    QTextLine line = titleLayout_.lineAt(0);
    const QString text = titleLayout_.text();
    const bool moreLines = line.textLength() < text.size();
    const int firstLineLength = moreLines ? line.textLength() - 1 : line.textLength();
    const qreal firstLineWidth =
        moreLines ? line.cursorToX(firstLineLength) : line.naturalTextWidth();
    shownTitle_ = text.left(firstLineLength);
    // With no room at all the title is not elided (Qt Quick's Text lays it out unbounded); the
    // chip's edge cuts it.
    if (room > 0 && (moreLines || firstLineWidth > room)) {
        // Only the first line is shown, ended by an ellipsis; the line is cut short where the
        // ellipsis would not fit after it.
        const qreal ellipsis = QFontMetricsF(titleFont_).horizontalAdvance(kEllipsis);
        if (!moreLines || firstLineWidth + ellipsis >= room)
            shownTitle_ = text.left(keptLength(titleLayout_, line, room - ellipsis));
        shownTitle_ += kEllipsis;
        layOut(titleLayout_, shownTitle_, titleFont_, FLT_MAX);
    } else if (moreLines) {
        layOut(titleLayout_, shownTitle_, titleFont_, FLT_MAX);
    }
    titleHeight_ = lineHeight(titleLayout_, titleFont_);
    layOut(timeLayout_, time_, timeFont_, FLT_MAX);
    timeHeight_ = lineHeight(timeLayout_, timeFont_);
    setImplicitHeight(titleHeight_ + kLineGap + timeHeight_ + kVerticalPadding);
    repaint();
}

void EventChipPicture::repaint() {
    pictureStale_ = true;
    emit contentChanged();
    if (flags() & ItemHasContents)
        update();
}

qreal EventChipPicture::pictureScale() const {
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    return kTextureScale * ScreenPixels::onScreenScale(this) * ratio;
}

qreal EventChipPicture::centre(qreal height) {
    return int(std::floor(height)) % 2 ? (height + 1) / 2 : height / 2;
}

qreal EventChipPicture::titleTop() const {
    return centre(height()) - centre(titleHeight_ + kLineGap + timeHeight_);
}

QRectF EventChipPicture::titleRect() const {
    return {kTextX, titleTop(), std::max<qreal>(0, width() - kTitleRightInset), titleHeight_};
}

QSGNode* EventChipPicture::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
    auto* image = static_cast<QSGImageNode*>(node);
    if (width() <= 0 || height() <= 0) {
        delete image;
        return nullptr;
    }
    if (!image) {
        image = window()->createImageNode();
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Linear);
        pictureStale_ = true;
    }
    const qreal scale = pictureScale();
    if (pictureStale_ || scale != pictureScale_) {
        pictureScale_ = scale;
        const qreal radius = std::min({kRadius, width() / 2, height() / 2});
        const qreal top = titleTop();
        const QRectF dot(kDotX, top + centre(titleHeight_) - centre(kDotSize), kDotSize, kDotSize);
        QImage picture = background(size(), scale, fill_, dot_, dot, radius);
        {
            QPainter painter(&picture);  // a copy of the shared fill, drawn on
            painter.scale(scale, scale);
            draw(painter, top);
        }
        image->setTexture(window()->createTextureFromImage(picture));
        // The picture's part that the chip covers, on the chip: its edges fall as a layer's
        // would, where the frame draws the chip's fractional bounds.
        image->setSourceRect(0, 0, width() * scale, height() * scale);
        image->setRect(boundingRect());
        pictureStale_ = false;
    }
    return image;
}

void EventChipPicture::draw(QPainter& painter, qreal top) const {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The raster engine draws a glyph at the quarter pixel at or below its place, where a Text
    // drawn by Qt Quick's software renderer comes out as if at the nearest one (measured against
    // it): half a quarter pixel to the right, the chip's glyphs land where the Text's do. Off by
    // up to a quarter, a line of a wider face such as the rounded Medium drifted from the Text's.
    const qreal x = kTextX + 1 / (8 * std::max<qreal>(painter.transform().m11(), 1e-3));
    painter.setPen(ink_);
    for (const QGlyphRun& run : titleLayout_.glyphRuns())
        painter.drawGlyphRun(QPointF(x, top), run);
    painter.setPen(secondaryInk_);
    for (const QGlyphRun& run : timeLayout_.glyphRuns())
        painter.drawGlyphRun(QPointF(x, top + titleHeight_ + kLineGap), run);
}

}  // namespace velnor
