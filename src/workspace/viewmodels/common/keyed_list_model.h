#pragma once

// The list model every list view reads: a view model hands it the whole new list, and the model
// works out, by each row's key, which rows were removed, moved, inserted or changed, and tells the
// view exactly that. It never resets, so a view keeps its scroll position, selection and delegate
// state, and a streamed message that grows repaints one row.
//
// A row is a value type with `key()` (hashable, unique within a list) and `operator==` over
// everything the view shows: a row whose key survives and whose value differs gives one
// `dataChanged` for it. Appending, updating rows in place and removing one run of rows cost time
// linear in the list; each further run of removed rows and each moved row adds a shift of the rows
// behind it, and the fewest moves are used (the longest run of rows already in order stays put).
//
// A row's roles are declared once, in a RoleTable beside the row type: each role a name and the
// member (or function) that gives its value. KeyedRowsModel serves a table's roles; a model with
// roles it computes otherwise overrides roleNames() and roleData() itself.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velnor {

// The part Qt's meta-object system sees: the row count as a QML property.
class KeyedListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

  signals:
    void countChanged();
};

namespace keyed_list_detail {

// Marks the members of one longest strictly increasing subsequence of `values`.
inline std::vector<bool> longestIncreasing(const std::vector<std::size_t>& values) {
    std::vector<std::size_t> tails;  // index into values of the smallest tail per length
    std::vector<std::ptrdiff_t> previous(values.size(), -1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), values[i],
                             [&](std::size_t t, std::size_t v) { return values[t] < v; });
        if (at != tails.begin())
            previous[i] = static_cast<std::ptrdiff_t>(*std::prev(at));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> member(values.size(), false);
    for (auto i = tails.empty() ? std::ptrdiff_t{-1} : static_cast<std::ptrdiff_t>(tails.back());
         i >= 0; i = previous[static_cast<std::size_t>(i)])
        member[static_cast<std::size_t>(i)] = true;
    return member;
}

}  // namespace keyed_list_detail

// The roles of a row type, in order: role numbers count from Qt::UserRole + 1.
//
//     inline const RoleTable<ChipRow> kChipRoles{
//         {"title", &ChipRow::title},
//         {"active", &ChipRow::active},
//         {"accessibleValue", [](const ChipRow& row) { return QVariant(row.note()); }},
//     };
template <typename Row>
class RoleTable {
  public:
    struct Role {
        template <typename T>
        Role(const char* roleName, T Row::*member)
            : name(roleName),
              read([member](const Row& row) { return QVariant::fromValue(row.*member); }) {}
        template <typename Read>
        requires(!std::is_member_pointer_v<Read> &&
                 std::is_invocable_r_v<QVariant, Read, const Row&>)
            Role(const char* roleName, Read compute)
            : name(roleName), read(std::move(compute)) {}

        QByteArray name;
        std::function<QVariant(const Row&)> read;
    };

    RoleTable(std::initializer_list<Role> roles) : roles_(roles) {}

    QHash<int, QByteArray> roleNames() const {
        QHash<int, QByteArray> names;
        for (std::size_t i = 0; i < roles_.size(); ++i)
            names.insert(Qt::UserRole + 1 + static_cast<int>(i), roles_[i].name);
        return names;
    }
    QVariant value(const Row& row, int role) const {
        const auto i = static_cast<std::size_t>(role - Qt::UserRole - 1);
        return role > Qt::UserRole && i < roles_.size() ? roles_[i].read(row) : QVariant();
    }
    // The number of the role called `name`; -1 when there is none.
    int role(const QByteArray& name) const {
        for (std::size_t i = 0; i < roles_.size(); ++i) {
            if (roles_[i].name == name)
                return Qt::UserRole + 1 + static_cast<int>(i);
        }
        return -1;
    }

  private:
    std::vector<Role> roles_;
};

template <typename Row>
class KeyedListModel : public KeyedListModelBase {
  public:
    using Key = std::decay_t<decltype(std::declval<const Row&>().key())>;

