/*
 * Checks how WorkspaceStore commits a task to the local issue board, moves it and sends the board
 * to a sync. A commit has to pass tenant, gate and target checks and a save. It is then entered in
 * a ledger keyed by workspace, mount generation and key text, so a repeat is answered without a
 * second insert. The fixture adds a board channel and a plain one to a store and mounts a tenant
 * at generation 7. FakeBoardSync can block or fail a push, which lets tests end the store or the
 * sync while a push is under way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <stdexcept>
#include <unordered_set>

#include "core/models/issue_board_operations.h"
#include "core/platform/text/text.h"
#include "core/stores/workspace/workspace_board_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor {

// The task ledger's key is the store's own type.
struct WorkspaceTaskLedgerProbe {
    using Key = WorkspaceStore::WorkspaceTaskLedgerKey;
};

}  // namespace velnor

namespace velnor::testing_workspace {
namespace {

using Commit = LocalWorkspaceTaskCommit;
using CK = LocalWorkspaceTaskCommit::Kind;

const Uuid kBoardID = Uuid::fromLiteral("B0A4D000-0000-4000-8000-000000000001");
const Uuid kPlainID = Uuid::fromLiteral("B0A4D000-0000-4000-8000-000000000002");

// A board sync that records what it was sent, can fail, and can hold the worker until released.
// Its pulls find nothing.
class FakeBoardSync final : public BoardSyncing {
  public:
    // Sets entered_ before it waits, so a test can tell that the worker is inside the push while
    // it is still held. The document is recorded before the throw, so sentCount includes failed
    // pushes. The stop token is not looked at: a held push ends through release() and not through
    // a stop request.
    void push(const BoardDocument& document, std::stop_token) override {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holding_; });
        sent_.push_back({document.columns, document.updatedAt});
        if (fails_)
            throw std::runtime_error("offline");
    }
    std::optional<BoardDocument> pull(std::stop_token) override { return std::nullopt; }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // entered_ is never set back, so this waits for the object's first push and returns at once
    // after that.
    void waitUntilEntered() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    void fail() {
        std::lock_guard lock(mutex_);
        fails_ = true;
    }
    std::size_t sentCount() {
        std::lock_guard lock(mutex_);
        return sent_.size();
    }
    // Needs at least one push before it, since back() on an empty vector is undefined. It returns
    // a copy, which stays valid after the lock is released.
    std::pair<std::vector<IssueColumn>, Timestamp> lastSent() {
        std::lock_guard lock(mutex_);
        return sent_.back();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool entered_ = false;
    bool fails_ = false;
    std::vector<std::pair<std::vector<IssueColumn>, Timestamp>> sent_;
};

std::size_t taskCount(const WorkspaceStore& store) {
    const auto& columns = store.state().issueColumns;
    return std::accumulate(columns.begin(), columns.end(), std::size_t{0},
                           [](std::size_t n, const IssueColumn& c) { return n + c.tasks.size(); });
}

struct LocalTasksTest : WorkspaceStoreFixture {
    SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 7};
    AgentExecutionValidityGate valid = AgentExecutionValidityGate::alwaysValid();
    std::shared_ptr<WorkspaceStore> store;

    // A QA store (with the demo board's columns), a board channel and a plain one, mounted.
    void SetUp() override { freshStore(); }

    // Over a repository of its own.
    void freshStore() {
        repository = std::make_shared<FakeWorkspaceStateRepository>();
        store = makeStore();
        addChannels(*store);
        store->mountTenantPresentation(tenant);
    }

    // The two channels differ in ID, name and the last argument, which the plain one leaves at its
    // default. That argument is what decides whether a commit to the channel finds a board or ends
    // in targetUnavailable.
    static void addChannels(WorkspaceStore& store) {
        WorkspaceChannel board(kBoardID, "board", WorkspaceChannel::Kind::channel, kReference,
                               kReference, 0, 1, false, true, true);
        WorkspaceChannel plain(kPlainID, "plain", WorkspaceChannel::Kind::channel, kReference,
                               kReference, 0, 1, false, true);
        store.installSpace({Uuid::random(), "Tasks", std::nullopt, kReference}, {board, plain}, {});
    }

    // Fills the draft, the target and the key, in that order. The target takes the workspace but
    // not the generation from tenant, so a test can change the generation and still have a
    // matching target. Two calls with the same title give equal attempts, as the key defaults to
    // key-1.
    WorkspaceTaskCreateAttempt attempt(std::string title, std::string key = "key-1") const {
        return {{std::move(title), std::nullopt, std::nullopt, std::nullopt},
                {tenant.workspaceID, kBoardID, "backlog"},
                {std::move(key)}};
    }

    Commit commit(const WorkspaceTaskCreateAttempt& a) {
        return store->commitLocalWorkspaceTask(a, tenant, valid);
    }
};

// The same attempt sent again is answered with the first task's ID, and the same key with another
// title is refused as attemptReused, so three commits add one task.
TEST_F(LocalTasksTest, ACommitInsertsSavesAndIsReplayedOnce) {
    const auto before = taskCount(*store);
    const auto first = commit(attempt("Write the brief"));
    ASSERT_EQ(first.kind, CK::committed);
    EXPECT_TRUE(first.taskID.starts_with("task_"));
    EXPECT_EQ(first.taskID.size(), 5u + 32u);
    EXPECT_EQ(first.taskID, text::lowercased(first.taskID));

    const auto& backlog = store->state().issueColumns.front();
    const auto& task = backlog.tasks.back();
    EXPECT_EQ(task.id, first.taskID);
    EXPECT_EQ(task.priority, IssueTask::Priority::medium);
    EXPECT_EQ(task.dueLabel, "");
    EXPECT_EQ(task.ownerAvatar, WorkspaceMember::AvatarStyle::neutral);
    EXPECT_EQ(store->state().boardStamp, kReference);

    EXPECT_EQ(commit(attempt("Write the brief")), Commit::withTask(CK::replayed, first.taskID));
    EXPECT_EQ(commit(attempt("Write the brief, edited")), Commit::of(CK::attemptReused));
    EXPECT_EQ(taskCount(*store), before + 1);

    settle(*store);
    const auto record = repository->record();
    ASSERT_TRUE(record && record->issueBoardColumns);
    EXPECT_NE(record->issueBoardColumns->front().dump().find(first.taskID), std::string::npos);
    // Written as the board's records order their keys, not sorted.
    const auto saved = repository->loadState();
    ASSERT_TRUE(saved);
    const std::string text(reinterpret_cast<const char*>(saved->data()), saved->size());
    // Searches the saved text, since parsing it could hide the order. Sorted keys would put tasks
    // before title in a column and dueLabel before id in a task, and neither search would match.
    EXPECT_NE(text.find(R"("issueBoardColumns":[{"id":")" + backlog.id + R"(","title":")" +
                        backlog.title + R"(","tasks":[{"id":")"),
              std::string::npos);
    EXPECT_NE(text.find(R"({"id":")" + first.taskID +
                        R"(","title":"Write the brief","priority":"Medium","dueLabel":"",)"
                        R"("ownerAvatar":"neutral"})"),
              std::string::npos);
}

// The ledger is per tenant: a store presents one mount, so the same key from another mount
// generation is never answered from this mount's ledger.
TEST_F(LocalTasksTest, TheSameKeyUnderAnotherMountIsNotReplayed) {
    ASSERT_EQ(commit(attempt("One")).kind, CK::committed);
    const auto before = taskCount(*store);
    auto other = tenant;
    other.mountGeneration = 8;
    // Key and draft match the first commit, but generation 8 is not the mounted 7, so the answer
    // is staleTenant and not replayed.
    EXPECT_EQ(store->commitLocalWorkspaceTask(attempt("One"), other, valid).kind, CK::staleTenant);
    EXPECT_EQ(taskCount(*store), before);
}

TEST_F(LocalTasksTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(LocalTasksTest&, WorkspaceTaskCreateAttempt&)> arrange;
        CK expected;
    };
    const std::vector<Case> cases = {
        {"gate already false",
         [](LocalTasksTest& t, auto&) {
             t.valid = AgentExecutionValidityGate([] { return false; });
         },
         CK::staleTenant},
        {"another mount generation", [](LocalTasksTest& t, auto&) { t.tenant.mountGeneration = 6; },
         CK::staleTenant},
        {"presentation invalidated",
         [](LocalTasksTest& t, auto&) { t.store->invalidateTenantPresentation(); },
         CK::staleTenant},
        {"tenant work torn down", [](LocalTasksTest& t, auto&) { t.store->tearDownTenantWork(); },
         CK::staleTenant},
        {"target of another workspace",
         [](LocalTasksTest&, WorkspaceTaskCreateAttempt& a) {
             a.target.workspaceID = TenantID<WorkspaceScope>(Uuid::random());
         },
         CK::targetUnavailable},
        {"channel that is no board",
         [](LocalTasksTest&, WorkspaceTaskCreateAttempt& a) { a.target.boardChannelID = kPlainID; },
         CK::targetUnavailable},
        {"unknown column",
         [](LocalTasksTest&, WorkspaceTaskCreateAttempt& a) { a.target.columnID = "later"; },
         CK::targetUnavailable},
        {"draft with an owner",
         [](LocalTasksTest&, WorkspaceTaskCreateAttempt& a) { a.draft.ownerID = Uuid::random(); },
         CK::ownerUnavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeStore();
        addChannels(*store);
        // Earlier rows can leave a changed generation or a closed gate behind, so both are put
        // back. The generation is restored before the mount: the store is mounted at 7, and a row
        // that then sets 6 makes the tenant stale.
        tenant.mountGeneration = 7;
        store->mountTenantPresentation(tenant);
        valid = AgentExecutionValidityGate::alwaysValid();
        auto a = attempt("Task");
        c.arrange(*this, a);
        const auto columns = store->state().issueColumns;
        const auto stamp = store->state().boardStamp;
        EXPECT_EQ(store->commitLocalWorkspaceTask(a, tenant, valid).kind, c.expected);
        EXPECT_EQ(store->state().issueColumns, columns);
        EXPECT_EQ(store->state().boardStamp, stamp);
    }
}

// The optional fourth argument is asked for the feature's availability, and its grounds are passed
// on in the result: denial for a denied feature, reason for an unavailable one.
TEST_F(LocalTasksTest, TheServicesVerdictAndALateGateDecide) {
    const auto denial = DenialReason{DenialReason::Code::missingCapability, std::nullopt};
    auto denied = store->commitLocalWorkspaceTask(
        attempt("A"), tenant, valid,
        [&](const SecondaryNavigationTenant&) { return FeatureAvailability::denied(denial); });
    EXPECT_EQ(denied.kind, CK::denied);
    EXPECT_EQ(denied.denial, denial);

    auto unavailable = store->commitLocalWorkspaceTask(
        attempt("A"), tenant, valid, [&](const SecondaryNavigationTenant&) {
            return FeatureAvailability::unavailable(AvailabilityReason::notInPlan);
        });
    EXPECT_EQ(unavailable.kind, CK::unavailable);
    EXPECT_EQ(unavailable.reason, AvailabilityReason::notInPlan);

    // The gate turns false between the first checks and the insert.
    int evaluations = 0;
    // The first evaluation compares 1 < 2 and gives true, the second 2 < 2 and gives false, so the
    // commit passes its opening check and is stopped by a later one. A commit that asked the gate
    // just once would insert the task.
    const AgentExecutionValidityGate flips([&] { return ++evaluations < 2; });
    EXPECT_EQ(store->commitLocalWorkspaceTask(attempt("A"), tenant, flips).kind, CK::staleTenant);

    // None of the refusals reached the ledger: the key is still free.
    EXPECT_EQ(commit(attempt("A")).kind, CK::committed);
}

TEST_F(LocalTasksTest, AFailedSaveUndoesTheInsertAndKeepsTheKeyFree) {
    // A message the record refuses makes the next save fail before anything is written.
    WorkspaceMessage tooLong = message(kPlainID, std::string(100'001, 'x'), 1);
    // The store accepts the 100,001 characters in memory, and it is the encoding of the state that
    // fails later. So a fault that has nothing to do with the board still undoes the commit.
    ASSERT_TRUE(store->insertMessage(tooLong));
    const auto columns = store->state().issueColumns;
    const auto result = commit(attempt("Task"));
    EXPECT_EQ(result.kind, CK::persistenceFailed);
    EXPECT_EQ(result.failure, WorkspacePersistenceFailure::encoding);
    EXPECT_EQ(store->state().issueColumns, columns);
    // kDistantPast is the stamp of a board not yet changed in this store, so the insert's stamp is
    // undone together with the task.
    EXPECT_EQ(store->state().boardStamp, kDistantPast);
}

// The write itself fails, after the save was handed over: the commit still answers from it.
TEST_F(LocalTasksTest, ACommitWhoseSaveTheDiskRefusesIsUndone) {
    struct Case {
        WorkspaceStateRepositoryFailure disk;
        WorkspacePersistenceFailure reported;
    };
    // Pairs each disk failure with what the store reports: a failed write verification is a plain
    // repository failure, while a failed restoration is reported as recoveryBlocked.
    const Case cases[] = {
        {WorkspaceStateRepositoryFailure::writeVerificationFailed,
         WorkspacePersistenceFailure::repository},
        {WorkspaceStateRepositoryFailure::restorationFailed,
         WorkspacePersistenceFailure::recoveryBlocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.disk));
        freshStore();
        const auto columns = store->state().issueColumns;
        repository->failSaves(c.disk);

        const auto result = commit(attempt("Task"));
        EXPECT_EQ(result.kind, CK::persistenceFailed);
        EXPECT_EQ(result.failure, c.reported);
        EXPECT_EQ(store->state().persistenceFailure, c.reported);
        const auto unchanged = [&] {
            EXPECT_EQ(store->state().issueColumns, columns);
            EXPECT_EQ(store->state().boardStamp, kDistantPast);
        };
        unchanged();
        executor.runUntilIdle();  // nothing of the failed save arrives later
        unchanged();
    }
    // The refused attempt never reached the ledger: once the disk takes it, it is committed.
    freshStore();
    // The fresh store matters, as the last row left its own with recoveryBlocked. The same attempt
    // is then sent twice with the same key: had the failure been entered in the ledger, the second
    // try would not come back as committed.
    repository->failSaves(WorkspaceStateRepositoryFailure::sealingFailed);
    ASSERT_EQ(commit(attempt("Task")).kind, CK::persistenceFailed);
    repository->failSaves(std::nullopt);
    const auto retried = commit(attempt("Task"));
    EXPECT_EQ(retried.kind, CK::committed);
    EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    // The record is read without settling first, so the commit itself has to have waited for the
    // write.
    EXPECT_NE(repository->record()->issueBoardColumns->front().dump().find(retried.taskID),
              std::string::npos)
        << "committed means written";
}

// The ledger's key has no order and hashes its three parts: equal keys are one entry.
template <class T>
concept LessComparable = requires(const T& a) {
    a < a;
};
// The key must have no operator<, so it can't be the key of a std::map with the default
// comparison.
static_assert(!LessComparable<WorkspaceTaskLedgerProbe::Key>);
TEST(WorkspaceTaskLedgerKeys, AreTheWorkspaceTheMountGenerationAndTheKeyText) {
    using Key = WorkspaceTaskLedgerProbe::Key;
    const TenantID<WorkspaceScope> workspace(Uuid::random());
    const Key key{workspace, 7, {"key-1"}};
    // Five keys go in and four stay: the second equals the first, and the others differ from it in
    // workspace, generation or text, one part at a time.
    const std::unordered_set<Key> keys{key,
                                       {workspace, 7, {"key-1"}},
                                       {TenantID<WorkspaceScope>(Uuid::random()), 7, {"key-1"}},
                                       {workspace, 8, {"key-1"}},
                                       {workspace, 7, {"key-2"}}};
    EXPECT_EQ(keys.size(), 4u);
    EXPECT_EQ(std::hash<Key>{}(key), std::hash<Key>{}(Key{workspace, 7, {"key-1"}}));
}

// A board with 9,999 tasks takes one more; with 10,000 it is full.
TEST_F(LocalTasksTest, TheBoardHoldsTenThousandTasks) {
    for (const std::size_t held : {std::size_t{9'999}, std::size_t{10'000}}) {
        SCOPED_TRACE(held);
        repository = std::make_shared<FakeWorkspaceStateRepository>();
        store = makeStore();
        addChannels(*store);
        // The first store is saved to get a valid record that contains the board channel. The
        // store made below reads the channel from that record, and addChannels is not called for
        // it.
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
        ASSERT_TRUE(repository->record());
        auto record = *repository->record();
        IssueColumn backlog{"backlog", "Backlog", {}};
        for (std::size_t i = 0; i < held; ++i)
            backlog.tasks.push_back({"t" + std::to_string(i), "Task", IssueTask::Priority::low, "",
                                     WorkspaceMember::AvatarStyle::neutral});
        OrderedJson column;
        to_json(column, backlog);
        // emplace() starts an empty list, which drops the columns saved before, so the board holds
        // exactly the number of tasks under test.
        record.issueBoardColumns.emplace().push_back(std::move(column));
        repository->store(encodePersistedWorkspaceState(record));

        store = makeStore();
        store->mountTenantPresentation(tenant);
        ASSERT_EQ(taskCount(*store), held);
        const auto result = commit(attempt("One more", "key-" + std::to_string(held)));
        EXPECT_EQ(result.kind, held < 10'000 ? CK::committed : CK::boardCapacityReached);
    }
}

TEST_F(LocalTasksTest, AMoveStampsSavesAndSendsTheBoardAndANonTaskTextChangesNothing) {
    const auto columns = store->state().issueColumns;
    ASSERT_GE(columns.size(), 2u);
    ASSERT_FALSE(columns[0].tasks.empty());
    const auto moved = columns[0].tasks.front().id;
    const auto columnsStamp = store->state().boardStamp;

    int boardChanges = 0;
    const auto token = store->observe([&](const WorkspaceStoreAspect& aspect) {
        boardChanges += aspect.kind == WorkspaceStoreAspect::Kind::board ? 1 : 0;
    });
    const auto board = WorkspaceBoardStore::over(store);
    board->moveIssueTask("not a task", columns[1].id, 0);
    board->moveIssueTask(moved, "not a column", 0);
    // Place 1 is counted with the card still at place 0, so it means in front of the next card,
    // where the card already is.
    board->moveIssueTask(moved, columns[0].id, 1);  // onto the card below: no move
    EXPECT_EQ(boardChanges, 0);
    EXPECT_EQ(store->state().issueColumns, columns);

    // Taken out, then put in: observers hear two changes, the first with the task on no column.
    std::vector<bool> onTheBoard;
    const auto between =
        store->observe({WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::board)}, [&] {
            bool found = false;
            for (const auto& column : store->state().issueColumns)
                found = found || std::ranges::find(column.tasks, moved, &IssueTask::id) !=
                                     column.tasks.end();
            onTheBoard.push_back(found);
        });
    board->moveIssueTask(moved, columns[1].id, static_cast<std::int64_t>(columns[1].tasks.size()));
    EXPECT_EQ(boardChanges, 2);
    EXPECT_EQ(onTheBoard, (std::vector<bool>{false, true}));
    EXPECT_EQ(store->state().issueColumns[1].tasks.back().id, moved);
    EXPECT_EQ(store->state().issueColumns[0].tasks.size(), columns[0].tasks.size() - 1);
    EXPECT_GT(store->state().boardStamp, columnsStamp);
    settle(*store);
    const auto record = repository->record();
    ASSERT_TRUE(record && record->issueBoardColumns);
    // The record keeps its columns as OrderedJson, while the decoder is given Json, so they are
    // converted one by one.
    const std::vector<Json> saved(record->issueBoardColumns->begin(),
                                  record->issueBoardColumns->end());
    EXPECT_EQ(decodeIssueBoard(saved), store->state().issueColumns);
}

// A negative place is the column's front. With tenant work ended the move is still made and
// stamped; only its save and its push wait for tenant work.
TEST_F(LocalTasksTest, ANegativePlaceIsTheFrontAndAMoveNeedsNoTenantWork) {
    const auto columns = store->state().issueColumns;
    ASSERT_GE(columns.size(), 2u);
    ASSERT_GE(columns[1].tasks.size(), 2u);
    const auto board = WorkspaceBoardStore::over(store);
    const auto last = columns[1].tasks.back().id;
    board->moveIssueTask(last, columns[1].id, -1);
    EXPECT_EQ(store->state().issueColumns[1].tasks.front().id, last);
    settle(*store);

    // The count is read after settle, so the save of the first move is already in it and can't be
    // mistaken for one made after the tear-down.
    const auto saves = repository->saveCalls();
    store->tearDownTenantWork();
    const auto stamp = store->boardStamp();
    const auto first = columns[0].tasks.front().id;
    // -5 is treated like -1: how far below zero the place lies makes no difference. The card is
    // still in the first column, since the earlier move rearranged the second.
    board->moveIssueTask(first, columns[1].id, -5);
    EXPECT_EQ(store->state().issueColumns[1].tasks.front().id, first);
    EXPECT_GT(store->boardStamp(), stamp);
    settle(*store);
    EXPECT_EQ(repository->saveCalls(), saves);
}

// One unreadable task or column must not cost the person their board or the rest of their saved
// workspace: everything else is restored, and saved again as the person's board.
// A saved board with a task that does not read makes the record unusable: the store keeps the
// board it was built with, blocks, and never writes over the saved record (its board included).
TEST_F(LocalTasksTest, ASavedBoardWithABadTaskBlocksAndKeepsTheSavedRecord) {
    ASSERT_TRUE(store->persist().succeeded());
    settle(*store);
    auto record = *repository->record();
    // T-1 is complete, while T-2 has no title, due label or owner avatar. One such task is enough
    // to make the whole record unusable, and T-1 is not restored by itself.
    const Json mine = Json::parse(
        R"({"id":"mine","title":"Mine","tasks":[{"id":"T-1","title":"Kept","priority":"High",)"
        R"("dueLabel":"","ownerAvatar":"teku"},{"id":"T-2","priority":"Urgent"}]})");
    record.issueBoardColumns = std::vector<OrderedJson>{mine};
    const auto saved = encodePersistedWorkspaceState(record);
    repository->store(saved);
    const auto saves = repository->saveCalls();

    const auto constructed = store->state().issueColumns;
    store = makeStore();
    EXPECT_EQ(store->state().recoveryCondition, WorkspaceRecoveryCondition::recoveryRequired);
    EXPECT_EQ(store->state().issueColumns, constructed);
    EXPECT_FALSE(store->persist().succeeded());
    settle(*store);
    EXPECT_EQ(repository->saveCalls(), saves);
}

// The first call uses the hook up, and the hook calls the continuation when it is done. The second
// call finds no hook and still runs its continuation, so the work goes on in both cases: runs is 1
// and done is 2.
TEST_F(LocalTasksTest, TheBeforeInsertHookRunsOnce) {
    int runs = 0;
    int done = 0;
    store->setWorkspaceTaskBeforeInsertObserver([&](std::function<void()> finish) {
        ++runs;
        finish();
    });
    store->runWorkspaceTaskBeforeInsertObserver([&] { ++done; });
    store->runWorkspaceTaskBeforeInsertObserver([&] { ++done; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(done, 2);
}

// Without a sync or with a stale tenant the outcome is there as soon as the call returns, while a
// push that goes to the worker is answered when the executor runs. The outcome is cleared before
// each later push, so an old answer can't satisfy the wait.
TEST_F(LocalTasksTest, APushSendsTheBoardAndReportsHowItWent) {
    std::optional<LocalWorkspaceTaskPush> outcome;
    const auto record = [&](LocalWorkspaceTaskPush p) { outcome = p; };

    store->pushLocalWorkspaceTaskBoard(tenant, valid, record);
    EXPECT_EQ(outcome, LocalWorkspaceTaskPush::noBoardSync);

    auto push = std::make_shared<FakeBoardSync>();
    store->startBoardSync(push, std::chrono::hours(1));
    // The commit itself sends nothing (the count below): the push is the service's next step.
    ASSERT_EQ(commit(attempt("Ship")).kind, CK::committed);
    outcome.reset();
    store->pushLocalWorkspaceTaskBoard(tenant, valid, record);
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, LocalWorkspaceTaskPush::pushed);
    EXPECT_EQ(push->lastSent().first, store->state().issueColumns);
    EXPECT_EQ(push->lastSent().second, kReference);

    push->fail();
    outcome.reset();
    store->pushLocalWorkspaceTaskBoard(tenant, valid, record);
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, LocalWorkspaceTaskPush::pushFailed);

    outcome.reset();
    store->pushLocalWorkspaceTaskBoard({tenant.workspaceID, 99}, valid, record);
    EXPECT_EQ(outcome, LocalWorkspaceTaskPush::stale);
    // Two pushes reached the sync, the one that succeeded and the one that failed; the commit and
    // the stale push sent nothing.
    EXPECT_EQ(push->sentCount(), 2u);
}

// A store let go of while its board is sent answers the push as stale, on the main thread.
TEST_F(LocalTasksTest, APushOutlivedByItsStoreIsStale) {
    auto push = std::make_shared<FakeBoardSync>();
    store->startBoardSync(push, std::chrono::hours(1));
    push->hold();
    std::optional<LocalWorkspaceTaskPush> outcome;
    store->pushLocalWorkspaceTaskBoard(tenant, valid,
                                       [&](LocalWorkspaceTaskPush p) { outcome = p; });
    // The sync is put on hold before the push is asked for, and the store goes once the worker is
    // inside it. Without both steps the push could finish first and be reported as pushed.
    push->waitUntilEntered();
    store.reset();
    // Destroying the store does not call the callback; the answer comes once the push has returned
    // and the executor has run.
    EXPECT_FALSE(outcome);
    push->release();
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, LocalWorkspaceTaskPush::stale);
}

// Board sync stopped while the push was on its way: the push succeeded, but it is stale.
TEST_F(LocalTasksTest, APushOutlivedByItsBoardSyncIsStale) {
    auto push = std::make_shared<FakeBoardSync>();
    store->startBoardSync(push, std::chrono::hours(1));
    push->hold();
    std::optional<LocalWorkspaceTaskPush> outcome;
    store->pushLocalWorkspaceTaskBoard(tenant, valid,
                                       [&](LocalWorkspaceTaskPush p) { outcome = p; });
    push->waitUntilEntered();
    // The store lives on here, so stale comes from the sync having been stopped: the outcome is
    // judged after the push returns, not when it starts. The document was sent all the same, as
    // the count of 1 shows.
    store->stopBoardSync();
    push->release();
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, LocalWorkspaceTaskPush::stale);
    EXPECT_EQ(push->sentCount(), 1u);
}

}  // namespace
}  // namespace velnor::testing_workspace
