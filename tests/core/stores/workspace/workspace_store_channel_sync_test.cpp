/*
 * Exercises the session that creates channels on a server, polls them for messages and publishes
 * local ones. A fake backend stands in for the message, agent author and installation services:
 * tests queue its answers, hold a call halfway and read back what was asked. Backend calls run on
 * workers, while their results reach the store as the test runs the executor, so a test waits for
 * a condition before it checks state. Time moves by hand: wait until the next pass is scheduled,
 * advance the clock, then wait for the read. The closing tests feed plain inputs to the start
 * state decisions, without a store.
 */
#include <atomic>
#include <concepts>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "core/agents/agent_installation.h"
#include "core/agents/first_party_agent_catalog.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/json/json_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/log_capture.h"

namespace velnor::testing_workspace {
namespace {

using namespace std::chrono_literals;
using P = ChannelMessageProjectionState::Kind;
using ErrorKind = ChannelMessageError::Kind;

const auto kWorkspace = *TenantID<WorkspaceScope>::parse("aaaaaaaa-0000-4000-8000-000000000001");
// The fixture mounts generation 3. Tests that need another mount of the same workspace use
// generation 2 or 4.
const SecondaryNavigationTenant kTenant{kWorkspace, 3};

// A backend in memory: pages and failures are queued by the test; every call is recorded.
class FakeChannelBackend final : public ChannelMessageRepositing,
                                 public AgentAuthoredMessageReading,
                                 public AgentInstallationDirectoryReading {
  public:
    struct Created {
        Uuid channel;
        std::string name;
        RemoteChannelVisibility visibility;
        std::string key;
    };
    struct Sent {
        Uuid channel;
        std::string body;
        RemoteMessageKind kind;
        Uuid mutationID;
        std::optional<Uuid> messageID;
    };
    // An empty "after" asks from the start of the channel; otherwise it is the cursor left by
    // earlier reads.
    struct Fetch {
        Uuid channel;
        std::optional<std::int64_t> after;
    };

    CreatedChannel createChannel(const TenantID<WorkspaceScope>&, const Uuid& channel,
                                 const std::string& name, RemoteChannelVisibility visibility,
                                 const std::string& key, std::stop_token) override {
        // Waiting releases the mutex, so a test can still inspect the backend while a creation is
        // held. The stop token is ignored: a held creation ends when releaseCreation is called,
        // even if its session was stopped before.
        std::unique_lock lock(mutex_);
        // Recorded before the hold and before either failure, so the list counts requests, not
        // successes. A test can therefore see a creation in flight and count the refused ones.
        created.push_back({channel, name, visibility, key});
        changed_.notify_all();
        changed_.wait(lock, [&] { return !holdCreation; });
        if (createFailure)
            throw ChannelMessageError(*createFailure);
        // An exception outside the channel error type, to show that the session copes with
        // failures it does not know.
        if (createThrowsForeign)
            throw std::runtime_error("socket torn");
        // Echoes the request. The last sequence is what later appears as the revision of the
        // channel's identity.
        return {channel, name, visibility, lastSequence, true, false};
    }
    SentMessageReceipt send(const TenantID<WorkspaceScope>&, const Uuid& channel,
                            const std::string& body, RemoteMessageKind kind, const Uuid& mutation,
                            const std::optional<Uuid>& messageID, std::stop_token stop) override {
        // Counts the call at once but adds to the sent list only after the hold and the failure
        // check. Comparing the two tells an attempt from a message that got through.
        std::unique_lock lock(mutex_);
        ++sendCalls;
        // As the wire does: a cancelled exchange had no answer.
        if (!sendChanged_.wait(lock, stop, [&] { return !holdSend; }))
            throw ChannelMessageError(ErrorKind::offline);
        if (sendFailure)
            throw ChannelMessageError(*sendFailure);
        sent.push_back({channel, body, kind, mutation, messageID});
        return {mutation, channel, 1, 1, Timestamp{}, 1, false};
    }
    ChannelMessagePage fetch(const TenantID<WorkspaceScope>&, const Uuid& channel,
                             std::optional<std::int64_t> after, int, std::stop_token) override {
        // The read is recorded before any hold, so its presence in the list means it was asked
        // for, not that its result has been applied.
        std::unique_lock lock(mutex_);
        fetches.push_back({channel, after});
        changed_.wait(lock, [&] { return !holdFetch; });
        // With nothing queued the channel reads as empty, with no rows and no highest sequence.
        if (pages.empty())
            return {};
        auto next = pages.front();  // the last one repeats
        // The last answer is never removed. With A and B queued, the reads give A, B, B and so on,
        // so one queued failure fails every read until the test replaces it.
        if (pages.size() > 1)
            pages.pop_front();
        if (auto* error = std::get_if<ChannelMessageError>(&next))
            throw *error;
        return std::get<ChannelMessagePage>(next);
    }
    // Gives the same table whatever channel or range is asked for.
    AgentAuthorDecoding fetchAgentAuthors(const TenantID<WorkspaceScope>&, const Uuid&,
                                          std::optional<std::int64_t>, int,
                                          std::stop_token) override {
        std::lock_guard lock(mutex_);
        return authors;
    }
    std::vector<AgentInstallationRecord> listInstallations(const TenantID<WorkspaceScope>& w,
                                                           int limit, std::stop_token s) override {
        return listInstallationsPage(w, limit, 0, s).records;
    }
    // One load reads its pages in turn; it is counted once, at its first page.
    AgentInstallationRows listInstallationsPage(const TenantID<WorkspaceScope>&, int limit,
                                                int offset, std::stop_token) override {
        // The offset of zero marks a new load, so further pages of the same load do not raise the
        // count.
        std::lock_guard lock(mutex_);
        if (offset == 0)
            ++directoryReads;
        // Both ends are clamped to the list. With 201 records and a limit of 200, offset 0 gives
        // 200 records, offset 200 gives one, and a larger offset gives an empty page instead of
        // reading past the end.
        const auto from = std::min<std::size_t>(offset, installations.size());
        const auto to = std::min<std::size_t>(from + limit, installations.size());
        return {{installations.begin() + from, installations.begin() + to}, {}};
    }
    // Returns the backend itself under another interface; the pointer owns nothing and is good for
    // as long as the backend lives.
    AgentAuthoredMessageReading* agentAuthorReader() override { return this; }
    AgentInstallationDirectoryReading* agentInstallationReader() override { return this; }

    // Runs the function under the mutex and returns its result by value, so a list comes back as a
    // copy that can be read after unlocking. The mutex is not recursive: the function must not
    // call back into a method that locks it.
    template <typename F>
    auto locked(F f) {
        std::lock_guard lock(mutex_);
        return f();
    }

    void releaseCreation() {
        std::lock_guard lock(mutex_);
        holdCreation = false;
        changed_.notify_all();
    }
    void releaseFetch() {
        std::lock_guard lock(mutex_);
        holdFetch = false;
        changed_.notify_all();
    }

    std::mutex mutex_;
    // Shared by held creations and held reads. Each waiter checks its own flag again on waking, so
    // notifying all of them lets go only those whose flag was cleared.
    std::condition_variable changed_;
    // The wait that takes a stop token exists only on this kind of condition variable; it lets a
    // stopped session break off a held send.
    std::condition_variable_any sendChanged_;
    bool holdSend = false;
    int sendCalls = 0;
    bool holdCreation = false;
    bool holdFetch = false;
    std::deque<std::variant<ChannelMessagePage, ChannelMessageError>> pages;
    // Stays set until a test changes it, so repeated creations fail in the same way.
    std::optional<ErrorKind> createFailure;
    bool createThrowsForeign = false;
    std::optional<ErrorKind> sendFailure;
    std::int64_t lastSequence = 12;
    AgentAuthorDecoding authors;
    std::vector<AgentInstallationRecord> installations;
    std::vector<Created> created;
    std::vector<Sent> sent;
    std::vector<Fetch> fetches;
    int directoryReads = 0;
};

// The row has no user ID, so its author is unknown unless a test fills one in. The sequence sets
// the cursor and the second sets the date, each independent of the other.
RemoteChannelMessage remote(const Uuid& channel, std::int64_t sequence, std::int64_t second,
                            RemoteMessageAuthorType type = RemoteMessageAuthorType::user) {
    RemoteChannelMessage m;
    m.id = Uuid::random();
    m.channelID = channel;
    m.sequence = sequence;
    m.authorType = type;
    m.body = "row " + std::to_string(sequence);
    m.createdAt = kReference + std::chrono::seconds(second);
    return m;
}

// Skipped rows count as rows read but have no message. One message at sequence 41, one skipped row
// and a highest of 45 give a row count of 2 and a highest of 45. Without a given highest, the
// largest message sequence is used, and an empty page has none.
ChannelMessagePage pageOf(std::vector<RemoteChannelMessage> messages, std::size_t skipped = 0,
                          std::optional<std::int64_t> highest = std::nullopt) {
    ChannelMessagePage page;
    page.rowCount = messages.size() + skipped;
    page.skippedRowCount = skipped;
    for (const auto& m : messages)
        highest = std::max(highest.value_or(m.sequence), m.sequence);
    page.highestSequence = highest;
    // Moved last, since the row count and the highest sequence are worked out from the list above.
    page.messages = std::move(messages);
    return page;
}

struct ChannelSyncFixture : WorkspaceStoreFixture {
    std::shared_ptr<FakeChannelBackend> backend = std::make_shared<FakeChannelBackend>();
    std::shared_ptr<ChannelMessageSessionPublisher> publisher =
        std::make_shared<ChannelMessageSessionPublisher>();
    std::shared_ptr<WorkspaceStore> store;
    Uuid channel;

