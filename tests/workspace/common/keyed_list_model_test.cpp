/*
 * Feeds whole lists to a keyed list model and checks that it turns each difference into the right
 * row signals, then checks a table-driven variant and a filtering, sorting proxy. Lists are
 * written as short strings, parsed into rows, applied, and turned back into strings for
 * comparison. A recorder rebuilds its own copy of the rows from the signals alone, so a wrong
 * range or order leaves a copy that differs from the model. Qt's model tester runs beside most
 * tests; where it reports by warning, a message handler collects the text and the test ends by
 * expecting none.
 */
#include "workspace/viewmodels/common/keyed_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <random>
#include <set>

#include "workspace/viewmodels/common/row_filter_proxy_model.h"

namespace velnor {
namespace {

struct Row {
    QString id;
    QString text;

    QString key() const { return id; }
    // Compares id and text, so "b" and "b:grown" share a key but are unequal rows. The random test
    // predicts its change signals from this.
    bool operator==(const Row&) const = default;
};

class RowModel final : public KeyedListModel<Row> {
  public:
    // Starting above Qt::UserRole keeps these numbers clear of Qt's own roles.
    enum Role { idRole = Qt::UserRole + 1, textRole };

    QHash<int, QByteArray> roleNames() const override {
        return {{idRole, "id"}, {textRole, "text"}};
    }

  protected:
    QVariant roleData(const Row& row, int role) const override {
        switch (role) {
            case idRole:
                return row.id;
            case textRole:
            case Qt::DisplayRole:
                return row.text;
            default:
                return {};
        }
    }
};

// "a b:grown c" is rows a, b and c whose text is their key, except b's, which is "grown".
std::vector<Row> rows(const QString& written) {
    std::vector<Row> result;
    // Skipping empty parts makes "" parse to no rows instead of one row with an empty key.
    for (const QString& item : written.split(' ', Qt::SkipEmptyParts)) {
        const auto parts = item.split(':');
        result.push_back({parts[0], parts.size() > 1 ? parts[1] : parts[0]});
    }
    return result;
}

// The inverse of rows() for keys and texts without spaces or colons. A text equal to its key is
// left out, so "b:b" comes back as "b".
QString written(const std::vector<Row>& list) {
    QStringList items;
    for (const auto& row : list)
        items << (row.text == row.id ? row.id : row.id + ':' + row.text);
    return items.join(' ');
}

// Every warning the model tester (or anything else) prints fails the test that caught it.
class WarningCapture {
  public:
    // Qt has one message handler for the whole process. The one in place is kept and put back by
    // the destructor, so captures that overlap must be strictly nested.
    WarningCapture() { previous_ = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    // Hands over the messages and leaves the list empty. The list outlives the capture, so
    // messages not taken here would turn up in the next test's take().
    QStringList take() { return std::exchange(messages(), {}); }

  private:
    static QStringList& messages() {
        // The handler is a plain function pointer with no object attached, so the list it fills
        // has to be static.
        static QStringList list;
        return list;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            messages() << message;
    }
    QtMessageHandler previous_;
};

// The model's announcements as text, and a copy of its rows kept only from those announcements.
class Recorder {
  public:
    // The connections have no context object and last as long as the model. A recorder is
    // therefore declared after its model, which must emit none of these signals once the recorder
    // is gone.
    explicit Recorder(QAbstractItemModel& model) : model_(model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             events << QStringLiteral("insert %1-%2").arg(first).arg(last);
                             // Rows are read while the signal is being delivered, so the model
                             // must already hold them. Going upwards keeps each insert position
                             // valid in the copy.
                             for (int row = first; row <= last; ++row)
                                 shadow.insert(shadow.begin() + row, read(row));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             events << QStringLiteral("remove %1-%2").arg(first).arg(last);
                             // Qt's last row is inclusive while erase() stops before its end,
                             // hence the + 1.
                             shadow.erase(shadow.begin() + first, shadow.begin() + last + 1);
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                events << QStringLiteral("move %1-%2 -> %3").arg(first).arg(last).arg(destination);
                std::vector<Row> moved(shadow.begin() + first, shadow.begin() + last + 1);
                shadow.erase(shadow.begin() + first, shadow.begin() + last + 1);
                // Qt gives the destination in the numbering from before the move. For "move 0-0 ->
                // 4" on a b c d, erasing a leaves three rows, so the insert goes to 4 - 1 = 3 and
                // gives b c d a. A move upwards, such as "move 3-3 -> 0", needs no correction.
                const int at = destination > last ? destination - (last - first + 1) : destination;
                shadow.insert(shadow.begin() + at, moved.begin(), moved.end());
            });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             events << QStringLiteral("change %1-%2").arg(from.row()).arg(to.row());
                             for (int row = from.row(); row <= to.row(); ++row) {
                                 // A key is logged once per announcement, so a row announced twice
                                 // appears twice.
                                 changedKeys << read(row).id;
                                 shadow[static_cast<std::size_t>(row)] = read(row);
                             }
                         });
        // Both a reset and a layout change are logged as RESET, and the copy is left as it was.
        // Either one shows up as an unexpected event.
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { events << QStringLiteral("RESET"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged,
                         [this] { events << QStringLiteral("RESET"); });
    }

