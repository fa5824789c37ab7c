#pragma once

// One event chip of the calendar, drawn by one item: the tint's pale rounded fill, the tint's dot,
// the title on one line (elided at the right) over the start time. A month shows up to 84 chips
// at once; as a tree of rectangles and texts (and, under the software renderer, an offscreen
// layer each) they cost more than half of the tab's first frame. The parts are placed as Qt
// Quick would place the same rectangles and texts, and the texts are laid out as its Text lays
// them out, so the chip looks the same. The chip is drawn into one picture at twice the pixels it
// covers on screen, shrunk by exactly two: sharp in the scaled frame (a picture at twice the
// chip's own size, shrunk by more than two, left texels unread and thinned the strokes of its
// text), and its rounded edges stay whole under the software renderer. A hidden chip draws none.
//
//   EventChipPicture { width: 120; title: "Standup"; time: "9:00 AM"; fill: ...; dot: ... }

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QQuickItem>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace velnor {

class EventChipPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY contentChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY contentChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY contentChanged)
    Q_PROPERTY(QColor dot READ dot WRITE setDot NOTIFY contentChanged)
    Q_PROPERTY(QColor ink READ ink WRITE setInk NOTIFY contentChanged)
    Q_PROPERTY(QColor secondaryInk READ secondaryInk WRITE setSecondaryInk NOTIFY contentChanged)
    Q_PROPERTY(QFont titleFont READ titleFont WRITE setTitleFont NOTIFY contentChanged)
    Q_PROPERTY(QFont timeFont READ timeFont WRITE setTimeFont NOTIFY contentChanged)
    Q_PROPERTY(qreal radius READ radius CONSTANT)
    // Where the title's first line is drawn, in the chip (for tests and for what sits beside it).
    Q_PROPERTY(QRectF titleRect READ titleRect NOTIFY contentChanged)
    // The title as drawn: elided to the room it has.
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY contentChanged)

  public:
    static constexpr qreal kRadius = 10;
    static constexpr qreal kTextX = 20;
    static constexpr qreal kTitleRightInset = 29;
    static constexpr qreal kDotX = 9;
    static constexpr qreal kDotSize = 6;
    static constexpr qreal kLineGap = 3;
    static constexpr qreal kVerticalPadding = 14;
    static constexpr qreal kTextureScale = 2;

    explicit EventChipPicture(QQuickItem* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString time() const { return time_; }
    void setTime(const QString& time);
    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);
    QColor dot() const { return dot_; }
    void setDot(const QColor& dot);
    QColor ink() const { return ink_; }
    void setInk(const QColor& ink);
    QColor secondaryInk() const { return secondaryInk_; }
    void setSecondaryInk(const QColor& ink);
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    QFont timeFont() const { return timeFont_; }
    void setTimeFont(const QFont& font);
    static qreal radius() { return kRadius; }
    QRectF titleRect() const;
    QString shownTitle() const { return shownTitle_; }

  signals:
    void contentChanged();

  protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;

  private:
    // Lays out both texts again (the title for the width it has) and sets the implicit height.
    void relayout();
    // The picture is out of date: drawn again at the next frame, if shown.
    void repaint();
    // The texts, over the fill and the dot, the title's line at `top`.
    void draw(QPainter& painter, qreal top) const;
    // Texels of the picture to each point of the chip: twice the pixels a point covers on screen.
    qreal pictureScale() const;
    // The vertical middle of a height as Qt Quick's anchors place it: on a whole pixel when the
    // height is odd.
    static qreal centre(qreal height);
    qreal titleTop() const;

    QString title_, time_, shownTitle_;
    QColor fill_{Qt::white}, dot_{Qt::white}, ink_{Qt::black}, secondaryInk_{Qt::black};
    QFont titleFont_, timeFont_;
    QTextLayout titleLayout_, timeLayout_;
    qreal titleHeight_ = 0, timeHeight_ = 0;
    bool pictureStale_ = true;
    qreal pictureScale_ = 0;  // what the picture was drawn at
};

}  // namespace velnor