    void SetUp() override {
        // Store and test share the executor's clock, so polling intervals and retry times pass
        // when the test advances it.
        store = WorkspaceStore::create({.stateRepository = repository,
                                        .executor = executor,
                                        .dateProvider = dates,
                                        .environmentPolicy = qaPolicy(),
                                        .initialSurface = WorkspaceSurface::workspace,
                                        .toastDuration = WorkspaceStore::kToastDuration,
                                        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                        .clock = executor.clock(),
                                        .messagePublisher = publisher});
        // The tenant is mounted before the channel is added, so what the creation records about
        // the channel is filed under this mount. Adding the channel also selects it, which makes
        // it the one the session polls.
        store->mountTenantPresentation(kTenant);
        channel = store->addChannel("design-review").id;
    }
    void TearDown() override {
        // The writer's last save ends while what it reports to still exists.
        settle(*store);
        // Ending the tenant work stops the session and hands off its workers. They are joined
        // last, when no store remains to give them new work.
        store->tearDownTenantWork();
        store.reset();
        joinAbandonedWorkers();
    }

    // Each call begins a new session with nothing ensured or refused, even when one is already
    // running.
    void start() {
        store->startChannelMessageSync({.repository = backend, .workspaceID = kWorkspace});
    }
    std::size_t fetchCount() {
        return backend->locked([&] { return backend->fetches.size(); });
    }
    // Runs the main thread until the given number of reads has been applied.
    void waitForFetches(std::size_t count) {
        // The fetch is recorded when it is asked for, on a worker, so the count alone would return
        // too early. The projection is checked as well, because it stays loading until a result
        // has been applied.
        ASSERT_TRUE(executor.runUntil([&] {
            return fetchCount() >= count &&
                   store->channelMessageProjection(channel, kTenant).kind != P::loading;
        }));
    }
    // Runs the main thread until the loop has scheduled its next pass `count` times.
    void waitForScheduled(std::uint64_t count) {
        // The ticket rises once per scheduled pass. Advancing the clock before the pass has its
        // timer would move time past nothing, and the next read would come later than the test
        // expects.
        ASSERT_TRUE(
            executor.runUntil([&] { return store->channelMessageSession()->pollTicket >= count; }));
    }
    ChannelMessageProjectionState projection() {
        return store->channelMessageProjection(channel, kTenant);
    }
};

TEST_F(ChannelSyncFixture, PassCreatesTheChannelMergesRowsAndMovesTheCursorPastBadRows) {
    // The first page holds sequence 41, one row that could not be read and a highest sequence of
    // 45. The cursor must therefore end at 45, not at 41, or the bad row would be read again on
    // every pass.
    const auto first = remote(channel, 41, 1);
    backend->pages = {pageOf({first}, /*skipped=*/1, /*highest=*/45),
                      pageOf({remote(channel, 46, 2)})};
    start();
    waitForFetches(1);
    ASSERT_EQ(backend->created.size(), 1u);
    EXPECT_EQ(backend->created[0].visibility, RemoteChannelVisibility::publicChannel);
    EXPECT_EQ(backend->created[0].key, channelCreationIdempotencyKey(channel));
    EXPECT_EQ(backend->fetches[0].after, std::nullopt);
    const auto& messages = store->messages(channel);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, first.id);
    EXPECT_EQ(messages[0].author, WorkspaceStore::unknownRemoteAuthor());
    EXPECT_EQ(projection(), ChannelMessageProjectionState::verifiedPopulated(1));
    EXPECT_EQ(store->channelMessageSession()->cursors.at(channel), 45);
    EXPECT_EQ(store->channelMessageSession()->skippedRowCount, 1u);

    // The server-verified identity: public, from the server, the reply's last sequence.
    const auto& identity = store->selectedChannel()->identity;
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->systemKindRawValue, "publicChannel");
    EXPECT_EQ(identity->sourceRawValue, "serverProjection");
    // This is the backend's default last sequence of 12, written as text.
    EXPECT_EQ(identity->revision, "12");

    // The order matters: the pass must be scheduled before the five seconds of the polling
    // interval go by.
    waitForScheduled(1);
    executor.advance(5s);
    waitForFetches(2);
    // The second read continues from the cursor that the bad row had moved.
    EXPECT_EQ(backend->fetches[1].after, 45);
    EXPECT_EQ(backend->created.size(), 1u);  // ensured once per session
    EXPECT_EQ(store->messages(channel).size(), 2u);
}

// A read that fills its page may have left rows behind: exactly a page is partial, one row
// less is the whole channel.
TEST_F(ChannelSyncFixture, AReadOfAFullPageIsPartialAndOneRowLessIsVerified) {
    // A page is 200 rows, skipped ones included: 1 and 198 make 199, which is the whole channel,
    // while 1 and 199 make 200, which may have more behind it.
    backend->pages = {pageOf({remote(channel, 1, 1)}, /*skipped=*/198),
                      pageOf({remote(channel, 400, 2)}, /*skipped=*/199)};
    start();
    waitForFetches(1);
    EXPECT_EQ(projection().kind, P::verifiedPopulated);
    waitForScheduled(1);
    executor.advance(5s);
    // Waits for the state itself, because the projection from the first pass is already settled
    // and would satisfy the usual wait.
    ASSERT_TRUE(executor.runUntil([&] { return projection().kind == P::partial; }));
    EXPECT_EQ(fetchCount(), 2u);
}

