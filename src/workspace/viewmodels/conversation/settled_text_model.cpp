#include "workspace/viewmodels/conversation/settled_text_model.h"

#include <QTextLayout>
#include <QTextOption>

namespace velnor {

void SettledTextModel::setText(const QString& text) {
    if (text == text_)
        return;
    // Grown at its end: the settled pieces still stand.
    const bool grown = settled_ <= text.size() &&
                       QStringView(text).first(settled_) == QStringView(text_).first(settled_);
    text_ = text;
    emit textChanged();
    update(!grown);
}

void SettledTextModel::setFont(const QFont& font) {
    if (font == font_)
        return;
    font_ = font;
    emit fontChanged();
    update(true);
}

void SettledTextModel::setWidth(qreal width) {
    if (qFuzzyCompare(width + 1, width_ + 1))
        return;
    width_ = width;
    emit widthChanged();
    update(true);
}

QList<qsizetype> SettledTextModel::lineStarts(const QString& text) const {
    // As a Text item lays out plain text: line feeds as line separators, wrapped at word
    // boundaries or anywhere, with the design metrics of its default rendering.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    QList<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width_);
        starts.append(line.textStart());
    }
    layout.endLayout();
    return starts;
}

void SettledTextModel::update(bool restart) {
    const int countBefore = count();
    if (restart && !pieces_.isEmpty()) {
        beginResetModel();
        pieces_.clear();
        settled_ = 0;
        endResetModel();
    }
    settled_ = std::min(settled_, text_.size());
    QString tail = text_.mid(settled_);
    if (width_ > 0 && tail.size() >= kMeasuredLength) {
        const auto starts = lineStarts(tail);
        if (starts.size() > kOpenLines) {
            // Every line but the last is complete: more text can only change the last one. The
            // tail keeps a character, so it never stands for a line as an empty Text item.
            qsizetype cut = starts.back();
            if (cut >= tail.size())
                cut = starts.at(starts.size() - 2);
            QString piece = tail.left(cut);
            if (piece.endsWith(QLatin1Char('\n')))
                piece.chop(1);
            beginInsertRows({}, count(), count());
            pieces_.append(piece);
            settled_ += cut;
            endInsertRows();
            tail = text_.mid(settled_);
        }
    }
    if (tail != tail_) {
        tail_ = tail;
        emit tailChanged();
    }
    if (count() != countBefore)
        emit countChanged();
}

int SettledTextModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SettledTextModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        role != PieceRole)
        return {};
    return pieces_.at(index.row());
}

QHash<int, QByteArray> SettledTextModel::roleNames() const {
    return {{PieceRole, "piece"}};
}

}  // namespace velnor
