// The issue board as its view model decides it: each column's cards, a drop that moves through the
// store and changes only the two columns it touches, a text that is no task ID, the actions that
// do not act yet, and the members' pill.
// First: the core headers, before Qt defines its keywords.
#include <gtest/gtest.h>
#include "core/models/issue_board_operations.h"
#include "core/platform/concurrency/observable.h"
#include "core/stores/workspace/workspace_board_store.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <set>

#include "workspace/viewmodels/board/issue_board_view_model.h"

namespace velnor {
namespace {

// An in-memory store for the view model under test. Tests write to its fields directly, which
// notifies nobody: the view model hears of a change only through announce. Moves go through the
// real board operation, so these tests cover the view model and that operation together.
class FakeBoardStore final : public WorkspaceBoardStore {
  public:
    WorkspaceStoreState current;
    std::vector<WorkspaceMember> members;
    // The features that are open at the start. The list mode is not among them, so it stays closed
    // until a test inserts it.
    std::set<FeatureKey> open{FeatureKey::boardTasks, FeatureKey::boardFilters};
    // Counts every move asked for, including one that changes nothing, so a test can tell a drop
    // the store turned down from one that never reached it.
    int moves = 0;
    // The index exactly as the view model passed it; -1 only until the first move.
    std::int64_t lastIndex = -1;

    ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback) override {
        return observable_.observe(std::move(callback));
    }
    const WorkspaceStoreState& state() const override { return current; }
    std::vector<WorkspaceMember> selectedChannelMembers() const override { return members; }
    bool isAvailable(FeatureKey key) const override { return open.contains(key); }
    // Null means the feature is open; every closed one gives the same reason, which the help texts
    // below spell out.
    std::optional<AvailabilityReason> closedReason(FeatureKey key) const override {
        return open.contains(key) ? std::nullopt : std::optional(AvailabilityReason::notInPlan);
    }
    void moveIssueTask(std::string_view taskID, std::string_view columnID,
                       std::int64_t index) override {
        ++moves;
        lastIndex = index;
        // The qualifier is needed: inside this method the plain name finds the member, not the
        // free function. Observers are told only when the operation reports a change, so an
        // unknown task ID announces nothing.
        if (velnor::moveIssueTask(current.issueColumns, taskID, columnID, index))
            announce(WorkspaceStoreAspect::Kind::board);
    }
    void announce(WorkspaceStoreAspect::Kind kind) {
        observable_.notify(WorkspaceStoreAspect::of(kind));
    }

  private:
    Observable<WorkspaceStoreAspect> observable_;
};

IssueColumn column(std::string id, std::vector<std::string> tasks) {
    IssueColumn c{id, "Column " + id, {}};
    for (auto& t : tasks)
        c.tasks.push_back({t, "Task " + t, IssueTask::Priority::high, "Jul 18",
                           WorkspaceMember::AvatarStyle::teku});
    return c;
}

struct BoardTest : ::testing::Test {
    std::shared_ptr<FakeBoardStore> store = std::make_shared<FakeBoardStore>();
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    // Fill the store's columns before calling this: a card model gets its tester only if its
    // column exists now. The testers watch each model's signals for the rest of the test and abort
    // the run on an inconsistent one, such as a row inserted without notice.
    std::unique_ptr<IssueBoardViewModel> makeBoard() {
        auto board = std::make_unique<IssueBoardViewModel>(store);
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            board->columns(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        for (const auto& row : board->columnRows())
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                row.cards, QAbstractItemModelTester::FailureReportingMode::Fatal));
        return board;
    }
    // The task IDs of one column, in the order shown. The column must be one the board has, since
    // the result of cardsOf is used at once.
    static QStringList tasksOf(const IssueBoardViewModel& board, const QString& column) {
        QStringList out;
        for (const auto& card : board.cardsOf(column)->rows())
            out << card.taskID;
        return out;
    }
};