TEST_F(ChannelSyncFixture, EmptyReadOfAnEmptyChannelIsVerifiedEmptyAndStopMakesItStale) {
    // No page is queued, so the first read finds an empty channel.
    start();
    waitForFetches(1);
    EXPECT_EQ(projection().kind, P::verifiedEmpty);
    const Uuid other = Uuid::random();
    // Recorded under generation 2, a mount that the session does not serve, to show that stopping
    // makes only its own mount's projection stale.
    store->recordChannelMessageProjection(ChannelMessageProjectionState::verifiedPopulated(2),
                                          other, {kWorkspace, 2});
    store->stopChannelMessageSync();
    EXPECT_EQ(projection().kind, P::stale);
    EXPECT_EQ(store->channelMessageProjection(other, {kWorkspace, 2}).kind, P::verifiedPopulated);
    EXPECT_EQ(store->channelMessageSession(), nullptr);
    EXPECT_EQ(store->channelStartState().notEligible->kind, ChannelStartStateReason::Kind::stale);
}

// A projection's scope is a hashable value: equal scopes hash alike, and it has no order.
template <typename T>
concept LessComparable = requires(const T& a) { a < a; };
static_assert(!LessComparable<ChannelMessageProjectionScope>);
TEST(ChannelMessageProjectionScopes, AreKeyedByTenantGenerationAndChannel) {
    const Uuid channel = Uuid::random();
    const ChannelMessageProjectionScope scope{{kWorkspace, 2}, channel};
    // Four entries with the first two equal, so three remain: another generation or another
    // channel makes a different key.
    std::unordered_set<ChannelMessageProjectionScope> scopes{
        scope, {{kWorkspace, 2}, channel}, {{kWorkspace, 3}, channel},
        {{kWorkspace, 2}, Uuid::random()}};
    EXPECT_EQ(scopes.size(), 3u);
    EXPECT_EQ(std::hash<ChannelMessageProjectionScope>{}(scope),
              std::hash<ChannelMessageProjectionScope>{}({{kWorkspace, 2}, channel}));
}

// Every record of a projection is told, the same state recorded again as well.
TEST_F(ChannelSyncFixture, EveryProjectionRecordIsTold) {
    int told = 0;
    auto token =
        store->observe({WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channelProjections)},
                       [&] { ++told; });
    const Uuid other = Uuid::random();
    // The second round records the very same state and must notify again, so observers cannot take
    // a notification as proof of a change.
    for (int i = 0; i < 2; ++i)
        store->recordChannelMessageProjection(ChannelMessageProjectionState::verifiedPopulated(2),
                                              other, {kWorkspace, 2});
    EXPECT_EQ(told, 2);
}

// A page over the conversation holds its start back: only the four full pages do, each alone.
TEST_F(ChannelSyncFixture, AFullPageOverTheConversationCoversItsStart) {
    // A verified empty conversation may show its start. That is the condition each covering page
    // then takes away.
    start();
    waitForFetches(1);
    ASSERT_FALSE(store->channelStartState().notEligible);
    for (const auto page : {WorkspaceOverlay::people, WorkspaceOverlay::marketplace,
                            WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery}) {
        SCOPED_TRACE(static_cast<int>(page));
        store->setOverlayPresented(page, true);
        const auto covered = store->channelStartState();
        ASSERT_TRUE(covered.notEligible);
        EXPECT_EQ(covered.notEligible->kind, ChannelStartStateReason::Kind::covered);
        // Closed before the next page opens, so that each page is shown to cover the conversation
        // by itself.
        store->setOverlayPresented(page, false);
        EXPECT_FALSE(store->channelStartState().notEligible);
    }
    // Settings are presented too, but leave the conversation's start eligible.
    store->setOverlayPresented(WorkspaceOverlay::settings, true);
    EXPECT_FALSE(store->channelStartState().notEligible);
}

TEST_F(ChannelSyncFixture, RateLimitedReadWaitsForTheServersRetryTime) {
    // The first answer asks for 30 seconds of patience, the second is an empty page that clears
    // the failure.
    backend->pages = {ChannelMessageError(ErrorKind::rateLimited, 30), pageOf({})};
    // Taken before the start. The clock moves only when advanced, so the failure is stamped with
    // this same time and the retry time can be compared exactly.
    const auto failedAt = executor.clock().now();
    start();
    waitForFetches(1);
    const auto failed = projection();
    ASSERT_EQ(failed.kind, P::failed);
    EXPECT_EQ(failed.error.code, "message_projection_rate_limited");
    EXPECT_EQ(failed.retry->earliestRetry, failedAt + 30s);
    EXPECT_EQ(store->channelStartState().notEligible->kind, ChannelStartStateReason::Kind::failed);

    waitForScheduled(1);
    executor.advance(5s);
    // Runs whatever the five seconds made due, so that the count below would show a read that came
    // too early.
    executor.runUntilIdle();
    EXPECT_EQ(fetchCount(), 1u);  // not at the usual interval
    // 5 and 25 seconds add up to the 30 the server asked for.
    executor.advance(25s);
    waitForFetches(2);
    EXPECT_EQ(projection().kind, P::verifiedEmpty);
}

// Only a stop ends the loop: passes that meet a blocked recovery read nothing, and reading
// resumes once the block is lifted.
TEST_F(ChannelSyncFixture, BlockedRecoveryPausesThePollAndLiftingItResumesIt) {
    start();
    waitForFetches(1);
    waitForScheduled(1);
    store->setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
    ASSERT_TRUE(store->isRecoveryBlocked());
    // The ticket goes on rising while recovery is blocked, which shows that passes still run and
    // reschedule; the read count stays at the one made before the block.
    for (std::uint64_t pass = 2; pass <= 3; ++pass) {
        executor.advance(5s);
        waitForScheduled(pass);
    }
    EXPECT_EQ(fetchCount(), 1u);

    store->reset();  // lifts the block
    ASSERT_FALSE(store->isRecoveryBlocked());
    executor.advance(5s);
    ASSERT_TRUE(executor.runUntil([&] { return fetchCount() >= 2; }));
    // The reset also changes which channel is open, so reading resumes with that channel and not
    // with the one the fixture added.
    EXPECT_EQ(backend->locked([&] { return backend->fetches.back().channel; }),
              WorkspaceChannel::productDeliveryPodID());
}

// Mounting the fixture workspace records what its channels hold, and each mount keeps its own.
TEST_F(ChannelSyncFixture, FixtureMountRecordsWhatItHoldsAndEachMountHasItsOwn) {
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    const auto held = static_cast<std::int64_t>(store->messages(pod).size());
    // The count recorded for the other mount below is 2. It has to differ from what this mount
    // holds, or mixing up the two would go unseen.
    ASSERT_GT(held, 2);
    EXPECT_EQ(store->channelMessageProjection(pod, kTenant),
              ChannelMessageProjectionState::verifiedPopulated(held));

    // Same workspace and channel, other generation: the new record must sit beside the first and
    // not replace it.
    store->recordChannelMessageProjection(ChannelMessageProjectionState::verifiedPopulated(2), pod,
                                          {kWorkspace, 4});
    EXPECT_EQ(store->channelMessageProjection(pod, kTenant),
              ChannelMessageProjectionState::verifiedPopulated(held));
    EXPECT_EQ(store->channelMessageProjection(pod, {kWorkspace, 4}),
              ChannelMessageProjectionState::verifiedPopulated(2));
}

