/*
 * Paints ranges read from a list model onto a text document in one font, text colour and fill. A
 * model signal or a new model leads to readChips(), which rebuilds ranges_ and has the document
 * highlighted again; highlightBlock() then takes ranges and style from the owner. A style change
 * skips the reading. The document owns the highlighter, which refers back to this object, so
 * either may be destroyed first.
 */
#include "workspace/viewmodels/composer/mention_chip_highlighter.h"

#include <QAbstractItemModel>
#include <QTextDocument>
#include <algorithm>

namespace velnor {

class MentionChipHighlighter::Highlighter : public QSyntaxHighlighter {
  public:
    Highlighter(QTextDocument* document, const MentionChipHighlighter& owner)
        : QSyntaxHighlighter(document), owner_(owner) {}

  protected:
    void highlightBlock(const QString& text) override {
        const int blockStart = currentBlock().position();
        const int blockEnd = blockStart + static_cast<int>(text.size());
        QTextCharFormat chip;
        chip.setFont(owner_.chipFont_, QTextCharFormat::FontPropertiesAll);
        chip.setForeground(owner_.chipText_);
        chip.setBackground(owner_.chipFill_);
        // Ranges that overlap simply get the chip style twice; a range an edit has not yet
        // caught up with is cut to the text there is.
        for (const auto& [start, end] : owner_.ranges_) {
            // Ranges count from the start of the document, setFormat() from the start of the
            // block. For a block of 5 characters at position 10, the range [8, 12) is cut to [10,
            // 12) and formats 2 characters at offset 0.
            const int from = std::max(start, blockStart);
            const int to = std::min(end, blockEnd);
            if (from < to)
                setFormat(from - blockStart, to - from, chip);
        }
    }

  private:
    const MentionChipHighlighter& owner_;
};

MentionChipHighlighter::MentionChipHighlighter(QObject* parent) : QObject(parent) {}

MentionChipHighlighter::~MentionChipHighlighter() {
    // The document can outlive this object, and its highlighter would then read through a dangling
    // owner_. If the document went first, the pointer is already null and the delete does nothing.
    delete highlighter_.data();
}

void MentionChipHighlighter::setDocument(QQuickTextDocument* document) {
    if (document == document_)
        return;
    document_ = document;
    // Without this the previous document would keep its chips. The delete also nulls the pointer,
    // so restyle() does nothing when there is no text document to attach to.
    delete highlighter_.data();
    if (document_ && document_->textDocument())
        highlighter_ = new Highlighter(document_->textDocument(), *this);
    emit changed();
}

void MentionChipHighlighter::setChips(QAbstractItemModel* chips) {
    if (chips == chips_)
        return;
    // Otherwise the old model would go on starting rereads.
    for (const auto& connection : chipConnections_)
        disconnect(connection);
    chipConnections_.clear();
    chips_ = chips;
    if (chips_) {
        const auto reread = [this] { readChips(); };
        chipConnections_ = {
            connect(chips_, &QAbstractItemModel::modelReset, this, reread),
            connect(chips_, &QAbstractItemModel::rowsInserted, this, reread),
            connect(chips_, &QAbstractItemModel::rowsRemoved, this, reread),
            connect(chips_, &QAbstractItemModel::rowsMoved, this, reread),
            connect(chips_, &QAbstractItemModel::dataChanged, this, reread),
        };
    }
    readChips();
    emit changed();
}

void MentionChipHighlighter::setChipFont(const QFont& font) {
    if (font == chipFont_)
        return;
    chipFont_ = font;
    restyle();
    emit changed();
}

void MentionChipHighlighter::setChipText(const QColor& color) {
    if (color == chipText_)
        return;
    chipText_ = color;
    restyle();
    emit changed();
}

void MentionChipHighlighter::setChipFill(const QColor& color) {
    if (color == chipFill_)
        return;
    chipFill_ = color;
    restyle();
    emit changed();
}

void MentionChipHighlighter::readChips() {
    std::vector<std::pair<int, int>> ranges;
    if (chips_) {
        const auto roles = chips_->roleNames();
        const int startRole = roles.key("start", -1);
        const int endRole = roles.key("end", -1);
        for (int row = 0; row < chips_->rowCount(); ++row) {
            const auto index = chips_->index(row, 0);
            ranges.emplace_back(chips_->data(index, startRole).toInt(),
                                chips_->data(index, endRole).toInt());
        }
    }
    // Model signals also arrive for changes that leave the positions alone; those need no new
    // highlighting of the whole document.
    if (ranges == ranges_)
        return;
    ranges_ = std::move(ranges);
    restyle();
}

void MentionChipHighlighter::restyle() {
    if (highlighter_)
        highlighter_->rehighlight();
}

}  // namespace velnor
