#pragma once

// Gives the mention tokens of the composer's editor the chip style (their own font, ink and
// fill) over the editor's plain text. The editor keeps plain text: the style lives in the
// document's layout only, so it is never read back as markup and the caret moves over a token
// as over any text.
//
//   MentionChipHighlighter { document: editor.textDocument; chips: composer.mentionChips; ... }

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <utility>
#include <vector>

class QAbstractItemModel;

namespace velnor {

class MentionChipHighlighter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
    // Rows with the roles "start" and "end": [start, end) in the editor's positions.
    Q_PROPERTY(QAbstractItemModel* chips READ chips WRITE setChips NOTIFY changed)
    Q_PROPERTY(QFont chipFont READ chipFont WRITE setChipFont NOTIFY changed)
    Q_PROPERTY(QColor chipText READ chipText WRITE setChipText NOTIFY changed)
    Q_PROPERTY(QColor chipFill READ chipFill WRITE setChipFill NOTIFY changed)

  public:
    explicit MentionChipHighlighter(QObject* parent = nullptr);
    ~MentionChipHighlighter() override;

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);
    QAbstractItemModel* chips() const { return chips_; }
    void setChips(QAbstractItemModel* chips);
    QFont chipFont() const { return chipFont_; }
    void setChipFont(const QFont& font);
    QColor chipText() const { return chipText_; }
    void setChipText(const QColor& color);
    QColor chipFill() const { return chipFill_; }
    void setChipFill(const QColor& color);

    // The chip ranges as last read from `chips`.
    const std::vector<std::pair<int, int>>& ranges() const { return ranges_; }

  signals:
    void changed();

  private:
    class Highlighter;
    void readChips();
    void restyle();

    QPointer<QQuickTextDocument> document_;
    QPointer<QAbstractItemModel> chips_;
    std::vector<QMetaObject::Connection> chipConnections_;
    // A child of the document, which deletes it when it goes first.
    QPointer<Highlighter> highlighter_;
    std::vector<std::pair<int, int>> ranges_;
    QFont chipFont_;
    QColor chipText_;
    QColor chipFill_;
};

}  // namespace velnor