TEST_F(ChannelSyncFixture, FailedReadsMapToTheirStates) {
    // The denial code matters only for rows that expect a forbidden projection; the others leave
    // its default unread.
    struct Case {
        ChannelMessageError error;
        P kind;
        DenialReason::Code code = DenialReason::Code::insufficientRole;
    };
    const std::vector<Case> cases{
        {ChannelMessageError(ErrorKind::offline), P::offline},
        {ChannelMessageError(ErrorKind::workspaceAccessRevoked), P::forbidden,
         DenialReason::Code::membershipRevoked},
        {ChannelMessageError(ErrorKind::notSignedIn), P::forbidden,
         DenialReason::Code::requiresReauthentication},
        {ChannelMessageError(ErrorKind::malformedResponse), P::failed},
    };
    for (const auto& c : cases) {
        // Replaces the queue with one failure, which then repeats, and starts a new session for
        // it. The wait is for the expected state, since the state of the row before may still be
        // in place.
        backend->pages = {c.error};
        start();
        ASSERT_TRUE(executor.runUntil([&] { return projection().kind == c.kind; }));
        if (c.kind == P::forbidden) {
            EXPECT_EQ(projection().denial.code, c.code);
        }
        if (c.kind == P::failed) {
            EXPECT_EQ(projection().error.code, "message_projection_failed");
        }
        // A failed or forbidden read must not close or switch the conversation that is open.
        EXPECT_EQ(store->selectedChannel()->id, channel);
    }
}

TEST_F(ChannelSyncFixture, DirectConversationIsCreatedPrivateAndKeepsItsAgentIdentity) {
    const auto& channels = store->channels();
    const auto dm =
        std::ranges::find(channels, WorkspaceChannel::Kind::directMessage, &WorkspaceChannel::kind);
    ASSERT_NE(dm, channels.end());
    // The ID is copied because the iterator may no longer be usable once the store changes its
    // channels.
    const auto dmID = dm->id;
    const auto installation = Uuid::random();
    WorkspaceChannel::IdentityRecord agentRecord;
    agentRecord.agentInstallationID = installation;
    agentRecord.sourceRawValue = "agentInstallation";
    agentRecord.verifiedAt = kReference;
    // The agent identity has to be in place before the server answers, since the test is about
    // what that answer may overwrite.
    store->setChannelIdentity(agentRecord, dmID);
    store->openChannel(dmID);
    backend->lastSequence = 3;
    start();
    ASSERT_TRUE(executor.runUntil([&] { return fetchCount() >= 1; }));
    // Waits for the creation's result to reach the session; the identity checked below is written
    // with it.
    executor.runUntil(
        [&] { return store->channelMessageSession()->ensuredChannels.contains(dmID); });
    ASSERT_EQ(backend->created.size(), 1u);
    EXPECT_EQ(backend->created[0].visibility, RemoteChannelVisibility::privateChannel);
    const auto after = std::ranges::find(store->channels(), dmID, &WorkspaceChannel::id)->identity;
    ASSERT_TRUE(after);
    // The two sources are merged: the installation and its source stay as they were, while the
    // kind and the revision come from the server's reply.
    EXPECT_EQ(after->agentInstallationID, installation);
    EXPECT_EQ(after->sourceRawValue, "agentInstallation");
    EXPECT_EQ(after->systemKindRawValue, "privateChannel");
    EXPECT_EQ(after->revision, "3");
}

TEST_F(ChannelSyncFixture, LongStoredNameIsPublishedCutAtACharacterAndTheLocalNameStays) {
    // A name stored before names were limited: 79 letters and then a family emoji of 7 scalars.
    std::string name(79, 'n');
    // The emoji is one visible character of 18 bytes: three code points of four bytes, joined by
    // two of three. A cut by bytes or code points could split it.
    name += "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7tail";
    auto space = WorkspaceSpace::makeDefault(kReference);
    // A new ID makes this a space of its own beside the default one.
    space.id = Uuid::random();
    WorkspaceChannel imported(Uuid::random(), name, WorkspaceChannel::Kind::channel, kReference,
                              kReference, 0, 1, false);
    imported.spaceID = space.id;
    store->installSpace(space, {imported}, {});
    const auto longID = std::ranges::find(store->channels(), name, &WorkspaceChannel::name)->id;
    store->openChannel(longID);
    start();
    ASSERT_TRUE(executor.runUntil([&] { return fetchCount() >= 1; }));
    ASSERT_EQ(backend->created.size(), 1u);
    // 79 letters and the emoji are 80 visible characters, or 97 bytes. The published name ends
    // there and loses "tail" but no part of the emoji.
    EXPECT_EQ(backend->created[0].name, name.substr(0, 79 + 18));
    // The cut applies to what is sent; the channel keeps its full name in the store.
    EXPECT_EQ(std::ranges::find(store->channels(), longID, &WorkspaceChannel::id)->name, name);
}

TEST_F(ChannelSyncFixture, RefusedCreationIsRememberedForTheSession) {
    // A refusal for the role will not change by asking again, so the session stores the channel ID
    // and leaves it alone.
    backend->createFailure = ErrorKind::roleForbidden;
    start();
    waitForFetches(1);
    waitForScheduled(1);
    executor.advance(5s);
    // Reading goes on although the creation was refused, and the second pass adds no request.
    waitForFetches(2);
    EXPECT_EQ(backend->created.size(), 1u);
    EXPECT_TRUE(store->channelMessageSession()->creationRefused.contains(channel));
    // The refusal belongs to the session, so replacing the session is what allows another request.
    start();  // a new session asks again
    waitForFetches(3);
    EXPECT_EQ(backend->created.size(), 2u);
}

// Any failure but a refusal for the role is forgotten at once: nothing logged, nothing remembered,
// and the next pass asks again.
TEST_F(ChannelSyncFixture, FailedCreationLeavesNoTraceAndIsAskedAgain) {
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "a foreign error" : "a server error");
        // Set under the lock, because in the second round the session of the first may still be
        // polling.
        backend->locked([&] {
            backend->created.clear();
            backend->createFailure = foreign ? std::nullopt : std::optional(ErrorKind::server);
            return backend->createThrowsForeign = foreign;
        });
        testing::LogCapture log;
        // The reads go on adding up across both rounds, so each round waits for one more than it
        // found.
        const auto fetched = fetchCount();
        start();
        waitForFetches(fetched + 1);
        waitForScheduled(1);
        ASSERT_EQ(backend->locked([&] { return backend->created.size(); }), 1u);
        const auto session = store->channelMessageSession();
        // The channel is in neither set, which is what makes the next pass ask for it again.
        EXPECT_FALSE(session->ensuredChannels.contains(channel));
        EXPECT_FALSE(session->creationRefused.contains(channel));
        executor.advance(5s);
        // The second request comes after one ordinary interval.
        ASSERT_TRUE(executor.runUntil(
            [&] { return backend->locked([&] { return backend->created.size(); }) == 2; }));
        EXPECT_EQ(log.text(), "");
    }
}

// A reply that comes once the tenant work has ended, and with it the gate's epoch, writes no
// identity and leaves the channel unconfirmed.
TEST_F(ChannelSyncFixture, CreationAnsweredAfterTheFenceMovedAppliesNothing) {
    // Held so that the answer can be made to arrive after the teardown.
    backend->holdCreation = true;
    const auto stamps = store->syncKeyStamps();
    start();
    ASSERT_TRUE(executor.runUntil(
        [&] { return backend->locked([&] { return !backend->created.empty(); }); }));
    const auto session = store->channelMessageSession();
    // Captured while the tenant work is up; it stops being valid when that work ends. A late reply
    // is measured against such an epoch before it is applied.
    const auto gate = store->captureAgentExecutionValidityGate();
    ASSERT_TRUE(gate);
    store->tearDownTenantWork();
    EXPECT_FALSE(gate->isValid());
    backend->releaseCreation();
    // The main thread keeps serving the workers' hops while they end.
    auto ended = std::async(std::launch::async, [] { joinAbandonedWorkers(); });
    ASSERT_TRUE(
        executor.runUntil([&] { return ended.wait_for(0s) == std::future_status::ready; }));
    // Joining the workers can leave hops queued for the main thread. They are run here, so a late
    // write would have happened before the checks.
    executor.runUntilIdle();
    EXPECT_FALSE(session->ensuredChannels.contains(channel));
    const auto& local = *std::ranges::find(store->channels(), channel, &WorkspaceChannel::id);
    EXPECT_FALSE(local.identity && local.identity->sourceRawValue == "serverProjection");
    // Unchanged stamps show that the late answer marked nothing for synchronisation either.
    EXPECT_EQ(store->syncKeyStamps(), stamps);
}

