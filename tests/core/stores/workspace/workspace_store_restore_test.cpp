/*
 * Checks how a saved workspace record becomes live store state, and when a record is refused. Most
 * tests take the same path: build a record, encode it into the fixture's repository or set a load
 * outcome there, construct a store, then read what construction left in its state. The repository
 * has to be prepared before the store is built, because restoring happens during construction. The
 * last two tests use neither repository nor store: they apply a record to a bare state and look at
 * single rules.
 */
#include <fstream>
#include <functional>

#include "core/diagnostics/session_ledger.h"
#include "core/stores/workspace/workspace_record_reducers.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/temp_dir.h"

namespace velnor::testing_workspace {
namespace {

struct Restore : WorkspaceStoreFixture {
    const Uuid pod = WorkspaceChannel::productDeliveryPodID();
    const Uuid custom = Uuid::fromLiteral("11111111-2222-4333-8444-555555555555");

    // Mixes values that come back as stored with values that come back changed: the easing falls
    // back to smooth, and the negative balance becomes 0. Each call returns a new record, so a
    // test may alter its copy freely.
    PersistedWorkspaceState record() {
        PersistedWorkspaceState r;
        r.customChannels.emplace_back(custom, "Launch", WorkspaceChannel::Kind::channel, kReference,
                                      kReference, 0, 1, false);
        // The pod's later message stands before its earlier one, so a list in time order cannot
        // come from copying the record's order.
        r.userMessages = {message(pod, "late", -10), message(pod, "early", -1000),
                          message(custom, "hello", -5)};
        r.selectedChannelID = custom;
        r.selectedTab = WorkspaceTab::files;
        r.driveDisplayPath = "Elsewhere";
        r.isDriveAuthorized = false;
        r.memoryEnabled = true;
        r.motionEasing = "bouncy";
        r.purchasedCredits = -4;
        // The random ID belongs to no channel, so only the custom channel's ID is left in the
        // restored set.
        r.archivedChannelIDs = std::vector{custom, Uuid::random()};
        return r;
    }
    void storeRecord(const PersistedWorkspaceState& r) {
        repository->store(encodePersistedWorkspaceState(r));
    }
};

// The record adds to the constructed workspace and replaces none of its channels: 8 constructed
// channels and Launch make 9, and the pod's 9 messages are 2 from the record and 7 it had before.
TEST_F(Restore, MergesTheRecordIntoTheFixtureWorkspace) {
    storeRecord(record());
    const auto store = makeStore();
    const auto& s = store->state();
    EXPECT_TRUE(s.didRestorePersistedState);
    EXPECT_EQ(s.recoveryCondition, std::nullopt);
    EXPECT_EQ(s.channels.size(), 9u);
    const auto& podMessages = store->messages(pod);
    ASSERT_EQ(podMessages.size(), 9u);
    EXPECT_EQ(podMessages.front().text, "early");  // ordered by time with the seeded ones
    EXPECT_EQ(podMessages.back().text, "late");
    EXPECT_EQ(store->messages(custom).size(), 1u);
    EXPECT_EQ(s.selectedChannelID, custom);
    EXPECT_EQ(s.selectedTab, WorkspaceTab::files);
    EXPECT_EQ(s.driveDisplayPath, "Elsewhere");
    EXPECT_EQ(s.motionEasing, MotionEasing::smooth);
    EXPECT_EQ(s.purchasedCredits, 0);
    EXPECT_EQ(s.archivedChannelIDs, std::set{custom});
    // The memory preference survives although the capability is closed at construction; it
    // takes effect only where the capability allows it.
    EXPECT_TRUE(s.memoryEnabled);
    EXPECT_FALSE(store->isMemoryActive());
    // Starts from a closed snapshot and opens memory alone, so the change in isMemoryActive()
    // comes from the capability and not from a second restore.
    auto open = CapabilitySnapshot::failClosed(std::nullopt);
    open.entries[FeatureKey::memory] = FeatureAvailability::available();
    store->setCapabilities(open);
    EXPECT_TRUE(store->isMemoryActive());
}

// Only a profile that passes the account rules comes back; a missing username is checked as the
// derived one but stored empty.
TEST_F(Restore, TheAccountProfileIsRestoredOnlyWhenItPassesTheRules) {
    // The two fields pass or fail together. In the third row "Ann Lee" is a good name, as the
    // first row shows, yet it is dropped because "ann" is too short; in the last row a good
    // username falls with the blank name.
    const struct {
        const char* what;
        std::optional<std::string> username;
        std::optional<std::string> displayName;
        std::string expectedUsername;
        std::string expectedDisplayName;
    } cases[] = {
        {"valid pair", "ann-lee", "Ann Lee", "ann-lee", "Ann Lee"},
        {"display name only", std::nullopt, "Ann Lee", "", "Ann Lee"},
        {"username too short", "ann", "Ann Lee", "", ""},
        {"blank display name", "ann-lee", "   ", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = record();
        r.accountUsername = c.username;
        r.accountProfileDisplayName = c.displayName;
        storeRecord(r);
        const auto store = makeStore();
        EXPECT_EQ(store->state().accountUsername, c.expectedUsername);
        EXPECT_EQ(store->state().accountProfileDisplayName, c.expectedDisplayName);
    }
}

// Under this policy the pod is not among the channels, so the record's 2 pod messages have no list
// to go to and a selection of it becomes empty. The custom channel comes with the record itself,
// so its 1 message stays.
TEST_F(Restore, ProductionIgnoresTheStoredDriveAndDropsMessagesOfUnknownChannels) {
    auto r = record();
    // The shared record holds false here; with true stored, the false expected below can only come
    // from the policy.
    r.isDriveAuthorized = true;
    r.selectedChannelID = pod;  // a seeded channel that production does not show
    storeRecord(r);
    const auto store = makeStore(EnvironmentPolicy::productionLike());
    EXPECT_FALSE(store->state().isDriveAuthorized);
    EXPECT_EQ(store->state().driveDisplayPath, "Google Drive");
    EXPECT_TRUE(store->messages(pod).empty());
    EXPECT_EQ(store->messages(custom).size(), 1u);
    EXPECT_EQ(store->state().selectedChannelID, std::nullopt);
}

TEST_F(Restore, UnusableRecordsBlockTheStore) {
    struct Case {
        std::string bytes;
        WorkspaceRecoveryCondition condition;
    };
    // A whole version above the supported one asks for a newer build, while 2.5 is no version
    // number at all and counts as damage, just like text that is not JSON.
    const Case cases[] = {
        {R"({"version": 2})", WorkspaceRecoveryCondition::newerVersionRequired},
        {R"({"version": 2.5})", WorkspaceRecoveryCondition::recoveryRequired},
        {"not json", WorkspaceRecoveryCondition::recoveryRequired},
    };
    for (const auto& c : cases) {
        repository->store(c.bytes);
        const auto store = makeStore();
        EXPECT_EQ(store->state().recoveryCondition, c.condition) << c.bytes;
        EXPECT_TRUE(store->isRecoveryBlocked());
        EXPECT_FALSE(store->state().didRestorePersistedState);
        EXPECT_EQ(store->state().channels.size(), 8u);  // the constructed workspace only
    }
    // Here the repository itself reports the newer version, so the store has no bytes to judge. It
    // ends in the same condition as the first row above.
    repository->setLoadOutcome(WorkspaceStateLoadOutcome::newerVersionRequired());
    EXPECT_EQ(makeStore()->state().recoveryCondition,
              WorkspaceRecoveryCondition::newerVersionRequired);
}

// A recovered copy sets a recovery condition without blocking: the record is still applied, as the
// custom selection shows, and a toast tells the user.
TEST_F(Restore, LastKnownGoodIsUsedAndAnnouncedOnce) {
    const auto text = encodePersistedWorkspaceState(record());
    repository->setLoadOutcome(
        WorkspaceStateLoadOutcome::recoveredLastKnownGood(Bytes(text.begin(), text.end())));
    const auto store = makeStore();
    EXPECT_EQ(store->state().recoveryCondition, WorkspaceRecoveryCondition::recoveredLastKnownGood);
    EXPECT_FALSE(store->isRecoveryBlocked());
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kRecoveredToast);
    EXPECT_EQ(store->toastTone(), ToastTone::confirmation);
    EXPECT_EQ(store->state().selectedChannelID, custom);
}

// The session ledger's hook records a recovery and each blocking condition while a ledger runs.
TEST_F(Restore, TheSessionLedgerHookRecordsRecoveriesAndBlocks) {
    testing::TempDir dir;
    auto ledger = std::make_shared<SessionLedger>(dir / "diagnostics", [] { return kReference; });
    ASSERT_TRUE(ledger->begin(Uuid::random(), "1.0", "1", "development"));
    // The hook is created below without naming a ledger, so it finds this one through the shared
    // slot; the slot has to be filled before the first store is built.
    SessionLedger::setShared(ledger);
    const auto make = [&] {
        return WorkspaceStore::create({.stateRepository = repository,
                                       .executor = executor,
                                       .dateProvider = dates,
                                       .environmentPolicy = qaPolicy(),
                                       .initialSurface = WorkspaceSurface::workspace,
                                       .toastDuration = WorkspaceStore::kToastDuration,
                                       .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                       .clock = executor.clock(),
                                       .diagnostics = WorkspaceStoreDiagnostics::sessionLedger()});
    };
    const auto text = encodePersistedWorkspaceState(record());
    repository->setLoadOutcome(
        WorkspaceStateLoadOutcome::recoveredLastKnownGood(Bytes(text.begin(), text.end())));
    // The returned store is dropped at once: the entry is written during construction.
    make();
    repository->setLoadOutcome(WorkspaceStateLoadOutcome::newerVersionRequired());
    make();
    const std::string damaged = "not json";
    // The outcome says current, so it is the store and not the repository that finds these bytes
    // unreadable.
    repository->setLoadOutcome(
        WorkspaceStateLoadOutcome::current(Bytes(damaged.begin(), damaged.end())));
    make();
    // The slot outlives this test, so it is emptied before the ledger closes; otherwise stores in
    // later tests could reach a closed ledger.
    SessionLedger::setShared(nullptr);
    ledger->close();

    std::vector<std::string> recoveries;
    std::ifstream file(dir / "diagnostics" / SessionLedger::fileName);
    for (std::string line; std::getline(file, line);) {
        const auto entry = Json::parse(line);
        if (entry.value("kind", "") == "cache_recovery")
            recoveries.push_back(entry.at("cache_recovery"));
    }
    EXPECT_EQ(recoveries, (std::vector<std::string>{"cache_lkg_recovered", "cache_newer_version",
                                                    "cache_recovery_required"}));
}

// The queue is trusted when its generation matches the record's last one and its body is
// acceptable. A refused queue leaves no pending state, sets its own blocked flag and reports a
// localPersistence failure.
TEST_F(Restore, TheUserStateQueueIsAdoptedOnlyWhenItsMetadataHolds) {
    auto r = record();
    // Generation 5 with three settings. The record has no nickname and no motion setting, so those
    // are taken from here, but it holds memoryEnabled as true, which beats the queued false.
    r.pendingUserStateSync = PersistedUserStateSyncEnvelope{
        5, Json{{"version", 1},
                {"nickname", {{"value", "Ace"}, {"updatedAt", 1}}},
                {"motionEffectsEnabled", {{"value", false}, {"updatedAt", 1}}},
                {"memoryEnabled", {{"value", false}, {"updatedAt", 1}}}}};
    r.lastUserStateSyncGeneration = 5;
    storeRecord(r);
    auto store = makeStore();
    // Settings the record lacks come from the trusted queued state; its own win otherwise.
    EXPECT_EQ(store->state().personalizationNickname, "Ace");
    EXPECT_FALSE(store->state().motionEffectsEnabled);
    EXPECT_TRUE(store->state().memoryEnabled);
    EXPECT_TRUE(store->state().hasUnsyncedUserState);
    EXPECT_EQ(store->state().durablePendingUserStateSyncGeneration, 5u);
    EXPECT_EQ(store->state().userStateSyncFailure, std::nullopt);

    r.lastUserStateSyncGeneration = 4;
    storeRecord(r);
    store = makeStore();
    EXPECT_EQ(store->state().personalizationNickname, "");  // an untrusted queue lends nothing
    EXPECT_FALSE(store->state().pendingUserStateSync);
    EXPECT_TRUE(store->state().isUserStateQueueBlockedByInvalidMetadata);
    EXPECT_EQ(store->state().userStateSyncFailure, UserStateSyncFailure::localPersistence);

    // Consistent metadata, but calendar events no record may keep: the queue is not trusted.
    const auto event = [](const char* id, const char* title) {
        return Json{{"id", id},     {"title", title}, {"start", 1'000},
                    {"end", 2'000}, {"tint", "sky"},  {"attendeeIDs", Json::array()}};
    };
    const char* kEvent = "0A2C3A8E-7D1B-4F3E-9A11-2B7C5D9E0F10";
    // Copied before the loop, which overwrites the state in r; each round then starts from a body
    // without calendar events.
    const Json queued = r.pendingUserStateSync->state.get();
    for (const auto& [events, trusted] :
         {std::pair{Json::array({event(kEvent, "Review")}), true},
          std::pair{Json::array({event(kEvent, "Review"), event(kEvent, "Again")}), false},
          std::pair{Json::array({event(kEvent, "   ")}), false}}) {
        SCOPED_TRACE(events.dump());
        Json next = queued;
        next["customCalendarEvents"] = {{"value", events}, {"updatedAt", 1}};
        r.pendingUserStateSync->state = next;
        // Undoes the 4 set above, so the generations agree again and the events alone decide the
        // result.
        r.lastUserStateSyncGeneration = 5;
        storeRecord(r);
        store = makeStore();
        EXPECT_EQ(store->state().pendingUserStateSync.has_value(), trusted);
        EXPECT_EQ(store->state().isUserStateQueueBlockedByInvalidMetadata, !trusted);
        EXPECT_EQ(store->state().userStateSyncFailure,
                  trusted ? std::nullopt : std::optional(UserStateSyncFailure::localPersistence));
    }
}

// A selection in another space than the restored one moves to the home channel as the sidebar
// finds it: never an archived channel, so not the archived product-delivery pod.
TEST_F(Restore, ASelectionInAnotherSpaceMovesToTheHomeChannel) {
    // The record selects a channel in the space Elsewhere, but the store comes up in the default
    // space, so the selection cannot stay where it was.
    auto r = record();
    const WorkspaceSpace elsewhere{Uuid::random(), "Elsewhere", std::nullopt, kReference};
    r.workspaceSpaces = std::vector{elsewhere};
    const Uuid away = Uuid::random();
    r.customChannels.emplace_back(away, "Away", WorkspaceChannel::Kind::channel, kReference,
                                  kReference, 0, 1, false, std::nullopt, std::nullopt, std::nullopt,
                                  elsewhere.id);
    r.selectedChannelID = away;
    r.archivedChannelIDs = std::vector{pod};
    storeRecord(r);
    const auto store = makeStore();
    ASSERT_TRUE(store->state().didRestorePersistedState);
    EXPECT_EQ(store->state().activeSpaceID, WorkspaceSpace::defaultID());
    ASSERT_TRUE(store->state().selectedChannelID);
    EXPECT_NE(store->state().selectedChannelID, pod);
    EXPECT_EQ(store->state().selectedChannelID, store->homeChannelID(WorkspaceSpace::defaultID()));
}

// A nested record that does not read in its own form makes the whole record unusable: the store
// blocks and writes nothing over it.
TEST_F(Restore, ANestedRecordThatDoesNotReadBlocksTheStore) {
    // Each entry damages one nested part of an otherwise usable record. The encoder lets the wrong
    // shape through, so the damage comes to light when a store reads the record.
    const std::pair<const char*, std::function<void(PersistedWorkspaceState&)>> damaged[] = {
        {"ledger",
         [](auto& r) {
             r.agentUsageLedger = Json{{"records", "not a list"}};
         }},
        {"board column",
         [](auto& r) {
             r.issueBoardColumns = std::vector<OrderedJson>{{{"id", "c"}, {"title", "t"}}};
         }},
        {"calendar event",
         [](auto& r) {
             r.customCalendarEvents = std::vector<Json>{
                 {{"id", Uuid::random().uuidString()}, {"title", "t"}, {"start", 0}, {"end", 0}}};
         }},
        {"queued user state",
         [](auto& r) {
             // The generations match, 3 and 3, so it is the body that fails: nickname is a bare 5
             // where a value with its update time belongs.
             r.lastUserStateSyncGeneration = 3;
             r.pendingUserStateSync =
                 PersistedUserStateSyncEnvelope{3, Json{{"version", 1}, {"nickname", 5}}};
         }},
    };
    for (const auto& [name, damage] : damaged) {
        auto r = record();
        damage(r);
        storeRecord(r);
        const auto store = makeStore();
        EXPECT_EQ(store->state().recoveryCondition, WorkspaceRecoveryCondition::recoveryRequired)
            << name;
        EXPECT_FALSE(store->state().didRestorePersistedState) << name;
        // Saving is refused while the store is blocked, which keeps the stored bytes from being
        // replaced by the constructed workspace.
        EXPECT_FALSE(store->persist().succeeded()) << name;
    }
}

}  // namespace
}  // namespace velnor::testing_workspace

namespace velnor::testing_workspace {
namespace {

// The state has to remember the ledger as it was read next to the decoded one: makeRecord gives
// back the first until the decoded ledger changes.
TEST(WorkspaceRecordTest, AReadableLedgerKeepsItsStoredFormUntilItChanges) {
    PersistedWorkspaceState record;
    record.driveDisplayPath = "Google Drive";
    // A lower-case identifier, a fractional date and a key this build does not know: decoding
    // would normalise all three, so an unchanged ledger must be written back as it was read.
    record.agentUsageLedger =
        Json::parse(R"({"records":[{"id":"0a2c3a8e-7d1b-4f3e-9a11-2b7c5d9e0f10",
        "agentName":"QA","channelName":"Ops","startedAt":1700000000000.5,"durationSeconds":1,
        "promptTokens":2,"completionTokens":3,"status":"completed","futureKey":7}],
        "trimmedTokens":0,"trimmedRuns":0})");
    WorkspaceStoreState state;
    workspace_record::applyRecord(state, record, {false});
    ASSERT_EQ(state.agentUsageLedger.records.size(), 1u);
    EXPECT_EQ(workspace_record::makeRecord(state).agentUsageLedger, record.agentUsageLedger);

    // Going from 0 to 4 is enough to outdate the stored form. The ledger is then written from the
    // decoded values, and the key the decoder does not know is gone.
    state.agentUsageLedger.trimmedRuns = 4;
    const auto changed = workspace_record::makeRecord(state).agentUsageLedger;
    ASSERT_TRUE(changed.has_value());
    const nlohmann::json& ledger = *changed;
    EXPECT_EQ(ledger.at("trimmedRuns"), 4);
    EXPECT_FALSE(ledger.at("records")[0].contains("futureKey"));
}

// The longest list that starts empty takes the record's own vector; the other lists, a list that
// had messages already and messages of channels this state does not know come out as before.
TEST(WorkspaceRecordTest, RestoredMessagesGoToTheirOwnListsInTimeOrder) {
    const Uuid seeded = Uuid::random(), quiet = Uuid::random(), busy = Uuid::random(),
               unknown = Uuid::random();
    const auto when = kReference;
    const auto message = WorkspaceStoreFixture::message;
    WorkspaceStoreState state;
    for (const auto& id : {seeded, quiet, busy})
        state.channels.emplace_back(id, "C", WorkspaceChannel::Kind::channel, when, when, 0, 1,
                                    false);
    // Time 5 lies between the restored 1 and 9, so a plain append would leave the list out of
    // order.
    state.messagesByChannel[seeded] = {message(seeded, "s-kept", 5)};
    PersistedWorkspaceState record;
    record.driveDisplayPath = "Google Drive";
    // Interleaved and out of order: busy's messages come as 20, 10, 30 with those of three other
    // channels between them. Its list can take over this vector only if the others' messages are
    // taken out of it.
    record.userMessages = {message(busy, "b2", 20),     message(seeded, "s-early", 1),
                           message(unknown, "u", 3),    message(busy, "b1", 10),
                           message(quiet, "q1", 4),     message(busy, "b3", 30),
                           message(seeded, "s-late", 9)};
    workspace_record::applyRecord(state, std::move(record), {false});

    const auto texts = [&](const Uuid& channel) {
        std::vector<std::string> out;
        // The subscript inserts an empty list for a missing channel, so unknown is checked with
        // contains() and not through this helper.
        for (const auto& m : state.messagesByChannel[channel])
            out.push_back(m.text);
        return out;
    };
    EXPECT_EQ(texts(busy), (std::vector<std::string>{"b1", "b2", "b3"}));
    EXPECT_EQ(texts(quiet), (std::vector<std::string>{"q1"}));
    EXPECT_EQ(texts(seeded), (std::vector<std::string>{"s-early", "s-kept", "s-late"}));
    EXPECT_FALSE(state.messagesByChannel.contains(unknown));
}

}  // namespace
}  // namespace velnor::testing_workspace
