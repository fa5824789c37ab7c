#include "workspace/viewmodels/conversation/structured_block_list_model.h"

#include <algorithm>

#include "workspace/viewmodels/conversation/message_body_format.h"

namespace velnor {

namespace md = structured_markdown;

void StructuredBlockListModel::setText(const QString& text) {
    if (text == text_)
        return;
    // The lines before the old text's last line feed still stand when the text only grew.
    const bool grown =
        settledLength_ <= text.size() &&
        QStringView(text).first(settledLength_) == QStringView(text_).first(settledLength_);
    if (!grown) {
        settledLength_ = 0;
        settledBlocks_ = 0;
    }
    text_ = text;
    emit textChanged();

    // Only the text after the settled lines is parsed; its blocks follow the settled ones.
    const QByteArray rest = QStringView(text_).sliced(settledLength_).toUtf8();
    auto parsed = md::parse(std::string_view(rest.constData(), rest.size()));
    const std::size_t total = settledBlocks_ + parsed.size();

    // Announce the differences: blocks changed in place, then those added or gone at the end.
    const std::size_t common = std::min(total, blocks_.size());
    for (std::size_t i = settledBlocks_; i < common; ++i) {
        auto& block = parsed[i - settledBlocks_];
        if (block == blocks_[i].block)
            continue;
        blocks_[i] = {std::move(block), {}};
        const auto at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
    const int countBefore = count();
    if (total > blocks_.size()) {
        beginInsertRows({}, countBefore, static_cast<int>(total) - 1);
        for (std::size_t i = blocks_.size(); i < total; ++i)
            blocks_.push_back({std::move(parsed[i - settledBlocks_]), {}});
        endInsertRows();
    } else if (total < blocks_.size()) {
        beginRemoveRows({}, static_cast<int>(total), countBefore - 1);
        blocks_.resize(total);
        endRemoveRows();
    }
    // The next settled text: up to the last line feed. Its blocks are all but the one of the
    // last line, if that line is not blank.
    const qsizetype lastFeed = text_.lastIndexOf(QLatin1Char('\n'));
    if (lastFeed >= settledLength_) {
        const QByteArray open = QStringView(text_).sliced(lastFeed + 1).toUtf8();
        settledBlocks_ =
            blocks_.size() - md::parse(std::string_view(open.constData(), open.size())).size();
        settledLength_ = lastFeed + 1;
    }
    if (count() != countBefore)
        emit countChanged();
}

int StructuredBlockListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant StructuredBlockListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto& shown = blocks_[row];
    const auto& block = shown.block;
    switch (role) {
        case KindRole:
            return int(block.kind);
        case KindNameRole:
            return QString::fromUtf8(md::kindName(block.kind));
        case MarkerRole:
            return QString::fromStdString(block.marker);
        case TextRole:
            return QString::fromStdString(block.text);
        case StyledTextRole:
            // Built when a view first asks, then kept with the block.
            if (shown.styledText.isNull())
                shown.styledText = message_body::blockStyledText(block.text);
            return shown.styledText;
        case ExtraTopPaddingRole:
            return md::extraTopPadding(row, block.kind);
        default:
            return {};
    }
}

QHash<int, QByteArray> StructuredBlockListModel::roleNames() const {
    return {{KindRole, "kind"},
            {KindNameRole, "kindName"},
            {MarkerRole, "marker"},
            {TextRole, "text"},
            {StyledTextRole, "styledText"},
            {ExtraTopPaddingRole, "extraTopPadding"}};
}

}  // namespace velnor