    // Only the logs are emptied. The copy stays, because later signals describe changes to the
    // rows already in it.
    void clear() {
        events.clear();
        changedKeys.clear();
    }

    QStringList events;
    QStringList changedKeys;
    std::vector<Row> shadow;

  private:
    // Goes through index() and data() as a view would, not through the model's own row list.
    Row read(int row) const {
        return {model_.index(row, 0).data(RowModel::idRole).toString(),
                model_.index(row, 0).data(RowModel::textRole).toString()};
    }
    QAbstractItemModel& model_;
};

struct Case {
    const char* name;
    QString before;
    QString after;
    QStringList events;
    // Empty means that `after` is expected. A case that ends with no rows still works, since its
    // `after` is empty too.
    QString final = {};  // when not `after`
};

TEST(KeyedListModel, AppliesAListByKeyWithTheFewestRowSignals) {
    // The "all at once" case shows why the order of signals matters. From a b c d e, removing row
    // 3 gives a b c e, moving row 1 to 4 gives a c e b, inserting at 1 gives a x c e b, and only
    // then is c at row 2, where its change is announced. Removing runs from the back lets 4, 2 and
    // 0 keep their original positions.
    const std::vector<Case> cases = {
        {"fills an empty list", "", "a b c", {"insert 0-2"}},
        {"appends", "a b c", "a b c d e", {"insert 3-4"}},
        {"a streamed row grows", "a b c", "a b:grown c", {"change 1-1"}},
        {"neighbouring changes are one signal", "a b c d", "a b:1 c:1 d", {"change 1-2"}},
        {"removes a run", "a b c d", "a d", {"remove 1-2"}},
        {"removes runs from the back",
         "a b c d e",
         "b d",
         {"remove 4-4", "remove 2-2", "remove 0-0"}},
        {"moves the first row last", "a b c d", "b c d a", {"move 0-0 -> 4"}},
        {"moves the last row first", "a b c d", "d a b c", {"move 3-3 -> 0"}},
        {"all at once",
         "a b c d e",
         "a x c:changed e b",
         {"remove 3-3", "move 1-1 -> 4", "insert 1-1", "change 2-2"}},
        {"empties", "a b c", "", {"remove 0-2"}},
        {"replaces every row without a reset", "a b c", "x y", {"remove 0-2", "insert 0-1"}},
        {"the same list says nothing", "a b c", "a b c", {}},
        {"a repeated key keeps its first row", "a b", "a b a:again", {}, "a b"},
        {"an empty list filled with a repeated key keeps its first row",
         "",
         "a b a:again c",
         {"insert 0-2"},
         "a b c"},
    };
    for (const auto& c : cases) {
        WarningCapture warnings;
        RowModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        Recorder recorder(model);
        model.apply(rows(c.before));
        // Drops the signals of the first list, so only the step from `before` to `after` is
        // compared.
        recorder.clear();
        model.apply(rows(c.after));
        EXPECT_EQ(recorder.events, c.events) << c.name;
        EXPECT_EQ(written(model.rows()), c.final.isEmpty() ? c.after : c.final) << c.name;
        EXPECT_EQ(written(recorder.shadow), written(model.rows())) << c.name;
        EXPECT_EQ(warnings.take(), QStringList()) << c.name;
    }
}