    using KeyedListModelBase::KeyedListModelBase;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return roleData(rows_[static_cast<std::size_t>(index.row())], role);
    }

    const std::vector<Row>& rows() const { return rows_; }
    const Row& at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    std::optional<int> rowOf(const Key& key) const {
        const auto it = std::find_if(rows_.begin(), rows_.end(),
                                     [&](const Row& row) { return row.key() == key; });
        if (it == rows_.end())
            return std::nullopt;
        return static_cast<int>(it - rows_.begin());
    }

    // Makes `next` the content of the model. A key that appears twice keeps its first row.
    void apply(std::vector<Row> next) { applyChecked(std::move(next), true); }

    // As apply(), for rows whose keys are distinct by how they are made (one row per ID a store
    // already keeps unique): the first fill of a long list skips the search for repeats, which
    // costs as much as making the rows' keys. A debug build still checks.
    void applyDistinct(std::vector<Row> next) {
        assert(!repeatsAKey(next));
        applyChecked(std::move(next), false);
    }

  private:
    void applyChecked(std::vector<Row> next, bool mayRepeat) {
        const int countBefore = rowCount();
        if (rows_.empty() && !next.empty() && !(mayRepeat && repeatsAKey(next))) {
            // The first fill (each visit of a view whose model is made anew): one insert of the
            // whole list, with no row to match.
            beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
            rows_ = std::move(next);
            endInsertRows();
        } else if (std::vector<bool> gone; keepsOrderAndAddsNothing(next, gone)) {
            // The usual change keeps the surviving rows in order and adds none (a filter
            // narrowed, a row updated in place, a timer relabelling): found by one walk over the
            // keys, no hashing.
            removeRuns(gone);
            insertAndUpdate(next, std::vector<bool>(next.size(), true));
        } else {
            applyByKey(next);
        }
        if (rowCount() != countBefore)
            emit countChanged();
    }

  protected:
    // The value of `role` for `row`; roleNames() names the roles.
    virtual QVariant roleData(const Row& row, int role) const = 0;

  private:
    // Hashes each key once and keeps the hash beside it: a hasher that is not noexcept makes the
    // standard library store it, rather than hash a stored key again at each step of a probe.
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return std::hash<Key>{}(key); }
    };
    using Index = std::unordered_map<Key, std::size_t, KeyHash>;

    // Whether two of `rows` share a key: the keys' hashes sorted, keys compared only where hashes
    // meet, with no table of the keys to build.
    static bool repeatsAKey(const std::vector<Row>& rows) {
        std::vector<std::pair<std::size_t, std::size_t>> hashes;
        hashes.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            hashes.emplace_back(KeyHash{}(rows[i].key()), i);
        std::sort(hashes.begin(), hashes.end());
        for (std::size_t first = 0; first < hashes.size();) {
            std::size_t end = first + 1;
            while (end < hashes.size() && hashes[end].first == hashes[first].first)
                ++end;
            for (std::size_t a = first; a < end; ++a)
                for (std::size_t b = a + 1; b < end; ++b)
                    if (rows[hashes[a].second].key() == rows[hashes[b].second].key())
                        return true;
            first = end;
        }
        return false;
    }

    // Whether `next` is the current rows with some left out, in the same order; `gone` then marks
    // the ones left out. Keys are unique in the model, so `next` then holds no repeated key.
    bool keepsOrderAndAddsNothing(const std::vector<Row>& next, std::vector<bool>& gone) const {
        if (next.size() > rows_.size())
            return false;
        gone.assign(rows_.size(), false);
        std::size_t k = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (k < next.size() && rows_[i].key() == next[k].key())
                ++k;
            else
                gone[i] = true;
        }
        return k == next.size();
    }

    void applyByKey(std::vector<Row>& next) {
        Index nextIndex;
        nextIndex.reserve(next.size());
        {
            std::vector<Row> unique;
            bool duplicates = false;
            for (std::size_t i = 0; i < next.size(); ++i) {
                if (!nextIndex.emplace(next[i].key(), i).second)
                    duplicates = true;
            }
            if (duplicates) {
                nextIndex.clear();
                unique.reserve(next.size());
                for (auto& row : next) {
                    if (nextIndex.emplace(row.key(), unique.size()).second)
                        unique.push_back(std::move(row));
                }
                next = std::move(unique);
            }
        }

        // Where each current row goes, as its index in `next`; each key looked up once.
        std::vector<std::size_t> target(rows_.size());
        std::vector<bool> gone(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const auto found = nextIndex.find(rows_[i].key());
            gone[i] = found == nextIndex.end();
            target[i] = gone[i] ? 0 : found->second;
        }
        removeRuns(gone);

        std::vector<std::size_t> rank;
        rank.reserve(rows_.size());
        std::vector<bool> survives(next.size(), false);
        for (std::size_t i = 0; i < target.size(); ++i) {
            if (gone[i])
                continue;
            rank.push_back(target[i]);
            survives[target[i]] = true;
        }
        if (!std::is_sorted(rank.begin(), rank.end()))
            moveIntoOrder(rank, next);

        insertAndUpdate(next, survives);
    }

    // Removes, from the back, each run of rows marked gone, one signal per run. From the back, the
    // marks of the rows in front of a removed run still name the same rows.
    void removeRuns(const std::vector<bool>& gone) {
        std::size_t end = rows_.size();
        while (end > 0) {
            if (!gone[end - 1]) {
                --end;
                continue;
            }
            std::size_t first = end - 1;
            while (first > 0 && gone[first - 1])
                --first;
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                        rows_.begin() + static_cast<std::ptrdiff_t>(end));
            endRemoveRows();
            end = first;
        }
    }

    // Rows outside the longest run already in order move, in target order, each to just after the
    // row that precedes it in the target (or to the top), which leaves every row in its place.
    void moveIntoOrder(const std::vector<std::size_t>& rank, const std::vector<Row>& next) {
        const std::vector<bool> stays = keyed_list_detail::longestIncreasing(rank);
        std::vector<std::size_t> order(rank.size());  // current positions, sorted by target
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
        std::vector<Key> targetKeys;
        std::vector<bool> targetStays;
        targetKeys.reserve(order.size());
        targetStays.reserve(order.size());
        for (const std::size_t position : order) {
            targetKeys.push_back(next[rank[position]].key());
            targetStays.push_back(stays[position]);
        }
        const auto positionOf = [&](const Key& key) {
            return static_cast<std::size_t>(*rowOf(key));
        };
        for (std::size_t t = 0; t < targetKeys.size(); ++t) {
            if (targetStays[t])
                continue;
            const std::size_t from = positionOf(targetKeys[t]);
            const std::size_t to = t == 0 ? 0 : positionOf(targetKeys[t - 1]) + 1;
            if (to == from || to == from + 1)
                continue;
            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {},
                          static_cast<int>(to));
            const auto base = rows_.begin();
            if (from < to)
                std::rotate(base + static_cast<std::ptrdiff_t>(from),
                            base + static_cast<std::ptrdiff_t>(from + 1),
                            base + static_cast<std::ptrdiff_t>(to));
            else
                std::rotate(base + static_cast<std::ptrdiff_t>(to),
                            base + static_cast<std::ptrdiff_t>(from),
                            base + static_cast<std::ptrdiff_t>(from + 1));
            endMoveRows();
        }
    }

    // With the surviving rows in target order, walks `next`: a surviving row that changed takes
    // its new value (one dataChanged per run of changed rows), each run of new rows is inserted.
    void insertAndUpdate(std::vector<Row>& next, const std::vector<bool>& survives) {
        std::ptrdiff_t changedFirst = -1;
        std::ptrdiff_t changedLast = -1;
        const auto flushChanged = [&] {
            if (changedFirst < 0)
                return;
            emit dataChanged(index(static_cast<int>(changedFirst)),
                             index(static_cast<int>(changedLast)));
            changedFirst = changedLast = -1;
        };
        std::size_t position = 0;
        std::size_t k = 0;
        while (k < next.size()) {
            if (survives[k]) {
                Row& row = rows_[position];
                if (!(row == next[k])) {
                    row = std::move(next[k]);
                    if (changedLast != static_cast<std::ptrdiff_t>(position) - 1)
                        flushChanged();
                    if (changedFirst < 0)
                        changedFirst = static_cast<std::ptrdiff_t>(position);
                    changedLast = static_cast<std::ptrdiff_t>(position);
                }
                ++position;
                ++k;
                continue;
            }
            flushChanged();
            std::size_t end = k;
            while (end < next.size() && !survives[end])
                ++end;
            beginInsertRows({}, static_cast<int>(position),
                            static_cast<int>(position + (end - k) - 1));
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position),
                         std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(k)),
                         std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
            endInsertRows();
            position += end - k;
            k = end;
        }
        flushChanged();
    }

    std::vector<Row> rows_;
};

// A keyed list whose roles are one table's. The table must outlive the model (a static one).
template <typename Row>
class KeyedRowsModel final : public KeyedListModel<Row> {
  public:
    explicit KeyedRowsModel(const RoleTable<Row>& roles, QObject* parent = nullptr)
        : KeyedListModel<Row>(parent), roles_(roles) {}

    QHash<int, QByteArray> roleNames() const override { return roles_.roleNames(); }
    const RoleTable<Row>& roles() const { return roles_; }

  protected:
    QVariant roleData(const Row& row, int role) const override { return roles_.value(row, role); }

  private:
    const RoleTable<Row>& roles_;
};

}  // namespace velnor
