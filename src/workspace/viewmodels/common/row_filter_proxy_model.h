#pragma once

// Filtering and sorting for a view that shows part of a list, or the list in another order: the
// view model sets a predicate and a comparator (both plain C++, tested there), and the proxy keeps
// itself current as the source list changes row by row.

#include <QSortFilterProxyModel>
#include <functional>
#include <utility>

#include "workspace/viewmodels/common/keyed_list_model.h"

namespace velnor {

class RowFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    using Predicate = std::function<bool(int sourceRow, const QModelIndex& sourceParent)>;
    using Comparator = std::function<bool(const QModelIndex& left, const QModelIndex& right)>;

    explicit RowFilterProxyModel(QObject* parent = nullptr);

    int count() const { return rowCount(); }

    // An empty predicate accepts every row.
    void setPredicate(Predicate predicate);
    // An empty comparator keeps the source order.
    void setComparator(Comparator comparator);
    // Filters again, for a predicate whose inputs (a search text, say) changed.
    void refilter();

    // Typed forms over a keyed list model's rows; the model must outlive the proxy's use of them.
    template <typename Row, typename Accept>
    void setRowPredicate(const KeyedListModel<Row>& model, Accept accept) {
        setPredicate([&model, accept = std::move(accept)](int row, const QModelIndex&) {
            return accept(model.at(row));
        });
    }
    template <typename Row, typename Less>
    void setRowComparator(const KeyedListModel<Row>& model, Less less) {
        setComparator([&model, less = std::move(less)](const QModelIndex& l, const QModelIndex& r) {
            return less(model.at(l.row()), model.at(r.row()));
        });
    }

  signals:
    void countChanged();

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    void announceCountIfChanged();

    Predicate predicate_;
    Comparator comparator_;
    int lastCount_ = 0;
};

}  // namespace velnor