TEST(KeyedListModel, AnnouncesItsCountOnlyWhenItChanges) {
    RowModel model;
    QSignalSpy count(&model, &KeyedListModelBase::countChanged);
    model.apply(rows("a b"));
    // Reorders the rows and changes a text but keeps two of them, so the count stays silent.
    model.apply(rows("b:1 a"));
    EXPECT_EQ(count.count(), 1);
    model.apply(rows("b"));
    EXPECT_EQ(count.count(), 2);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.rowOf("b"), 0);
    EXPECT_EQ(model.rowOf("a"), std::nullopt);
}

// Random edits, checked by the model tester and by replaying the signals onto a copy: whatever
// the edit, the copy ends equal to the model, and exactly the surviving rows whose value changed
// are announced as changed. Every other round keeps the order and adds nothing (a filter
// narrowing, rows relabelled in place), which the model applies without looking keys up.
TEST(KeyedListModel, RandomEditsKeepTheSignalsTrue) {
    WarningCapture warnings;
    RowModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    Recorder recorder(model);
    // A fixed seed makes a failing round come up again on the next run with the same standard
    // library.
    std::mt19937 random(20261217);
    std::vector<Row> current;
    for (int round = 0; round < 400; ++round) {
        std::vector<Row> next;
        // Odd rounds drop about a quarter of the rows and redraw the text of about a third of the
        // rest. A redrawn text can equal the old one.
        if (round % 2 == 1) {
            for (const auto& row : current)
                if (random() % 4 != 0)
                    next.push_back(
                        {row.id, random() % 3 == 0 ? QString::number(random() % 3) : row.text});
        } else {
            // Even rounds shuffle thirty distinct keys and keep between none and all of them,
            // which mixes new, missing, moved and surviving rows in one edit.
            std::vector<QString> pool;
            for (int k = 0; k < 30; ++k)
                pool.push_back(QString::number(k));
            std::shuffle(pool.begin(), pool.end(), random);
            pool.resize(std::uniform_int_distribution<std::size_t>(0, pool.size())(random));
            for (const auto& key : pool)
                next.push_back({key, QString::number(random() % 3)});
        }
        std::set<QString> expectChanged;
        for (const auto& row : next) {
            const auto old = std::find_if(current.begin(), current.end(),
                                          [&](const Row& r) { return r.id == row.id; });
            // A new row is not expected here, since its value arrives with the insert, and neither
            // is a row that only moved.
            if (old != current.end() && !(*old == row))
                expectChanged.insert(row.id);
        }
        recorder.clear();
        model.apply(next);
        ASSERT_EQ(written(model.rows()), written(next)) << round;
        ASSERT_EQ(written(recorder.shadow), written(next)) << round;
        ASSERT_FALSE(recorder.events.contains("RESET")) << round;
        const QStringList changed = recorder.changedKeys;
        ASSERT_EQ(std::set<QString>(changed.begin(), changed.end()), expectChanged) << round;
        // The set comparison above hides duplicates: a key announced twice still gives the same
        // set, but the sizes differ, 2 against 1.
        ASSERT_EQ(static_cast<std::size_t>(changed.size()), expectChanged.size()) << round;
        current = next;
    }
    EXPECT_EQ(warnings.take(), QStringList());
}

