/*
 * Follows a board task from its draft to the board sync. The first tests check drafting, keys and
 * outcome texts without a store. The fixture then mounts a tenant, shows a space that holds one
 * board and opens the feature with a verified capability snapshot. From there a test builds an
 * attempt from a draft, a target and a key, hands it to a task service and runs the executor until
 * the outcome arrives. The tests change one of these conditions at a time and compare the outcome.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using Outcome = WorkspaceTaskCreateOutcome;
using DE = WorkspaceTaskDraftError;

// Fixed, because the channel built in SetUp, the target of each attempt and the expected default
// target must all name the same board.
const Uuid kBoardID = Uuid::fromLiteral("B0A4D000-0000-4000-8000-000000000011");

// ---- drafts, keys and outcomes -------------------------------------------------------------

TEST(WorkspaceTaskDraft, ChecksRunInOrderOnTrimmedText) {
    // The title sits exactly on its limit and the label is one past its own. The rows add or drop
    // one character to test the other side: 100,001 is refused, 512 is kept.
    const std::string longTitle(100'000, 'a');
    const std::string longLabel(513, 'b');
    // An empty error means that the row must produce a draft.
    struct Case {
        std::string title;
        std::optional<std::string> due;
        std::optional<Uuid> owner;
        std::optional<DE> error;
    };
    // Trimming comes before the control character check: "\nwrite brief\n" loses its outer line
    // breaks and passes, while the break inside "write\nbrief" remains and is refused. An owner is
    // refused even when the title and label are fine.
    const std::vector<Case> cases{
        {" \n\t ", std::nullopt, std::nullopt, DE::emptyTitle},
        {"write\nbrief", std::nullopt, std::nullopt, DE::titleContainsControlCharacters},
        {"\nwrite brief\n", std::nullopt, std::nullopt, std::nullopt},
        {longTitle, std::nullopt, std::nullopt, std::nullopt},
        {longTitle + "a", std::nullopt, std::nullopt, DE::titleTooLong},
        {"t", longLabel, std::nullopt, DE::dueLabelTooLong},
        {"t", longLabel.substr(1), std::nullopt, std::nullopt},  // 512 characters are kept
        {"t", "Fri\tday", std::nullopt, DE::dueLabelContainsControlCharacters},
        {"t", "Friday", Uuid::random(), DE::ownerAssignmentUnavailable},
    };
    for (const auto& c : cases) {
        const auto result = WorkspaceTaskDrafting::validate(c.title, std::nullopt, c.due, c.owner);
        // Cuts the title so that a failing row does not print 100,000 characters.
        EXPECT_EQ(result.error, c.error) << c.title.substr(0, 20);
        // A result holds either a draft or an error, not both and not neither.
        EXPECT_EQ(result.draft.has_value(), !c.error.has_value());
    }
    // A label of spaces trims to nothing and then counts as no label, unlike a blank title, which
    // is an error.
    const auto blankLabel =
        WorkspaceTaskDrafting::validate(" Ship ", IssueTask::Priority::high, "   ", std::nullopt);
    ASSERT_TRUE(blankLabel.draft);
    EXPECT_EQ(blankLabel.draft->title, "Ship");
    EXPECT_EQ(blankLabel.draft->dueLabel, std::nullopt);
    EXPECT_EQ(WorkspaceTaskDrafting::message(DE::titleTooLong),
              "Keep the task title to 100000 characters or fewer.");
}

TEST(WorkspaceTaskIdempotencyKey, AcceptsOnly32HexDigitsInLowerCase) {
    // Upper case is accepted and folded, so two spellings of the same digits give the same key.
    EXPECT_EQ(WorkspaceTaskDrafting::key("0123456789ABCDEF0123456789ABCDEF")->rawValue,
              "0123456789abcdef0123456789abcdef");
    // These have 31 digits, 33 digits, and 32 characters of which the last is not hexadecimal.
    for (const char* bad : {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
                            "0123456789abcdef0123456789abcdeg"})
        EXPECT_FALSE(WorkspaceTaskDrafting::key(bad)) << bad;
    // A generated key must pass the same parser unchanged, or an attempt could not be rebuilt from
    // its raw text.
    const auto made = WorkspaceTaskDrafting::makeKey();
    EXPECT_TRUE(WorkspaceTaskDrafting::key(made.rawValue));
    EXPECT_EQ(WorkspaceTaskDrafting::key(made.rawValue), made);
}

TEST(WorkspaceTaskCreateOutcome, SpokenSummariesAndTaskIDs) {
    EXPECT_EQ(Outcome::created("t").accessibilitySummary(),
              "Task added to this workspace's board.");
    EXPECT_EQ(Outcome::offline("t", 3).accessibilitySummary(),
              "Offline. The task is on this workspace's board, with 3 change waiting to send.");
    // An offline create still names its task, since the task is already on the board; a denied one
    // created nothing, so it has no ID.
    EXPECT_EQ(Outcome::offline("t", 3).createdTaskID(), "t");
    EXPECT_EQ(Outcome::deniedFor(DenialReason::Code::notAMember).createdTaskID(), std::nullopt);
    EXPECT_TRUE(Outcome::failed({"c", "Broke.", "ABC", false}, std::nullopt)
                    .accessibilitySummary()
                    .find("Reference ABC") != std::string::npos);
}

// ---- the store's service -------------------------------------------------------------------

struct BoardTasksTest : WorkspaceStoreFixture {
    SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 7};
    std::shared_ptr<WorkspaceStore> store;

    void SetUp() override {
        store = makeStore();
        WorkspaceChannel board(kBoardID, "board", WorkspaceChannel::Kind::channel, kReference,
                               kReference, 0, 1, false, true, true);
        // The board of the space that is shown: the default target.
        const auto space = Uuid::random();
        // The channel and the space must carry the same ID, or the board would not belong to the
        // space being shown and could not serve as the default target.
        board.spaceID = space;
        store->installSpace({space, "Tasks", std::nullopt, kReference}, {board}, {});
        store->mountTenantPresentation(tenant);
        verify(FeatureAvailability::available());
    }

    // Starts from a snapshot that closes everything and sets just boardTasks. It names the mounted
    // workspace and a verification time, both of which the store needs before it believes the
    // entry.
    void verify(FeatureAvailability boardTasks) {
        CapabilitySnapshot snapshot = CapabilitySnapshot::failClosed(tenant.workspaceID);
        snapshot.revision = 1;
        snapshot.verifiedAt = kReference;
        snapshot.entries[FeatureKey::boardTasks] = boardTasks;
        store->setCapabilities(snapshot);
    }

    // Both optionals are dereferenced unchecked, so the title must validate and the key must be 32
    // hexadecimal digits. The column is the first one the store has at the time of the call.
    WorkspaceTaskCreateAttempt attempt(std::string title, std::string key) const {
        return {
            *WorkspaceTaskDrafting::validate(title, std::nullopt, std::nullopt, std::nullopt).draft,
            {tenant.workspaceID, kBoardID, store->state().issueColumns.front().id},
            *WorkspaceTaskDrafting::key(key)};
    }

    // Makes a fresh service unless one is passed in, so repeated calls show what the store
    // remembers across services. The callback writes to a local, and the executor runs until that
    // has happened. If no answer comes, the expectation fails and a stand-by outcome is returned,
    // so that the test can go on without reading an empty optional.
    Outcome create(const WorkspaceTaskCreateAttempt& a,
                   std::shared_ptr<WorkspaceTaskCreating> service = nullptr) {
        if (!service)
            service = store->makeWorkspaceTaskService();
        std::optional<Outcome> outcome;
        service->create(a, [&](Outcome o) { outcome = o; });
        EXPECT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(Outcome::unavailable(AvailabilityReason::notLaunched));
    }
};

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

TEST_F(BoardTasksTest, ACreateIsIdempotentPerKey) {
    const auto first = create(attempt("Write the brief", kKey));
    ASSERT_EQ(first.kind, Outcome::Kind::created);
    // The same key with the same draft creates nothing new and answers with the first task's ID.
    EXPECT_EQ(create(attempt("Write the brief", kKey)), Outcome::alreadyCreated(first.taskID));
    // The key is now bound to the first title. A different draft under it is an error, not a
    // second task and not a silent match.
    const auto reused = create(attempt("Write the brief, edited", kKey));
    EXPECT_EQ(reused.kind, Outcome::Kind::failed);
    EXPECT_EQ(reused.error.code, "task_attempt_reused");
}

// Only a snapshot verified for this workspace can open the feature; one never verified, or
// verified for no or another workspace, keeps it closed as not launched.
TEST_F(BoardTasksTest, OnlyAVerifiedSnapshotOpensTasks) {
    // The four lack different things: the first has neither a verification time nor an open entry,
    // the second is open but unverified, the third is verified but names no workspace, and the
    // fourth is verified and open for a different workspace.
    auto unverified = CapabilitySnapshot::failClosed(tenant.workspaceID);
    auto unverifiedOpen = CapabilitySnapshot::failClosed(tenant.workspaceID);
    unverifiedOpen.entries[FeatureKey::boardTasks] = FeatureAvailability::available();
    // Opens the default as well, so that neither the entry nor the fallback can make up for the
    // missing verification time.
    unverifiedOpen.defaultAvailability = FeatureAvailability::available();
    auto noWorkspace = CapabilitySnapshot::failClosed(std::nullopt);
    noWorkspace.verifiedAt = kReference;
    auto otherWorkspace = CapabilitySnapshot::failClosed(TenantID<WorkspaceScope>(Uuid::random()));
    otherWorkspace.verifiedAt = kReference;
    otherWorkspace.entries[FeatureKey::boardTasks] = FeatureAvailability::available();
    const auto closed = FeatureAvailability::unavailable(AvailabilityReason::notLaunched);
    int n = 0;
    for (const auto& snapshot : {unverified, unverifiedOpen, noWorkspace, otherWorkspace}) {
        store->setCapabilities(snapshot);
        EXPECT_EQ(store->verifiedWorkspaceTaskAvailability(tenant), closed) << n;
        EXPECT_EQ(store->workspaceTaskCreationAvailability(), closed) << n;
        EXPECT_EQ(create(attempt("Write the brief", kKey)),
                  Outcome::unavailable(AvailabilityReason::notLaunched))
            << n;
        ++n;
    }

    // Once a snapshot is verified for this workspace, its own answer is passed on: a denial stays
    // a denial, and the reason of an unavailable feature is kept.
    verify(FeatureAvailability::denied({DenialReason::Code::insufficientRole, std::nullopt}));
    EXPECT_EQ(create(attempt("Write the brief", kKey)).kind, Outcome::Kind::denied);
    verify(FeatureAvailability::unavailable(AvailabilityReason::notInPlan));
    EXPECT_EQ(store->workspaceTaskCreationAvailability(),
              FeatureAvailability::unavailable(AvailabilityReason::notInPlan));
    EXPECT_EQ(create(attempt("Write the brief", kKey)),
              Outcome::unavailable(AvailabilityReason::notInPlan));
    verify(FeatureAvailability::available());
    EXPECT_EQ(store->verifiedWorkspaceTaskAvailability(tenant), FeatureAvailability::available());
    ASSERT_TRUE(store->defaultWorkspaceTaskTarget());
    EXPECT_EQ(store->defaultWorkspaceTaskTarget()->boardChannelID, kBoardID);
}

TEST_F(BoardTasksTest, AnotherWorkspaceOrAnEndedMountIsDenied) {
    // Only the target's workspace changes; the board, column, draft and key remain valid, so the
    // denial is due to the workspace.
    auto foreign = attempt("Write the brief", kKey);
    foreign.target.workspaceID = TenantID<WorkspaceScope>(Uuid::random());
    EXPECT_EQ(create(foreign), Outcome::deniedFor(DenialReason::Code::notAMember));

    // This service was made while the mount was alive. It must notice the teardown when it is
    // used, and a service made afterwards must give the same answer.
    auto service = store->makeWorkspaceTaskService();
    store->tearDownTenantWork();
    EXPECT_EQ(create(attempt("Write the brief", kKey), service),
              Outcome::deniedFor(DenialReason::Code::membershipRevoked));
    EXPECT_EQ(create(attempt("Write the brief", kKey)),
              Outcome::deniedFor(DenialReason::Code::membershipRevoked));
}

// The board synchronisation the tenant wiring starts is the one a created task's board goes to:
// a push that fails is reported, never taken for a board that stays local.
TEST_F(BoardTasksTest, ACreatedTaskGoesToTheBoardSyncAndAFailedPushIsReported) {
    // Records each document before it throws, so a failed push is counted as well. The mutex lets
    // the test read the list while a push may run on another thread.
    struct Sync final : BoardSyncing {
        void push(const BoardDocument& document, std::stop_token) override {
            std::lock_guard lock(mutex);
            sent.push_back(document);
            if (fails)
                throw std::runtime_error("offline");
        }
        std::optional<BoardDocument> pull(std::stop_token) override { return std::nullopt; }
        std::mutex mutex;
        std::vector<BoardDocument> sent;
        bool fails = false;
    };
    const auto sync = std::make_shared<Sync>();
    // The hour is much longer than the test takes, so the one push counted below belongs to the
    // created task.
    store->startBoardSync(sync, std::chrono::hours(1));

    const auto created = create(attempt("Write the brief", kKey));
    ASSERT_EQ(created.kind, Outcome::Kind::created);
    {
        // The lock lives in its own block. Held any longer, it would stall the next create, whose
        // push takes the same mutex.
        std::lock_guard lock(sync->mutex);
        ASSERT_EQ(sync->sent.size(), 1u);
        EXPECT_EQ(sync->sent[0].columns, store->state().issueColumns);
    }

    {
        std::lock_guard lock(sync->mutex);
        sync->fails = true;
    }
    // The key differs in its last digit, so this is a new attempt and not a repeat answered from
    // the first one.
    const auto failed = create(attempt("Write the brief", "0123456789abcdef0123456789abcde0"));
    EXPECT_EQ(failed.kind, Outcome::Kind::failed);
    EXPECT_EQ(failed.error.code, "task_board_sync_failed");
    EXPECT_FALSE(failed.error.isRetryable);
    store->tearDownTenantWork();
    // Workers that the teardown left behind are joined here, so none of them is still running when
    // the test returns.
    joinAbandonedWorkers();
}

}  // namespace
}  // namespace velnor::testing_workspace