TEST_F(BoardTest, EveryTaskTheStoreHoldsIsACardOfItsColumn) {
    store->current.issueColumns = {column("todo", {"A", "B"}), column("done", {})};
    auto board = makeBoard();
    ASSERT_EQ(board->columnRows().size(), 2u);
    EXPECT_EQ(board->columnRows()[0].title, "Column todo");
    EXPECT_EQ(board->columnRows()[0].count, 2);
    EXPECT_EQ(board->columnRows()[1].count, 0);
    const auto& card = board->cardsOf("todo")->rows().front();
    EXPECT_EQ(card.title, "Task A");
    EXPECT_EQ(card.priority, "High");
    EXPECT_EQ(card.priorityTint, "priorityHigh");
    EXPECT_EQ(card.ownerAvatar, "teku");
    EXPECT_EQ(card.dueLabel, "Jul 18");

    // A task created elsewhere (a conversation's "Create Task") shows when the store says so.
    store->current.issueColumns[0].tasks.insert(store->current.issueColumns[0].tasks.begin(),
                                                column("x", {"NEW"}).tasks.front());
    // Until this call the view model has no sign of the new task, as the line above wrote straight
    // into the state.
    store->announce(WorkspaceStoreAspect::Kind::board);
    EXPECT_EQ(tasksOf(*board, "todo"), (QStringList{"NEW", "A", "B"}));
}

TEST_F(BoardTest, ADropMovesThroughTheStoreAndChangesTwoColumnsOnly) {
    store->current.issueColumns = {column("one", {"A", "B", "C"}), column("two", {"X"}),
                                   column("three", {"Q"})};
    auto board = makeBoard();
    // The spies start after the board is built, so they count only what the drops cause.
    QSignalSpy columnChanges(board->columns(), &QAbstractItemModel::dataChanged);
    QSignalSpy oneRemoved(board->cardsOf("one"), &QAbstractItemModel::rowsRemoved);
    QSignalSpy twoInserted(board->cardsOf("two"), &QAbstractItemModel::rowsInserted);
    QSignalSpy threeTouched(board->cardsOf("three"), &QAbstractItemModel::dataChanged);
    QSignalSpy threeInserted(board->cardsOf("three"), &QAbstractItemModel::rowsInserted);

    board->drop("A", "two", 0);  // onto X: before it
    EXPECT_EQ(tasksOf(*board, "one"), (QStringList{"B", "C"}));
    EXPECT_EQ(tasksOf(*board, "two"), (QStringList{"A", "X"}));
    EXPECT_EQ(oneRemoved.size(), 1);
    EXPECT_EQ(twoInserted.size(), 1);
    EXPECT_EQ(threeTouched.size() + threeInserted.size(), 0);
    // Adds up the rows each signal spans, so the total is the same whether the change comes as one
    // signal over rows 0 to 1 (1 - 0 + 1 = 2) or as two signals of one row each.
    int columnRowsChanged = 0;  // the two counts
    for (const auto& signal : columnChanges)
        columnRowsChanged +=
            signal.at(1).value<QModelIndex>().row() - signal.at(0).value<QModelIndex>().row() + 1;
    EXPECT_EQ(columnRowsChanged, 2);

    board->drop("C", "two", -1);  // the free area: the end
    EXPECT_EQ(tasksOf(*board, "two"), (QStringList{"A", "X", "C"}));
    board->drop("B", "one", -1);  // the only card onto its own free area
    EXPECT_EQ(tasksOf(*board, "one"), (QStringList{"B"}));

    const int before = store->moves;
    // The view model does not judge task IDs: the text reaches the store, which finds no such task
    // and leaves the columns alone.
    board->drop("dragged in from elsewhere", "one", 0);
    EXPECT_EQ(store->moves, before + 1);
    EXPECT_EQ(tasksOf(*board, "one"), (QStringList{"B"}));
    board->drop("B", "no column", -1);  // an unknown column: not even asked
    EXPECT_EQ(store->moves, before + 1);
}

