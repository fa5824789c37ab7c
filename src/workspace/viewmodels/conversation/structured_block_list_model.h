#pragma once

// The blocks of a structured answer as a list model over its text. Blocks are lines, so the text
// before its last line feed gives the same blocks however the answer goes on: as an answer
// streams in, only its last line is parsed again, and only the blocks that really changed are
// announced (usually the last one changed, sometimes one more inserted). A view keeps the items
// of every finished block.
//
//   StructuredBlockListModel { id: blocks; text: row.text }
//   Repeater { model: blocks; delegate: ... required property string styledText ... }

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "core/models/structured_markdown.h"

namespace velnor {

class StructuredBlockListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    // What a block is: the `kind` role.
    enum class BlockKind {
        Title = int(structured_markdown::Block::Kind::title),
        Section = int(structured_markdown::Block::Kind::section),
        Bullet = int(structured_markdown::Block::Kind::bullet),
        Numbered = int(structured_markdown::Block::Kind::numbered),
        Paragraph = int(structured_markdown::Block::Kind::paragraph),
    };
    Q_ENUM(BlockKind)

    // The names and values of message_body::structuredBlocks.
    enum Role {
        KindRole = Qt::UserRole + 1,
        KindNameRole,
        MarkerRole,
        TextRole,
        StyledTextRole,
        ExtraTopPaddingRole,
    };

    explicit StructuredBlockListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    QString text() const { return text_; }
    void setText(const QString& text);
    int count() const { return static_cast<int>(blocks_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

  signals:
    void textChanged();
    void countChanged();

  private:
    struct Shown {
        structured_markdown::Block block;
        mutable QString styledText;  // built when a view first asks
    };

    QString text_;
    std::vector<Shown> blocks_;
    // The text up to and with its last line feed, and how many blocks it gave.
    qsizetype settledLength_ = 0;
    std::size_t settledBlocks_ = 0;
};

}  // namespace velnor