TEST_F(ChannelSyncFixture, PublishedMessageCarriesItsOwnIDAsMutationID) {
    start();
    waitForFetches(1);
    const auto sent = store->sendMessage("  ship it ");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(executor.runUntil(
        [&] { return store->delivery(sent->id)->state == MessageDeliveryState::sent; }));
    ASSERT_EQ(backend->sent.size(), 1u);
    // The surrounding spaces are trimmed before the message is stored and published.
    EXPECT_EQ(backend->sent[0].body, "ship it");
    EXPECT_EQ(backend->sent[0].kind, RemoteMessageKind::text);
    // One ID serves as both the mutation and the message, so every attempt to send this message
    // bears the same mark.
    EXPECT_EQ(backend->sent[0].mutationID, sent->id);
    EXPECT_EQ(backend->sent[0].messageID, sent->id);
    EXPECT_TRUE(
        executor.runUntil([&] { return store->channelMessageSession()->publishTasks.empty(); }));
}

// A publication belongs to its session under a key of its own; the session's stop cancels it, and
// the store's delivery counts the attempt as failed instead of waiting on it.
TEST_F(ChannelSyncFixture, PublicationRunsUnderAKeyOfItsOwnAndStopCancelsIt) {
    start();
    waitForFetches(1);
    backend->locked([&] { return backend->holdSend = true; });
    const auto sent = store->sendMessage("held words");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(executor.runUntil(
        [&] { return backend->locked([&] { return backend->sendCalls; }) == 1; }));
    const auto session = store->channelMessageSession();
    ASSERT_EQ(session->publishTasks.size(), 1u);
    // Tasks are filed under their own keys, so the map cannot be searched by message ID.
    EXPECT_NE(session->publishTasks.begin()->first, sent->id);

    store->stopChannelMessageSync();
    // Stopping empties the map at once, without waiting for the held send to return.
    EXPECT_TRUE(session->publishTasks.empty());
    ASSERT_TRUE(
        executor.runUntil([&] { return store->delivery(sent->id)->nextAttemptAt.has_value(); }));
    // The cancelled send counts as a failed attempt: the message goes back to pending with a time
    // for its next try, instead of staying in sending for good.
    EXPECT_EQ(store->delivery(sent->id)->state, MessageDeliveryState::pending);
    EXPECT_TRUE(backend->locked([&] { return backend->sent.empty(); }));
}

// A membership event goes to the server once, as a system message, and only when a person made
// the change; it has no delivery, so nothing tells the user it was sent or not sent.
TEST_F(ChannelSyncFixture, MembershipEventIsPublishedOnceWithoutDeliveryOrToast) {
    const auto member = [](std::string name, bool isAgent) {
        return WorkspaceMember{Uuid::random(),
                               std::move(name),
                               "",
                               WorkspaceMember::AvatarStyle::neutral,
                               WorkspaceMember::Presence::online,
                               isAgent,
                               std::nullopt};
    };
    const auto helper = member("Helper", true);
    // Collects every toast the store shows, because one that appears and lapses between two checks
    // would be missed at the end.
    std::set<std::string> toasts;
    auto token = store->observe([&](WorkspaceStoreAspect) {
        if (const auto& toast = store->toastMessage())
            toasts.insert(*toast);
    });
    start();
    waitForFetches(1);
    const auto sendCalls = [&] { return backend->locked([&] { return backend->sendCalls; }); };
    // A finished publication takes itself out of the map, whether it was sent or refused, so an
    // empty map means that nothing is under way.
    const auto settled = [&] {
        return executor.runUntil(
            [&] { return store->channelMessageSession()->publishTasks.empty(); });
    };

    // An agent's own change is not published from here.
    const auto byAgent = store->recordChannelMembershipEvent(ChannelMembershipEvent::Action::added,
                                                             helper, {helper}, channel);
    ASSERT_TRUE(byAgent);
    // The event is stored locally all the same; what it lacks is a delivery.
    EXPECT_EQ(store->delivery(byAgent->id), std::nullopt);

    const auto byPerson = store->recordChannelMembershipEvent(
        ChannelMembershipEvent::Action::removed, member("Ada", false), {helper}, channel);
    ASSERT_TRUE(byPerson);
    EXPECT_EQ(store->delivery(byPerson->id), std::nullopt);
    // The count reaches exactly one after two events, so the agent's change caused no call.
    ASSERT_TRUE(executor.runUntil([&] { return sendCalls() == 1; }));
    ASSERT_TRUE(settled());
    const auto sent = backend->locked([&] { return backend->sent; });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, RemoteMessageKind::system);
    EXPECT_EQ(sent[0].body, byPerson->text);
    EXPECT_EQ(sent[0].mutationID, byPerson->id);
    EXPECT_EQ(sent[0].messageID, byPerson->id);

    // A refused send is neither retried nor reported.
    backend->locked([&] { return backend->sendFailure = ErrorKind::server; });
    const auto refused = store->recordChannelMembershipEvent(
        ChannelMembershipEvent::Action::added, member("Ada", false), {helper}, channel);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(executor.runUntil([&] { return sendCalls() == 2; }));
    ASSERT_TRUE(settled());
    // Leaves 30 seconds in which a retry could come due; the count staying at two shows that none
    // was set.
    executor.advance(std::chrono::seconds(30));
    executor.runUntilIdle();
    EXPECT_EQ(sendCalls(), 2);
    EXPECT_EQ(store->delivery(refused->id), std::nullopt);
    EXPECT_FALSE(toasts.contains(WorkspaceStore::kMessageSentToast));
    EXPECT_FALSE(toasts.contains(WorkspaceStore::kMessageNotSentToast));
    // The refused event stays in the local channel, where nothing marks it as unsent.
    EXPECT_EQ(store->messages(channel).back().id, refused->id);
}

TEST_F(ChannelSyncFixture, ConcurrentEnsuresShareOneCreation) {
    // Keeps the poll's creation open long enough for a publication to need the same channel.
    backend->holdCreation = true;
    start();
    // The poll is creating the channel.
    ASSERT_TRUE(executor.runUntil(
        [&] { return backend->locked([&] { return !backend->created.empty(); }); }));
    const auto sent = store->sendMessage("first words");
    ASSERT_TRUE(sent);
    // The publication joins the creation in flight instead of asking again.
    ASSERT_TRUE(executor.runUntil([&] {
        // One attempt counted while the creation is still listed means that the publication has
        // started and is waiting for that same creation.
        return store->channelMessageSession()->ensureTasks.contains(channel) &&
               store->delivery(sent->id)->attempts == 1;
    }));
    backend->releaseCreation();
    ASSERT_TRUE(executor.runUntil(
        [&] { return store->delivery(sent->id)->state == MessageDeliveryState::sent; }));
    EXPECT_EQ(backend->locked([&] { return backend->created.size(); }), 1u);
    // The shared task is dropped once it is done; from then on the session's set of ensured
    // channels answers.
    EXPECT_TRUE(store->channelMessageSession()->ensureTasks.empty());
}