// Two columns share an ID: a drop on the free area of the second goes to the index of its own
// count, not of the first's.
TEST_F(BoardTest, AFreeAreaDropOnAColumnSharingItsIDTakesThatColumnsCount) {
    store->current.issueColumns = {column("x", {"A", "B", "C", "D", "E"}), column("y", {"T"}),
                                   column("x", {"Q"})};
    auto board = makeBoard();
    ASSERT_EQ(board->columnRows().size(), 3u);
    const QString second = board->columnRows()[2].id;
    // The repeated column gets a row ID of its own; with a plain "x" for both, the drop below
    // could not tell them apart.
    ASSERT_NE(second, QStringLiteral("x"));
    board->drop("T", second, -1);
    // The second "x" holds only Q, so -1 became 1; the first column's count would have given 5.
    EXPECT_EQ(store->lastIndex, 1);
    board->drop("T", QStringLiteral("x"), -1);
    // Five cards and T, which the drop before put into the first "x".
    EXPECT_EQ(store->lastIndex, 6) << "the first column: its own count";
}

// They have no action yet, so even with their features open they say they are not available;
// a feature the snapshot closes gives its own reason.
TEST_F(BoardTest, NewTaskAddTaskAndFiltersSayTheyAreNotAvailableYet) {
    auto board = makeBoard();
    const QString notYet = QStringLiteral(
        ": Not available yet. This part of Velnor isn't finished. Nothing is stored yet.");
    EXPECT_EQ(board->newTaskHelp(), "New task" + notYet);
    EXPECT_EQ(board->addTaskHelp(), "Add task" + notYet);
    EXPECT_EQ(board->filterHelp(), "Board filters" + notYet);
    EXPECT_FALSE(board->showsListSegment());

    // Closes tasks and filters and opens the list mode. Nothing is heard until the announcement,
    // so both changes arrive as one signal.
    store->open.clear();
    store->open.insert(FeatureKey::boardListMode);
    QSignalSpy availability(board.get(), &IssueBoardViewModel::availabilityChanged);
    store->announce(WorkspaceStoreAspect::Kind::capabilities);
    EXPECT_EQ(availability.size(), 1);
    const QString notInPlan =
        QStringLiteral(": Not included in this plan. Ask a workspace owner about upgrading.");
    EXPECT_EQ(board->newTaskHelp(), "New task" + notInPlan);
    EXPECT_EQ(board->addTaskHelp(), "Add task" + notInPlan);
    EXPECT_EQ(board->filterHelp(), "Board filters" + notInPlan);
    EXPECT_TRUE(board->showsListSegment());
    board->setBoardMode(false);
    EXPECT_FALSE(board->boardMode());
    // Appearing returns the board to its board mode, even after the list was chosen.
    board->appear();
    EXPECT_TRUE(board->boardMode());
}

TEST_F(BoardTest, ThePillShowsFourMembersAndCountsTheRest) {
    auto board = makeBoard();
    EXPECT_FALSE(board->showsMembers());
    struct Case {
        int members, shown;
        std::string overflow;
    };
    // Up to the four shown and one past them, and back down.
    for (const auto& c :
         std::vector<Case>{{3, 3, ""}, {4, 4, ""}, {5, 4, "+1"}, {6, 4, "+2"}, {4, 4, ""}}) {
        // Each round replaces all the members under new IDs. The last goes from six to four, so
        // the count of the rest has to become empty again.
        store->members.clear();
        for (int i = 0; i < c.members; ++i)
            store->members.push_back(
                {Uuid::random(), "M" + std::to_string(i), "", {}, {}, false, {}});
        store->announce(WorkspaceStoreAspect::Kind::members);
        EXPECT_TRUE(board->showsMembers()) << c.members;
        EXPECT_EQ(board->members()->rowCount(), c.shown) << c.members;
        EXPECT_EQ(board->memberOverflow().toStdString(), c.overflow) << c.members;
        // The spoken text gives the whole count: with six members the pill shows four and "+2",
        // but this says 6.
        EXPECT_EQ(board->membersAccessibleText(),
                  QString::number(c.members) + " members in this board");
    }
}

}  // namespace
}  // namespace velnor
