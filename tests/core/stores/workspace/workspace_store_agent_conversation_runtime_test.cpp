/*
 * Follows an agent conversation from the list of installations to an open channel. Paged reads
 * give a snapshot for a mounted tenant, a directory turns an agent member into an installation or
 * a reason why there is none, and the store's runtime joins these with a service and a seam
 * through which conversations are opened. The fakes can hold a call until released, so tests can
 * switch or end the tenant in between. The runtime tests need the tenant mounted before a start
 * and a finished start before an open.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "core/agents/first_party_agent_catalog.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/stores/workspace/mounted_agent_installation_directory.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"

namespace velnor::testing_workspace {
namespace {

using L = AgentInstallationLifecycle;
using Subject = AgentConversationSubject;
using Outcome = AgentDirectMessageOutcome;
using O = AgentConversationOutcome;

const TenantID<WorkspaceScope> kWorkspace(
    Uuid::fromLiteral("0F8E7D6C-5B4A-4938-8271-605F4E3D2C1B"));
// Differs from kWorkspace in the first hex digit only, so a record is told apart by its whole id.
const TenantID<WorkspaceScope> kOtherWorkspace(
    Uuid::fromLiteral("1F8E7D6C-5B4A-4938-8271-605F4E3D2C1B"));

// Builds the record from JSON through the decoder, so a test record has passed the same parsing as
// a decoded row. Only agent, lifecycle, workspace and id vary; the id is random unless given, so
// pass one when the test compares installations.
AgentInstallationRecord record(const FirstPartyCatalogAgent& agent, L lifecycle,
                               TenantID<WorkspaceScope> workspace = kWorkspace,
                               Uuid id = Uuid::random()) {
    // A lifecycle absent from this table makes at() throw, so a new enumerator needs its spelling
    // added here before a test can use it.
    static const std::map<L, const char*> names{
        {L::provisioning, "provisioning"}, {L::active, "active"},   {L::disabled, "disabled"},
        {L::suspended, "suspended"},       {L::revoked, "revoked"}, {L::removed, "removed"}};
    return decodeAgentInstallationRecord(Json{{"installation_id", id.lowercaseString()},
                                              {"workspace_id", workspace.description()},
                                              {"agent_key", agent.agentKey.rawValue()},
                                              {"manifest_version", "1.0.0"},
                                              {"lifecycle", names.at(lifecycle)},
                                              {"handle", "agent-one"},
                                              {"handle_fold", "agentone"},
                                              {"accessible_label", "Name unavailable"},
                                              {"configuration_revision", 1},
                                              {"review_state", "not_required"},
                                              {"created_at", "2025-03-01T10:00:00Z"},
                                              {"updated_at", "2025-03-02T10:00:00Z"}});
}

WorkspaceMember agentMember(const FirstPartyCatalogAgent& agent) {
    WorkspaceMember member;
    member.id = agent.legacyRuntimeAgentID;
    member.name = agent.displayName;
    member.isAgent = true;
    return member;
}

// ---- the directory -------------------------------------------------------------------------

TEST(MountedAgentInstallationDirectory, EachLifecycleAndSnapshotGivesItsSubject) {
    const auto& agent = FirstPartyAgentCatalog::all().front();
    const SecondaryNavigationTenant tenant{kWorkspace, 3};
    const auto installation = Uuid::random();
    struct Case {
        std::vector<AgentInstallationRecord> records;
        bool isComplete;
        std::uint64_t snapshotGeneration;
        Subject expected;
    };
    const auto unresolved = &Subject::unresolved;
    using R = AvailabilityReason;
    // The two empty listings show why completeness matters: an incomplete one gives notLaunched,
    // since the record may simply not have been read, while a complete one gives
    // providerNotConfigured. A snapshot of generation 2 against a tenant of generation 3 gives
    // workspacePolicy even with an active record in it.
    const std::vector<Case> cases{
        {{record(agent, L::active, kWorkspace, installation)},
         true,
         3,
         Subject::resolved(AgentInstallationID(installation))},
        {{record(agent, L::provisioning)}, true, 3, unresolved(R::notLaunched)},
        {{}, false, 3, unresolved(R::notLaunched)},
        {{}, true, 3, unresolved(R::providerNotConfigured)},
        {{record(agent, L::active)}, true, 2, unresolved(R::workspacePolicy)},
        {{record(agent, L::active, kOtherWorkspace)}, true, 3, unresolved(R::workspacePolicy)},
        {{record(agent, L::disabled)}, true, 3, unresolved(R::disabledByOperator)},
        {{record(agent, L::suspended)}, true, 3, unresolved(R::workspacePolicy)},
        {{record(agent, L::revoked)}, true, 3, unresolved(R::workspacePolicy)},
        {{record(agent, L::removed)}, true, 3, unresolved(R::providerNotConfigured)},
        // A live record wins over a removed one listed before it.
        {{record(agent, L::removed), record(agent, L::active, kWorkspace, installation)},
         true,
         3,
         Subject::resolved(AgentInstallationID(installation))},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // Each snapshot names kWorkspace itself, so the other-workspace case tests the check on
        // the record and not one on the snapshot's tenant.
        const AgentInstallationSnapshot snapshot{
            {kWorkspace, c.snapshotGeneration}, c.records, c.isComplete};
        const MountedAgentInstallationDirectory directory({agentMember(agent)}, tenant, snapshot);
        EXPECT_EQ(directory.subject(agent.legacyRuntimeAgentID), c.expected) << "case " << i;
    }
}

TEST(MountedAgentInstallationDirectory, HumansAndUnknownMembersAreNotConfigured) {
    const auto& agent = FirstPartyAgentCatalog::all().front();
    // Keeps the catalogue agent's id, and an active record for that agent is in the snapshot, so
    // isAgent is all that keeps this member from resolving.
    WorkspaceMember human = agentMember(agent);
    human.isAgent = false;
    WorkspaceMember stranger;
    stranger.id = Uuid::random();
    stranger.isAgent = true;
    const SecondaryNavigationTenant tenant{kWorkspace, 1};
    const MountedAgentInstallationDirectory directory({human, stranger}, tenant,
                                                      {tenant, {record(agent, L::active)}, true});
    EXPECT_EQ(directory.size(), 1u) << "only agent members get an entry";
    // The human, the agent member with a random id and an id that belongs to no member get the
    // same answer, so a caller can ask about an id without checking membership first.
    for (const auto& id : {agent.legacyRuntimeAgentID, stranger.id, Uuid::random()})
        EXPECT_EQ(directory.subject(id),
                  Subject::unresolved(AvailabilityReason::providerNotConfigured));
}

// ---- the installation listing --------------------------------------------------------------

// Pages by offset; holds every read until released when `hold` is set. The rows at the
// positions in `unreadable` come back rejected.
struct FakeInstallationReader final : AgentInstallationDirectoryReading {
    std::vector<AgentInstallationRecord> records;
    std::set<int> unreadable;
    bool hold = false;
    bool fail = false;
    // One entry per page read, in order, added even for a read that is then held or fails.
    std::vector<int> offsets;

    std::vector<AgentInstallationRecord> listInstallations(const TenantID<WorkspaceScope>& w,
                                                           int limit, std::stop_token s) override {
        return listInstallationsPage(w, limit, 0, s).records;
    }
    AgentInstallationRows listInstallationsPage(const TenantID<WorkspaceScope>&, int limit,
                                                int offset, std::stop_token) override {
        std::unique_lock lock(mutex);
        offsets.push_back(offset);
        changed.wait(lock, [&] { return !hold; });
        if (fail)
            throw std::runtime_error("unreachable");
        AgentInstallationRows page;
        // Stops at the page size or at the end of the records, whichever comes first: with 363
        // records, offset 200 and limit 200 it returns 163 rows, and an offset past the end gives
        // an empty page.
        for (int i = offset; i < offset + limit && i < static_cast<int>(records.size()); ++i) {
            // The rejected index is relative to the page: position 230 read at offset 200 is
            // reported as row 30.
            if (unreadable.contains(i))
                page.rejected.push_back({static_cast<std::size_t>(i - offset), "unreadable"});
            else
                page.records.push_back(records[static_cast<std::size_t>(i)]);
        }
        return page;
    }
    void release() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
};

TEST(ReadAllAgentInstallations, ReadsPagesUntilOneComesBackShort) {
    const auto& agent = FirstPartyAgentCatalog::all().front();
    // A page shorter than 200 ends the listing, so 199 records take 199 / 200 + 1 = 1 read, while
    // 200 take 2: the first page is full and only the empty second one shows the end. 363 records
    // also take 2.
    for (std::size_t count : {0u, 199u, 200u, 363u}) {
        FakeInstallationReader reader;
        for (std::size_t i = 0; i < count; ++i)
            reader.records.push_back(record(agent, L::active));
        const auto listing = readAllAgentInstallations(reader, kWorkspace, {});
        EXPECT_EQ(listing.records.size(), count);
        EXPECT_TRUE(listing.isComplete);
        EXPECT_EQ(reader.offsets.size(), count / 200 + 1) << count;
    }
    FakeInstallationReader endless;
    for (int i = 0; i < 400; ++i)
        endless.records.push_back(record(agent, L::active));
    // Page size 200 and a cap of two reads: both pages come back full, so although all 400 records
    // were read the listing cannot know it and says incomplete.
    const auto capped = readAllAgentInstallations(endless, kWorkspace, {}, 200, 2);
    EXPECT_FALSE(capped.isComplete) << "a read stopped by the cap may have missed some";
}

// A row that cannot be read is skipped and counted, and it still fills its place in the page:
// a full first page with a bad row is no end of the table.
TEST(ReadAllAgentInstallations, SkipsUnreadableRowsAndReadsOn) {
    const auto& agent = FirstPartyAgentCatalog::all().front();
    FakeInstallationReader reader;
    for (int i = 0; i < 250; ++i)
        reader.records.push_back(record(agent, L::active));
    // Positions 5 and 199 fall in the first page and 230 in the second, leaving 250 - 3 = 247
    // records. Counting readable rows alone, the first page would hold 198, look short and end the
    // listing 50 rows early.
    reader.unreadable = {5, 199, 230};
    const auto listing = readAllAgentInstallations(reader, kWorkspace, {});
    EXPECT_EQ(listing.records.size(), 247u);
    EXPECT_EQ(listing.skippedRowCount, 3u);
    EXPECT_TRUE(listing.isComplete);
    EXPECT_EQ(reader.offsets, (std::vector<int>{0, 200}));
}

// ---- the store's runtime -------------------------------------------------------------------

// Answers each open with `answer`, optionally after being released.
struct FakeConversationRepository final : AgentConversationRepositing {
    // Called with the mutex held, so it must not call release on this fake. It has to be set
    // before the first open, because an empty std::function throws when called.
    std::function<OpenedAgentConversation()> answer;
    bool hold = false;
    int calls = 0;
    OpenedAgentConversation openConversation(const TenantID<WorkspaceScope>&,
                                             const TenantID<AgentInstallationScope>&,
                                             const std::string&,
                                             const std::optional<TenantID<ChannelScope>>&,
                                             std::stop_token) override {
        std::unique_lock lock(mutex);
        ++calls;
        changed.wait(lock, [&] { return !hold; });
        return answer();
    }
    void release() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
};

// Mounts a tenant of generation 1 and picks one catalogue agent, active there under a known
// installation id. SetUp starts nothing: a test calls start when it wants the runtime, and may
// change the reader or repository before that.
struct AgentConversationRuntimeTest : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    SecondaryNavigationTenant tenant{kWorkspace, 1};
    std::shared_ptr<FakeInstallationReader> reader = std::make_shared<FakeInstallationReader>();
    std::shared_ptr<FakeConversationRepository> repository =
        std::make_shared<FakeConversationRepository>();
    WorkspaceMember agent;
    AgentInstallationID installation{Uuid::random()};
    TenantID<ChannelScope> channel{Uuid::random()};

    void SetUp() override {
        store->mountTenantPresentation(tenant);
        const auto& members = store->members();
        const auto found = std::ranges::find_if(members, [](const WorkspaceMember& m) {
            return FirstPartyAgentCatalog::resolve(m).isAvailable();
        });
        ASSERT_NE(found, members.end()) << "the fixture workspace has a catalogue agent";
        agent = *found;
        const auto catalogue = *FirstPartyAgentCatalog::resolve(agent).agent;
        // The second record is the same agent, also active, but in another workspace; it is there
        // to be filtered out.
        reader->records = {record(catalogue, L::active, kWorkspace, installation.rawValue),
                           record(catalogue, L::active, kOtherWorkspace)};
        // Reads channel and installation through this at the time of the open. A test can assign
        // another answer after start, as the repository looks it up on each call.
        repository->answer = [this] {
            return OpenedAgentConversation{channel,    kWorkspace, installation,
                                           "Agent DM", true,       false};
        };
    }

    // True means that the callback came, not that a runtime is running: a listing that throws
    // finishes too, so callers check the service or the seam as well.
    bool start() {
        bool finished = false;
        store->startAgentConversationRuntime(reader, repository, tenant, [&] { finished = true; });
        return executor.runUntil([&] { return finished; });
    }

    // The outer optional says whether the callback came in time, the inner one is what it
    // delivered, which is empty when the tenant ended during the open. Tests therefore check
    // answer && *answer before reading the outcome.
    std::optional<std::optional<Outcome>> open() {
        std::optional<std::optional<Outcome>> answer;
        store->openOrCreateAgentConversation(installation, store->agentDirectMessageService(),
                                             [&](std::optional<Outcome> o) { answer = o; });
        executor.runUntil([&] { return answer.has_value(); });
        return answer;
    }
};

TEST_F(AgentConversationRuntimeTest, StartBuildsTheSnapshotDirectoryServiceAndSeam) {
    ASSERT_TRUE(start());
    const auto& snapshot = store->agentInstallationSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->records.size(), 1u) << "records of another workspace are dropped";
    EXPECT_TRUE(snapshot->isComplete);
    ASSERT_TRUE(store->agentDirectMessageService());
    const auto& seam = store->agentConversationSeam();
    ASSERT_TRUE(seam);
    EXPECT_EQ(seam->tenant, tenant);
    EXPECT_EQ(seam->directory->subject(agent.id), Subject::resolved(installation));

    // A second start replaces the first service.
    const auto first = store->agentDirectMessageService();
    ASSERT_TRUE(start());
    EXPECT_NE(store->agentDirectMessageService(), first);
}

// Messages over nothing; the installations come from the test's reader.
struct InstallationsOnlyRepository final : ChannelMessageRepositing {
    explicit InstallationsOnlyRepository(std::shared_ptr<FakeInstallationReader> r)
        : reader(std::move(r)) {}
    // Creating and sending throw offline while fetch gives an empty page, so the sync can run but
    // no message traffic enters the test.
    CreatedChannel createChannel(const TenantID<WorkspaceScope>&, const Uuid&, const std::string&,
                                 RemoteChannelVisibility, const std::string&,
                                 std::stop_token) override {
        throw ChannelMessageError(ChannelMessageError::Kind::offline);
    }
    SentMessageReceipt send(const TenantID<WorkspaceScope>&, const Uuid&, const std::string&,
                            RemoteMessageKind, const Uuid&, const std::optional<Uuid>&,
                            std::stop_token) override {
        throw ChannelMessageError(ChannelMessageError::Kind::offline);
    }
    ChannelMessagePage fetch(const TenantID<WorkspaceScope>&, const Uuid&,
                             std::optional<std::int64_t>, int, std::stop_token) override {
        return {};
    }
    AgentInstallationDirectoryReading* agentInstallationReader() override { return reader.get(); }
    std::shared_ptr<FakeInstallationReader> reader;
};

// A reloaded snapshot makes the seam anew over the running service: a new opener for that
// service, and a directory that knows what changed since.
TEST_F(AgentConversationRuntimeTest, AReloadedSnapshotMakesTheSeamAnewOverTheService) {
    ASSERT_TRUE(start());
    store->startChannelMessageSync(
        {.repository = std::make_shared<InstallationsOnlyRepository>(reader),
         .workspaceID = kWorkspace});
    const auto service = store->agentDirectMessageService();
    const auto opener = store->agentConversationSeam()->opener;
    // Same agent and installation id with only the lifecycle changed, so a directory kept from
    // before would still answer with the installation.
    reader->records = {record(*FirstPartyAgentCatalog::resolve(agent).agent, L::disabled,
                              kWorkspace, installation.rawValue)};
    bool finished = false;
    store->refreshAgentInstallationRuntimeSnapshot([&] { finished = true; });
    ASSERT_TRUE(executor.runUntil([&] { return finished; }));

    EXPECT_EQ(store->agentInstallationSnapshot()->records.size(), 1u);
    EXPECT_EQ(store->agentDirectMessageService(), service);
    const auto& seam = store->agentConversationSeam();
    ASSERT_TRUE(seam);
    EXPECT_NE(seam->opener, opener);
    EXPECT_EQ(seam->directory->subject(agent.id),
              Subject::unresolved(AvailabilityReason::disabledByOperator));
    // The new opener opens through that service.
    std::optional<AgentConversationServerResult> opened;
    seam->opener->openOrCreateAgentConversation(
        installation, tenant, AgentConversationIdempotencyKey(tenant, installation),
        [&](AgentConversationServerResult r) { opened = r; });
    ASSERT_TRUE(executor.runUntil([&] { return opened.has_value(); }));
    // The start and the refresh open nothing, so the one call counted here is the new opener's,
    // made on the repository given to the start.
    EXPECT_EQ(repository->calls, 1);
    store->stopChannelMessageSync();
}

// The service and the seam hold objects and are told on every assignment, absent over absent
// too; the snapshot only when it changes.
TEST_F(AgentConversationRuntimeTest, EveryAssignmentOfTheServiceAndTheSeamIsTold) {
    struct Seen {
        bool service, seam, snapshot;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> told;
    auto token = store->observe(
        {WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentConversations)}, [&] {
            // Records what is present at the moment of each telling, so the list shows the order
            // in which the parts go and not just the end state.
            told.push_back({store->agentDirectMessageService() != nullptr,
                            store->agentConversationSeam().has_value(),
                            store->agentInstallationSnapshot().has_value()});
        });
    store->stopAgentConversationRuntime();  // nothing ran
    // One telling for the service and one for the seam; the snapshot was absent and stays so,
    // which gives no third entry.
    EXPECT_EQ(told, (std::vector<Seen>{{false, false, false}, {false, false, false}}));

    ASSERT_TRUE(start());
    told.clear();
    store->stopAgentConversationRuntime();
    // The service goes first, then the seam, then the snapshot. During a stop an observer may
    // therefore see a seam whose service is already gone, but no service without its seam.
    EXPECT_EQ(told, (std::vector<Seen>{
                        {false, true, true}, {false, false, true}, {false, false, false}}));
}

TEST_F(AgentConversationRuntimeTest, StartsThatMayNotRunChangeNothing) {
    ASSERT_TRUE(start());
    const auto running = store->agentDirectMessageService();
    bool finished = false;
    // Generation 9 is not the mounted generation 1. The callback has run by the time the call
    // returns, so no executor run is needed.
    store->startAgentConversationRuntime(reader, repository, {kWorkspace, 9},
                                         [&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(store->agentDirectMessageService(), running);

    // A listing that fails leaves no runtime.
    reader->fail = true;
    // The start still finishes although the read throws, and the runtime from the first start is
    // not kept: its snapshot is gone as well.
    ASSERT_TRUE(start());
    EXPECT_FALSE(store->agentDirectMessageService());
    EXPECT_FALSE(store->agentConversationSeam());
    EXPECT_FALSE(store->agentInstallationSnapshot());
}

// A snapshot handed in from outside is taken only for the mounted tenant; an equal one tells
// nobody.
TEST_F(AgentConversationRuntimeTest, AnAdoptedSnapshotMustBeTheMountedTenants) {
    EXPECT_FALSE(store->adoptAgentInstallationSnapshot({{kWorkspace, 2}, {}, true}));
    EXPECT_FALSE(store->adoptAgentInstallationSnapshot({{kOtherWorkspace, 1}, {}, true}));
    EXPECT_FALSE(store->agentInstallationSnapshot());
    int told = 0;
    auto token = store->observe(
        {WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentConversations)},
        [&] { ++told; });
    EXPECT_TRUE(store->adoptAgentInstallationSnapshot({tenant, {}, true}));
    EXPECT_EQ(store->agentInstallationSnapshot(), (AgentInstallationSnapshot{tenant, {}, true}));
    EXPECT_EQ(told, 1);
    // The same snapshot again is taken and tells nobody.
    EXPECT_TRUE(store->adoptAgentInstallationSnapshot({tenant, {}, true}));
    EXPECT_EQ(told, 1);
}

TEST_F(AgentConversationRuntimeTest, ASwitchDuringTheListingInstallsNothing) {
    reader->hold = true;
    bool finished = false;
    store->startAgentConversationRuntime(reader, repository, tenant, [&] { finished = true; });
    (void)store->invalidateTenantPresentation();
    // The same workspace mounted again as generation 2, so only the generation can show that the
    // listing belongs to the earlier mount.
    store->mountTenantPresentation({kWorkspace, 2});
    reader->release();
    ASSERT_TRUE(executor.runUntil([&] { return finished; }));
    EXPECT_FALSE(store->agentDirectMessageService());
    EXPECT_FALSE(store->agentConversationSeam());
}

TEST_F(AgentConversationRuntimeTest, OpeningAdoptsSelectsAndFocusesOnce) {
    ASSERT_TRUE(start());
    auto service = store->agentDirectMessageService();
    const auto answer = open();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, Outcome::opened(channel, true));
    EXPECT_EQ(store->selectedChannelID(), channel.rawValue);
    const auto focus = store->takeAgentComposerFocusRequest(*service);
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->channelID, channel);
    EXPECT_FALSE(store->takeAgentComposerFocusRequest(*service));

    // As the composer takes it: told by the presentation aspect, said once.
    int told = 0;
    const auto token = store->observe([&](WorkspaceStoreAspect aspect) {
        told += aspect.kind == WorkspaceStoreAspect::Kind::presentation;
    });
    // Opening the already selected channel again must still tell the presentation aspect, or a
    // composer waiting for the new request would not look for it.
    ASSERT_TRUE(open());
    EXPECT_GE(told, 1);
    const auto again = store->takeAgentComposerFocusRequest(*service);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->announcement(), "Opened a new conversation. The message box is ready.");

    // Through the seam, as the profile card opens it.
    const auto& seam = *store->agentConversationSeam();
    std::optional<AgentConversationServerResult> result;
    seam.opener->openOrCreateAgentConversation(
        installation, tenant, AgentConversationIdempotencyKey(tenant, installation),
        [&](AgentConversationServerResult r) { result = r; });
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, AgentConversationServerResult::conversation(channel));

    // A key of another mount is refused without a call.
    const auto calls = repository->calls;
    result.reset();
    // The tenant is the mounted one but the key was made for generation 5. The refusal comes
    // before the call returns, which is why result is compared without running the executor.
    seam.opener->openOrCreateAgentConversation(
        installation, tenant, AgentConversationIdempotencyKey({kWorkspace, 5}, installation),
        [&](AgentConversationServerResult r) { result = r; });
    EXPECT_EQ(result, AgentConversationServerResult::unavailable(AvailabilityReason::notLaunched));
    EXPECT_EQ(repository->calls, calls);
}

TEST_F(AgentConversationRuntimeTest, FocusIsDroppedWhenAnotherChannelIsSelectedFirst) {
    ASSERT_TRUE(start());
    auto service = store->agentDirectMessageService();
    ASSERT_TRUE(open());
    const auto other = std::ranges::find_if(
        store->channels(), [&](const WorkspaceChannel& c) { return c.id != channel.rawValue; });
    ASSERT_NE(other, store->channels().end());
    // The focus request is still waiting when the other channel is opened. That drops it for good:
    // returning to the conversation afterwards does not bring it back.
    store->openChannel(other->id);
    EXPECT_FALSE(store->takeAgentComposerFocusRequest(*service));
    store->openChannel(channel.rawValue);
    EXPECT_FALSE(store->takeAgentComposerFocusRequest(*service)) << "the request is gone";
}

TEST_F(AgentConversationRuntimeTest, APayloadForAnotherChannelOrInstallationIsRefused) {
    ASSERT_TRUE(start());
    // Channel and workspace are right and only the installation is foreign, so the refusal rests
    // on that one field.
    repository->answer = [this] {
        return OpenedAgentConversation{channel,    kWorkspace, AgentInstallationID(Uuid::random()),
                                       "Agent DM", true,       false};
    };
    const auto answer = open();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->kind, Outcome::Kind::failed);
    EXPECT_NE(store->selectedChannelID(), channel.rawValue);
}

TEST_F(AgentConversationRuntimeTest, ATearDownWhileOpeningAdoptsSelectsAndFocusesNothing) {
    ASSERT_TRUE(start());
    auto service = store->agentDirectMessageService();
    // Holding the repository keeps the open unanswered through the tear-down. The payload released
    // afterwards is valid in itself and is dropped only because the tenant's work has ended.
    repository->hold = true;
    std::optional<std::optional<Outcome>> answer;
    store->openOrCreateAgentConversation(installation, service,
                                         [&](std::optional<Outcome> o) { answer = o; });
    store->tearDownTenantWork();
    repository->release();
    ASSERT_TRUE(executor.runUntil([&] { return answer.has_value(); }));
    // The callback still comes, but with an empty inner optional, unlike the later refusal, which
    // carries workspaceUnavailable.
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(std::ranges::any_of(
        store->channels(), [&](const WorkspaceChannel& c) { return c.id == channel.rawValue; }));
    EXPECT_FALSE(store->agentDirectMessageService()) << "the tear-down stops the runtime";
    EXPECT_FALSE(service->pendingComposerFocus());

    // With tenant work gone an open is answered at once, without the service.
    std::optional<std::optional<Outcome>> refused;
    store->openOrCreateAgentConversation(installation, service,
                                         [&](std::optional<Outcome> o) { refused = o; });
    ASSERT_TRUE(refused && *refused);
    EXPECT_EQ(**refused, Outcome::of(Outcome::Kind::workspaceUnavailable));
}

// End to end over the loopback backend: the profile card's open adopts and selects the channel.
TEST_F(AgentConversationRuntimeTest, OpeningOverTheBackendAdoptsAndSelectsTheChannel) {
    FixtureHttpServer server;
    // The reply is an array with one row. Its workspace and installation are those of the open,
    // because a payload that names another installation is refused, as the test with the foreign
    // installation shows.
    server.on("POST", "/rest/v1/rpc/open_agent_conversation",
              FixtureResponse::json(
                  200, Json::array({{{"conversation",
                                      {{"workspace_id", kWorkspace.description()},
                                       {"agent_installation_id", installation.description()},
                                       {"channel_id", channel.description()}}},
                                     {"channel",
                                      {{"id", channel.description()},
                                       {"name", "Research Agent"},
                                       {"kind", "dm"},
                                       {"visibility", "private"}}},
                                     {"created", true}}})));
    // A repository that talks HTTP through curl to the loopback server, so request encoding and
    // row decoding take part in the open; the installations still come from the fake reader.
    auto backend = std::make_shared<SupabaseAgentConversationRepository>(
        std::make_shared<HttpPostgRESTTransport>(SupabaseConfig{server.baseUrl(), "anon"},
                                                 std::make_shared<CurlHttpTransport>()),
        PostgRESTCredentials::from(std::make_shared<testing::FakeTokens>()));
    bool finished = false;
    store->startAgentConversationRuntime(reader, backend, tenant, [&] { finished = true; });
    ASSERT_TRUE(executor.runUntil([&] { return finished; }));

    std::optional<std::optional<O>> outcome;
    auto command = std::make_shared<AgentConversationCommand>();
    // The command is given the member id and no installation, so the installation can reach it
    // only through the seam, whose directory resolves that id.
    command->activate(store->agentConversationSeam(), agent.id,
                      [&](std::optional<O> o) { outcome = o; });
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, O::opened(channel));
    EXPECT_EQ(store->selectedChannelID(), channel.rawValue);
    EXPECT_TRUE(store->takeAgentComposerFocusRequest(*store->agentDirectMessageService()));
    // The key depends on nothing but tenant and installation, so it can be rebuilt here, and a
    // repeated open in the same mount carries the same one.
    EXPECT_EQ(server.lastRequest().json()["p_idempotency_key"],
              AgentConversationIdempotencyKey(tenant, installation).rawValue);
}

}  // namespace
}  // namespace velnor::testing_workspace