// A pass's worker holds its session, and the session holds the pass's task: a stopped session
// hands its tasks to the process at once, so joining the abandoned workers waits for that worker
// too instead of leaving it to release its own task later, past the test or the process's exit.
TEST_F(ChannelSyncFixture, StoppedSessionsWorkersAreJoinedWithTheAbandonedOnes) {
    // Holds the pass inside its read, so its worker is still busy when the session is stopped.
    backend->holdFetch = true;
    start();
    ASSERT_TRUE(executor.runUntil([&] { return fetchCount() >= 1; }));
    // A weak pointer lets the test see whether anything still owns the session, without keeping it
    // alive itself.
    const std::weak_ptr<ChannelMessageSyncSession> session = store->channelMessageSession();
    store->stopChannelMessageSync();
    // A held read ignores the stop token, so it has to be released before the join, or the join
    // would wait for ever.
    backend->releaseFetch();
    joinAbandonedWorkers();
    // An expired pointer proves that the worker has let go of the session and that no cycle
    // between session and task is left.
    EXPECT_TRUE(session.expired());
}

TEST_F(ChannelSyncFixture, WithoutASessionAPublishFails) {
    const auto sent = store->sendMessage("hello");
    ASSERT_TRUE(sent);
    // No session was started. The attempt is counted and a later one is scheduled, so the message
    // waits instead of being lost.
    ASSERT_TRUE(executor.runUntil([&] {
        return store->delivery(sent->id)->attempts >= 1 &&
               store->delivery(sent->id)->nextAttemptAt.has_value();
    }));
    EXPECT_TRUE(backend->sent.empty());
}

// An installation as the directory lists it, named by its display snapshot.
AgentInstallationRecord installationRecord(const TenantID<WorkspaceScope>& workspace,
                                           const std::string& name) {
    // Takes its key from the catalog, so the record names an agent that the program knows.
    const auto& agent = FirstPartyAgentCatalog::all().front();
    // Goes through the real decoder, so the record has passed the same parsing as one from the
    // directory. Each call draws a new installation ID, even for the same name.
    return decodeAgentInstallationRecord(Json{{"installation_id", Uuid::random().lowercaseString()},
                                              {"workspace_id", workspace.description()},
                                              {"agent_key", agent.agentKey.rawValue()},
                                              {"manifest_version", "1.0.0"},
                                              {"lifecycle", "active"},
                                              {"handle", "agent-one"},
                                              {"handle_fold", "agentone"},
                                              {"display_name_snapshot", name},
                                              {"snapshot_taken_at", "2025-03-02T10:00:00Z"},
                                              {"accessible_label", name},
                                              {"configuration_revision", 1},
                                              {"review_state", "not_required"},
                                              {"created_at", "2025-03-01T10:00:00Z"},
                                              {"updated_at", "2025-03-02T10:00:00Z"}});
}

TEST_F(ChannelSyncFixture, AgentMessagesAreNamedFromEveryDirectoryPageAndAMissIsNeverReadAgain) {
    // The installed agent is the directory's 201st record, on its second page.
    for (int i = 0; i < 200; ++i)
        backend->installations.push_back(installationRecord(kWorkspace, "Filler"));
    const auto installed = installationRecord(kWorkspace, "Nova");
    backend->installations.push_back(installed);
    const auto otherWorkspace =
        *TenantID<WorkspaceScope>::parse("bbbbbbbb-0000-4000-8000-000000000002");
    const auto elsewhere = installationRecord(otherWorkspace, "Elsewhere");
    // The directory hands this record over although it belongs to another workspace, so the
    // session has to compare the workspace itself.
    backend->installations.push_back(elsewhere);

    const auto byNova = remote(channel, 1, 1, RemoteMessageAuthorType::agent);
    const auto byDeleted = remote(channel, 2, 2, RemoteMessageAuthorType::agent);
    const auto byElsewhere = remote(channel, 3, 3, RemoteMessageAuthorType::agent);
    const auto unrecorded = remote(channel, 4, 4, RemoteMessageAuthorType::agent);
    const auto deleted = AgentInstallationID(Uuid::random());
    // Three messages have a recorded installation. The fourth is left out, which is a different
    // case from an installation that cannot be found.
    backend->authors.authors = {
        {byNova.id, installed.id}, {byDeleted.id, deleted}, {byElsewhere.id, elsewhere.id}};
    // As the only page it is served again on every poll, which brings the same misses back each
    // time.
    backend->pages = {pageOf({byNova, byDeleted, byElsewhere, unrecorded})};
    start();
    waitForFetches(1);
    const auto& messages = store->messages(channel);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].author->name, "Nova (agent)");
    EXPECT_EQ(messages[0].author->id, installed.id.rawValue);
    EXPECT_TRUE(messages[0].author->isAgent);
    // Known but not installed here, and an installation of another workspace: unavailable under
    // their own IDs; no installation recorded at all: the all-zero ID.
    EXPECT_EQ(messages[1].author->name, "Agent (unavailable)");
    EXPECT_EQ(messages[1].author->id, deleted.rawValue);
    EXPECT_EQ(messages[2].author->name, "Agent (unavailable)");
    EXPECT_EQ(messages[2].author->id, elsewhere.id.rawValue);
    EXPECT_EQ(messages[3].author->id, Uuid());
    // Both directory pages belong to a single load, so the count is one.
    EXPECT_EQ(backend->locked([&] { return backend->directoryReads; }), 1);
    // The message with no installation adds nothing here, since it has no ID to look up.
    EXPECT_EQ(store->channelMessageSession()->agentDirectoryMisses,
              (std::unordered_set{deleted, elsewhere.id}));

    // The misses come back poll after poll, however long the session lasts, and are not read
    // for again.
    for (std::uint64_t pass = 1; pass <= 3; ++pass) {
        // Each wait makes sure that the pass before has finished and set its timer, so that every
        // ten minutes lead to exactly one more read.
        waitForScheduled(pass);
        executor.advance(10min);
    }
    waitForScheduled(4);  // the last of them has finished
    // One read at the start and one for each of the three advances.
    EXPECT_EQ(fetchCount(), 4u);
    EXPECT_EQ(backend->locked([&] { return backend->directoryReads; }), 1);

    // An installation the session has not heard of is: the whole directory is read again.
    const auto newcomer = installationRecord(kWorkspace, "Quill");
    const auto byNewcomer = remote(channel, 5, 5, RemoteMessageAuthorType::agent);
    // Directory, author table and page change under one lock, so a poll cannot see the new message
    // without its author.
    backend->locked([&] {
        backend->installations.push_back(newcomer);
        backend->authors.authors[byNewcomer.id] = newcomer.id;
        backend->pages = {pageOf({byNewcomer})};
        return 0;
    });
    executor.advance(5s);
    ASSERT_TRUE(executor.runUntil([&] { return store->messages(channel).size() == 5; }));
    EXPECT_EQ(store->messages(channel)[4].author->name, "Quill (agent)");
    // The unknown ID causes exactly one further load, and that load finds it.
    EXPECT_EQ(backend->locked([&] { return backend->directoryReads; }), 2);
}