// The paths a long conversation takes on every streamed delta stay one signal each.
TEST(KeyedListModel, TenThousandRowsAppendAndUpdateOneRowWithOneSignal) {
    RowModel model;
    std::vector<Row> list;
    for (int i = 0; i < 10'000; ++i)
        list.push_back({QString::number(i), QStringLiteral("message")});
    model.apply(list);
    Recorder recorder(model);
    // The recorder was attached after the first list, so its copy is filled by hand. Without this,
    // the later row numbers would point outside it.
    recorder.shadow = model.rows();

    list.push_back({QStringLiteral("new"), QStringLiteral("…")});
    model.apply(list);
    list.back().text = QStringLiteral("… and more");
    model.apply(list);
    list[5'000].text = QStringLiteral("edited");
    model.apply(list);
    EXPECT_EQ(recorder.events,
              QStringList({"insert 10000-10000", "change 10000-10000", "change 5000-5000"}));
    EXPECT_EQ(written(recorder.shadow), written(model.rows()));
}

// Roles declared once: the table names them in order and reads each from the row, a member or a
// computed value; a role it does not hold reads as nothing.
TEST(KeyedRowsModel, ServesTheRolesOfItsTable) {
    static const RoleTable<Row> roles{
        {"id", &Row::id},
        {"text", &Row::text},
        {"shout", [](const Row& row) { return QVariant(row.text.toUpper()); }},
    };
    KeyedRowsModel<Row> model(roles);
    // Fatal mode aborts at the first inconsistency, so this test needs no warning capture.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.apply(rows("a b:grown"));
    const auto names = model.roleNames();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.value(roles.role("text")), "text");
    EXPECT_EQ(roles.role("missing"), -1);
    const auto at = [&](int row, const char* role) {
        return model.data(model.index(row), roles.role(role)).toString();
    };
    EXPECT_EQ(at(1, "id"), "b");
    EXPECT_EQ(at(1, "shout"), "GROWN");
    // A number outside the table and a standard Qt role both read as invalid. Unlike RowModel,
    // there is no fallback for Qt::DisplayRole.
    EXPECT_FALSE(model.data(model.index(0), Qt::UserRole + 4).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.apply(rows("a b:again"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(at(1, "shout"), "AGAIN");
}

TEST(RowFilterProxyModel, FiltersAndSortsWhileTheSourceChangesRowByRow) {
    WarningCapture warnings;
    RowModel source;
    RowFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    QAbstractItemModelTester tester(&proxy,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    const auto shown = [&] {
        QStringList ids;
        for (int row = 0; row < proxy.rowCount(); ++row)
            ids << proxy.index(row, 0).data(RowModel::idRole).toString();
        return ids.join(' ');
    };
    QSignalSpy count(&proxy, &RowFilterProxyModel::countChanged);

    source.apply(rows("a:3 b:-1 c:2 d:1"));
    EXPECT_EQ(shown(), "a b c d") << "no predicate, no comparator: the source as it is";

    proxy.setRowPredicate(source, [](const Row& row) { return !row.text.startsWith('-'); });
    EXPECT_EQ(shown(), "a c d");
    // Texts compare as strings: "1" for d, "2" for c, "3" for a. That reverses the source order
    // while b stays hidden.
    proxy.setRowComparator(source, [](const Row& l, const Row& r) { return l.text < r.text; });
    EXPECT_EQ(shown(), "d c a");

    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    source.apply(rows("a:3 b:-1 c:2 d:1 e:0"));
    EXPECT_EQ(shown(), "e d c a");
    // "2x" sorts after "2" and still before "3", so c stays at proxy row 2 and the edit must
    // arrive as a single change there.
    source.apply(rows("a:3 b:-1 c:2x d:1 e:0"));  // c grows in place, keeps its rank
    EXPECT_EQ(shown(), "e d c a");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    source.apply(rows("a:3 b:0 c:2x e:0"));  // b shows up, d goes
    EXPECT_EQ(shown().split(' ').size(), 4);
    // b and e now both have the text "0", so their order is left open and only the last two rows
    // are fixed.
    EXPECT_EQ(shown().split(' ').mid(2), QStringList({"c", "a"}));
    EXPECT_EQ(reset.count(), 0);

    proxy.setComparator({});
    EXPECT_EQ(shown(), "a b c e");
    proxy.setPredicate({});
    EXPECT_EQ(proxy.count(), 4);
    // Filling the source, hiding b and adding e each change the count. It is a lower bound because
    // swapping d for b may pass through another count on the way.
    EXPECT_GE(count.count(), 3);
    EXPECT_EQ(warnings.take(), QStringList());
}

}  // namespace
}  // namespace velnor
