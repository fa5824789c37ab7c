#pragma once

// A long plain text as a Text item would wrap it, cut into pieces that stay put while the text
// grows at its end: the settled pieces (whole wrapped lines that no appended character can move)
// and the open tail (the last lines, where the end of the text still wraps anew). A streamed
// answer then shapes and lays out only its tail on each delta instead of the whole answer, and
// the items of the settled pieces are kept as they are.
//
// The pieces are cut where the Text item itself breaks its lines (the same font, width and wrap
// mode, laid out the way it lays out plain text), and a piece that ended with a line break drops
// it, since the next piece starts a line anyway: stacked without spacing, the pieces show exactly
// what one Text item with the whole text shows. Short texts are not measured: they are all tail.
//
//   SettledTextModel { id: pieces; text: row.text; font: tail.font; width: tail.width }
//   Repeater { model: pieces; Text { required property string piece; text: piece } }
//   Text { id: tail; text: pieces.tail }

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QFont>
#include <QString>
#include <QStringList>

namespace velnor {

class SettledTextModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QString tail READ tail NOTIFY tailChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    enum Role { PieceRole = Qt::UserRole + 1 };

    // The tail is measured once it is this long, and settled once it wraps to more lines than
    // kOpenLines: the lines before its last then become one piece.
    static constexpr int kMeasuredLength = 600;
    static constexpr int kOpenLines = 6;

    explicit SettledTextModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    QString text() const { return text_; }
    void setText(const QString& text);
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    qreal width() const { return width_; }
    void setWidth(qreal width);
    QString tail() const { return tail_; }
    int count() const { return static_cast<int>(pieces_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  signals:
    void textChanged();
    void fontChanged();
    void widthChanged();
    void tailChanged();
    void countChanged();

  private:
    // Lays out the tail again, first dropping every piece when `restart` (another font or width,
    // or a text that is not the old one grown).
    void update(bool restart);
    // Where the lines of `text` start when wrapped as the Text item wraps them.
    QList<qsizetype> lineStarts(const QString& text) const;

    QString text_;
    QFont font_;
    qreal width_ = 0;
    QStringList pieces_;
    qsizetype settled_ = 0;  // characters of text_ before the tail
    QString tail_;
};

}  // namespace velnor