TEST_F(ChannelSyncFixture, DualAuthorRowIsDroppedButStillMovesTheCursor) {
    auto dual = remote(channel, 9, 1, RemoteMessageAuthorType::agent);
    // Filling in a user on a message written by an agent gives the row two authors, so it cannot
    // be attributed.
    dual.authorUserID = Uuid::random();
    backend->pages = {pageOf({dual})};
    start();
    waitForFetches(1);
    EXPECT_TRUE(store->messages(channel).empty());
    // The projection counts the row the server holds, although the store shows no message for it.
    // The channel is therefore not reported as empty.
    EXPECT_EQ(projection(), ChannelMessageProjectionState::verifiedPopulated(1));
    // If the cursor stayed behind, the same row would be fetched and dropped on every pass.
    EXPECT_EQ(store->channelMessageSession()->cursors.at(channel), 9);
}

TEST_F(ChannelSyncFixture, NoSessionWhileTenantWorkIsDown) {
    // Once the tenant work has ended, a start is ignored instead of creating a session with no
    // mount behind it.
    store->tearDownTenantWork();
    start();
    EXPECT_EQ(store->channelMessageSession(), nullptr);
}

WorkspaceRosterMember rosterMember(const Uuid& user, std::string name, WorkspaceRole role) {
    WorkspaceRosterMember member;
    member.userID = TenantID<UserScope>(user);
    member.displayName = std::move(name);
    member.role = role;
    return member;
}

TEST_F(ChannelSyncFixture, AuthorsAreNamedFromTheRosterReloadedWhenSomeoneIsUnknown) {
    const auto ada = Uuid::random();
    const auto grace = Uuid::random();
    auto team = std::make_shared<testing::FakeTeamAccessRepository>();
    std::atomic<int> loads{0};
    // The roster changes between loads. The first has one page with Ada alone; from the second on,
    // that page points to another with Grace. She can be found only by loading again and by
    // following the cursor.
    team->onListMembers = [&](const std::optional<std::string>& cursor, const RosterFilter&) {
        MemberPage page;
        if (!cursor) {
            ++loads;
            page.members.push_back(rosterMember(ada, "Ada", WorkspaceRole::admin));
            if (loads > 1)
                page.nextCursor = "2";
        } else {
            page.members.push_back(rosterMember(grace, "Grace", WorkspaceRole::unknown));
        }
        return page;
    };
    auto fromAda = remote(channel, 1, 1);
    fromAda.authorUserID = ada;
    auto fromGrace = remote(channel, 2, 2);
    fromGrace.authorUserID = grace;
    backend->pages = {pageOf({fromAda, fromGrace})};
    store->setTeamAccessRepository(team);
    store->setTeamAccessWorkspaceID(kWorkspace);
    start();
    waitForFetches(1);
    const auto& messages = store->messages(channel);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].author->name, "Ada");
    EXPECT_EQ(messages[0].author->role, "Admin");
    // The member ID is derived from the user ID in lower case, so the same person gets the same ID
    // on each load.
    EXPECT_EQ(messages[0].author->id, WorkspaceStore::stableMemberID(ada.lowercaseString()));
    EXPECT_EQ(messages[1].author->name, "Grace");  // found by the forced reload
    // A role that is not known gives an empty label, not a guess.
    EXPECT_EQ(messages[1].author->role, "");
    // One ordinary load and one forced by the unknown author. The counter rises on first pages
    // only, so Grace's page is not counted.
    EXPECT_EQ(loads, 2);
}

// The directory reads ten pages at most, keeps what came before a failed page without a word, and
// is read from wherever the store's team access points at the time.
TEST_F(ChannelSyncFixture, MemberDirectoryIsBoundedSilentAndFollowsTheStoresTeamAccess) {
    auto team = std::make_shared<testing::FakeTeamAccessRepository>();
    std::atomic<int> calls{0};
    std::atomic<int> failAt{0};
    team->onListMembers = [&](const std::optional<std::string>& cursor, const RosterFilter&) {
        // The cursor is the page number as text, and a missing cursor means page 1. A failAt of 0
        // therefore matches no page.
        const int index = cursor ? std::stoi(*cursor) : 1;
        ++calls;
        if (index == failAt)
            throw ChannelMessageError(ErrorKind::offline);
        MemberPage page;
        page.members.push_back(rosterMember(Uuid::random(), "Member", WorkspaceRole::member));
        // There is always a next page, so only the session's own bound can end the load.
        page.nextCursor = std::to_string(index + 1);  // the roster never ends
        return page;
    };
    store->setTeamAccessRepository(team);
    store->setTeamAccessWorkspaceID(kWorkspace);
    start();
    waitForFetches(1);
    EXPECT_EQ(calls, 10);
    // Each page holds one member with a random ID, so ten pages give ten entries.
    EXPECT_EQ(store->channelMessageSession()->authorDirectory.size(), 10u);

    // Forces a load and waits for its callback, which comes after a failed or skipped load as
    // well.
    const auto refresh = [&] {
        bool done = false;
        store->refreshAuthorDirectory(true, [&] { done = true; });
        ASSERT_TRUE(executor.runUntil([&] { return done; }));
    };
    testing::LogCapture log;
    calls = 0;
    failAt = 3;
    refresh();
    EXPECT_EQ(calls, 3);
    // Pages 1 and 2 were read before page 3 failed. Two entries, not twelve, show that the new
    // result replaces the old directory instead of adding to it.
    EXPECT_EQ(store->channelMessageSession()->authorDirectory.size(), 2u);
    EXPECT_EQ(log.text(), "");

    store->setTeamAccessWorkspaceID(std::nullopt);  // team access detached
    calls = 0;
    refresh();
    // With no workspace to ask for, the refresh completes without a call and leaves the directory
    // as it was.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(store->channelMessageSession()->authorDirectory.size(), 2u);
}

