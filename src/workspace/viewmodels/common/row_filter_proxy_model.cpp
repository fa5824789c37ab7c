/*
 * Passes filtering and ordering to two replaceable callbacks and reports a count change only when
 * the number of visible rows differs from the last one announced. Model signals and the setters
 * all end in the same check, so several triggers for one change give one signal.
 */
#include "workspace/viewmodels/common/row_filter_proxy_model.h"

namespace velnor {

RowFilterProxyModel::RowFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setDynamicSortFilter(true);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &RowFilterProxyModel::announceCountIfChanged);
    connect(this, &QAbstractItemModel::modelReset, this,
            &RowFilterProxyModel::announceCountIfChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this,
            &RowFilterProxyModel::announceCountIfChanged);
}

void RowFilterProxyModel::setPredicate(Predicate predicate) {
    predicate_ = std::move(predicate);
    refilter();
}

void RowFilterProxyModel::refilter() {
    invalidateFilter();
    announceCountIfChanged();
}

void RowFilterProxyModel::setComparator(Comparator comparator) {
    comparator_ = std::move(comparator);
    // Column -1 gives the source order back.
    if (comparator_) {
        // sort(0) returns early when column 0 is already the sorted one, so without this a
        // replaced comparator would not reorder the rows.
        invalidate();
        sort(0);
    } else {
        sort(-1);
    }
    announceCountIfChanged();
}

bool RowFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return !predicate_ || predicate_(sourceRow, sourceParent);
}

bool RowFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (comparator_)
        return comparator_(left, right);
    // Without a comparator, rows compare by their source position.
    return left.row() < right.row();
}

void RowFilterProxyModel::announceCountIfChanged() {
    const int now = rowCount();
    if (now == lastCount_)
        return;
    lastCount_ = now;
    emit countChanged();
}

}  // namespace velnor