// The signed-in user's own messages are theirs whatever the member directory holds, and only an
// ID that reads as a UUID names them; a message without a user ID never asks for a reload.
TEST_F(ChannelSyncFixture, TheSignedInUsersMessagesAreTheirsAndNeedNoDirectory) {
    const auto me = Uuid::random();
    struct Case {
        const char* what;
        std::optional<std::string> signedInID;
        bool isMine;
    };
    const Case cases[] = {
        {"signed in as the author", me.lowercaseString(), true},
        {"no one signed in", std::nullopt, false},
        {"a signed-in ID that is not a UUID", "user-" + me.lowercaseString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is shared by the cases, so each one sets the identity outright; otherwise the
        // sign-in of the first would carry over to the second.
        if (c.signedInID)
            store->signIn({*c.signedInID, "me@example.com", "Me", std::nullopt});
        else
            store->signOutIdentity();
        auto team = std::make_shared<testing::FakeTeamAccessRepository>();
        std::atomic<int> loads{0};
        team->onListMembers = [&](const std::optional<std::string>&, const RosterFilter&) {
            ++loads;
            MemberPage page;
            page.members.push_back(rosterMember(Uuid::random(), "Ada", WorkspaceRole::admin));
            return page;
        };
        auto mine = remote(channel, 1, 1);
        mine.authorUserID = me;
        const auto nobody = remote(channel, 2, 2);  // no user ID
        // Clearing the recorded reads makes the wait below count from this case on, and the lock
        // keeps a poll from seeing half of the change.
        backend->locked([&] {
            backend->fetches.clear();
            backend->pages = {pageOf({mine, nobody})};
            return 0;
        });
        store->setTeamAccessRepository(team);
        store->setTeamAccessWorkspaceID(kWorkspace);
        start();
        waitForFetches(1);
        // Searches by ID, because messages from earlier cases are still in the channel and
        // positions would mislead.
        const auto authorOf = [&](const Uuid& id) {
            for (const auto& message : store->messages(channel))
                if (message.id == id)
                    return message.author;
            return std::optional<WorkspaceMember>();
        };
        ASSERT_TRUE(authorOf(mine.id));
        if (c.isMine) {
            // The author equals the identity the store shows for the user, although the roster has
            // no entry for that ID.
            EXPECT_EQ(*authorOf(mine.id), store->effectiveIdentity());
            EXPECT_NE(authorOf(mine.id)->name, "Workspace member");
        } else {
            EXPECT_EQ(*authorOf(mine.id), WorkspaceStore::unknownRemoteAuthor());
        }
        EXPECT_EQ(*authorOf(nobody.id), WorkspaceStore::unknownRemoteAuthor());
        // The first load, and a forced one only for an author who is not the signed-in user.
        EXPECT_EQ(loads, c.isMine ? 1 : 2);
        // The roster callback refers to a counter that lives in this loop body, so the session is
        // stopped and the store settled before the counter goes.
        store->stopChannelMessageSync();
        settle(*store);
    }
}

TEST_F(ChannelSyncFixture, SessionForAnotherWorkspaceRecordsNoProjection) {
    // The channel's creation recorded it as known empty; the session leaves that as it is.
    const auto created = projection();
    EXPECT_EQ(created.kind, P::verifiedEmpty);
    store->startChannelMessageSync(
        {.repository = backend,
         .workspaceID = *TenantID<WorkspaceScope>::parse("bbbbbbbb-0000-4000-8000-000000000009")});
    // Waits for the ticket instead of the projection, which this session does not touch and which
    // would look finished from the outset.
    ASSERT_TRUE(executor.runUntil(
        [&] { return fetchCount() >= 1 && store->channelMessageSession()->pollTicket >= 1; }));
    // With no matching mount the session has no tenant, and so no scope to file a projection
    // under.
    EXPECT_FALSE(store->channelMessageSession()->tenant);
    EXPECT_EQ(projection(), created);
}

TEST(ChannelStartState, DecisionOrder) {
    // This input is eligible. Each case below starts from a copy of it and sets one or two things
    // against it; where two apply, the reason returned shows which is checked first.
    ChannelStartStateInput input;
    input.mountedTenant = kTenant;
    input.projectionTenant = kTenant;
    input.channelID = TenantID<ChannelScope>(Uuid::random());
    input.isConversation = true;
    input.messageProjection = ChannelMessageProjectionState::verifiedEmpty(kReference);
    EXPECT_TRUE(ChannelStartState::decide(input).isEligible());

    using R = ChannelStartStateReason::Kind;
    auto other = input;
    // Same workspace, later generation: facts from another mount do not count for this one.
    other.projectionTenant = SecondaryNavigationTenant{kWorkspace, 4};
    EXPECT_EQ(ChannelStartState::decide(other).notEligible->kind, R::staleTenant);
    other = input;
    other.isConversation = false;
    // Two reasons apply, and the missing conversation is reported ahead of the denial.
    other.permission.forbidden = DenialReason{};
    EXPECT_EQ(ChannelStartState::decide(other).notEligible->kind, R::noConversation);
    other = input;
    other.isBoard = true;
    // Being a board outranks being covered. Adding a denial to the same input then outranks the
    // board.
    other.isCoveredBySecondarySurface = true;
    EXPECT_EQ(ChannelStartState::decide(other).notEligible->kind, R::board);
    other.permission.forbidden = DenialReason{DenialReason::Code::notAMember, std::nullopt};
    EXPECT_EQ(ChannelStartState::decide(other).notEligible->kind, R::forbidden);
    other = input;
    other.isCoveredBySecondarySurface = true;
    // A covered conversation is reported as covered while its messages are still loading, so the
    // projection is looked at after the surface.
    other.messageProjection = ChannelMessageProjectionState::of(P::loading);
    EXPECT_EQ(ChannelStartState::decide(other).notEligible->kind, R::covered);
    other = input;
    // Two missing tenants are equal to each other but still not a match: without a mount the
    // answer is a stale tenant.
    other.mountedTenant.reset();
    other.projectionTenant.reset();
    EXPECT_EQ(ChannelStartState::decide(other).notEligible->kind, R::staleTenant);
    other = input;
    other.messageProjection = ChannelMessageProjectionState::verifiedPopulated(1);
    EXPECT_EQ(ChannelStartState::decide(other).notEligible->kind, R::populated);
    const UserFacingError error{"boom", "It broke.", "ABC", true};
    other.messageProjection = ChannelMessageProjectionState::failed(error, RetryDescriptor{2, {}});
    const auto failed = *ChannelStartState::decide(other).notEligible;
    // The retry details pass through the decision unchanged, for whoever shows the failure.
    EXPECT_EQ(failed.retry, (RetryDescriptor{2, {}}));
    EXPECT_EQ(failed.accessibilitySummary(), "Failed. It broke. Reference ABC.");
    other = input;
    // A projection that was never recorded is idle. It is read out as loading but keeps a reason
    // of its own.
    other.messageProjection = {};
    const auto idle = *ChannelStartState::decide(other).notEligible;
    EXPECT_EQ(idle.kind, R::idle);
    EXPECT_EQ(idle.accessibilitySummary(), "Loading.");
    other.messageProjection = ChannelMessageProjectionState::of(P::partial);
    EXPECT_EQ(ChannelStartState::decide(other).notEligible->accessibilitySummary(),
              "Loading. The conversation is not complete yet.");
}

TEST(WorkspaceStartStatePredicate, ReasonsAndCodes) {
    using I = WorkspaceStartStateIneligibility::Kind;
    WorkspaceStartStateInput input{kTenant, kTenant, Uuid::random()};
    // Verified with a count of zero means known to be empty, which is the one thing that makes
    // this input eligible.
    input.projection = WorkspaceChannelMessageProjection::verified(0, kReference);
    EXPECT_TRUE(WorkspaceStartStatePredicate::decide(input).isEligible());

    auto denied = input;
    // The surface is a board as well, yet the denial wins, and its own code is appended to the
    // reason's.
    denied.viewDenied = DenialReason{DenialReason::Code::notAMember, std::nullopt};
    denied.surface = WorkspaceStartStateSurface::board;
    const auto forbidden = *WorkspaceStartStatePredicate::decide(denied).ineligibility;
    EXPECT_EQ(forbidden.kind, I::forbidden);
    EXPECT_EQ(forbidden.code(), "forbidden.notAMember");

    auto offline = input;
    offline.projection = {.kind = WorkspaceChannelMessageProjection::Kind::offline,
                          .pendingChanges = 3};
    EXPECT_EQ(WorkspaceStartStatePredicate::decide(offline).ineligibility->accessibilitySummary(),
              "Offline. 3 changes waiting to send.");
    // A count below zero is treated as nothing to report, so the sentence about waiting changes is
    // left out.
    offline.projection.pendingChanges = -1;
    EXPECT_EQ(WorkspaceStartStatePredicate::decide(offline).ineligibility->accessibilitySummary(),
              "Offline.");

    auto moved = input;
    // The workspace stays the same and the generation moves from 3 to 4, which has a code of its
    // own.
    moved.projectionTenant.mountGeneration = 4;
    EXPECT_EQ(WorkspaceStartStatePredicate::decide(moved).ineligibility->code(),
              "tenant_generation_mismatch");
    // The count chooses the kind: 3 gives a populated projection. The expected value names no date
    // and still compares equal.
    EXPECT_EQ(WorkspaceChannelMessageProjection::verified(3, kReference),
              (WorkspaceChannelMessageProjection{
                  .kind = WorkspaceChannelMessageProjection::Kind::verifiedPopulated,
                  .messageCount = 3}));
}

}  // namespace
}  // namespace velnor::testing_workspace
