// What a relaunch brings back of the demo workspace: where its history stands, which channels were
// read, and one unread count for the badge and the Unread filter.

#include <algorithm>
#include <functional>

#include "core/platform/storage/user_defaults.h"
#include "core/services/templates/onboarding_template_catalog.h"
#include "core/stores/workspace/local_workspace_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using namespace std::chrono_literals;

struct Restart : WorkspaceStoreFixture {
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();

    std::shared_ptr<WorkspaceStore> launch(const WorkspaceDateProvider& at) {
        return LocalWorkspaceStore::create(
            {defaults, nullptr, executor, at, qaPolicy(), WorkspaceSurface::workspace});
    }

    static const WorkspaceChannel& named(const WorkspaceStore& store, std::string_view name) {
        return *std::ranges::find(store.channels(), name, &WorkspaceChannel::name);
    }

    static std::int64_t listedUnread(WorkspaceStore& store) {
        store.setSidebarFilter(SidebarFilter::unread);
        std::int64_t sum = 0;
        for (const auto& channel : store.visibleChannels())
            sum += channel.unreadCount;
        store.setSidebarFilter(SidebarFilter::all);
        return sum;
    }
};

// A day later the user's own message comes back; the demo content is made afresh around the new
// launch, its channels' unread counts as the demo has them (the record holds none of it).
TEST_F(Restart, TheUsersMessagesComeBackAndTheDemoIsMadeAfresh) {
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    std::vector<Timestamp> seededTimes;
    std::int64_t seededUnread = 0;
    {
        const auto store = launch(dates);
        for (const auto& m : store->messages(pod))
            seededTimes.push_back(m.timestamp);
        store->insertMessage(message(pod, "mine", 60));
        seededUnread = named(*store, "Issue tracking").unreadCount;
        ASSERT_GT(seededUnread, 0);
        store->openChannel(named(*store, "Issue tracking").id);
        store->openChannel(pod);
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
    }
    const auto saved = defaults->data(VelnorWorkspacePersistence::launchStateKey);
    ASSERT_TRUE(saved);
    const auto record = Json::parse(std::string(saved->begin(), saved->end()));
    EXPECT_FALSE(record.contains("seedReferenceDate"));
    EXPECT_FALSE(record.contains("readSeededChannelIDs"));

    const FixedWorkspaceDateProvider nextDay{kReference + 24h};
    const auto store = launch(nextDay);
    ASSERT_TRUE(store->state().didRestorePersistedState);
    const auto& messages = store->messages(pod);
    ASSERT_EQ(messages.size(), seededTimes.size() + 1);
    EXPECT_EQ(std::ranges::count(messages, std::string("mine"), &WorkspaceMessage::text), 1);
    std::vector<Timestamp> demoTimes;
    for (const auto& m : messages)
        if (m.text != "mine")
            demoTimes.push_back(m.timestamp - 24h);
    EXPECT_EQ(demoTimes, seededTimes);
    EXPECT_EQ(named(*store, "Issue tracking").unreadCount, seededUnread);
}

// A select, a pin and an archive each reach the file with nothing but the save the action
// queues itself (no explicit save, no quit), and the next launch opens on them.
TEST_F(Restart, ASelectAPinAndAnArchiveEachReachTheFile) {
    using Check = std::function<bool(const WorkspaceStore&, const Uuid&)>;
    const struct {
        std::string name;
        std::function<void(WorkspaceStore&, const Uuid&)> act;
        Check holds;
    } cases[] = {
        {"select", [](WorkspaceStore& s, const Uuid& id) { s.openChannel(id); },
         [](const WorkspaceStore& s, const Uuid& id) { return s.selectedChannelID() == id; }},
        {"pin", [](WorkspaceStore& s, const Uuid& id) { s.togglePin(id); },
         [](const WorkspaceStore& s, const Uuid& id) { return s.isPinned(id); }},
        {"archive", [](WorkspaceStore& s, const Uuid& id) { s.archiveChannel(id); },
         [](const WorkspaceStore& s, const Uuid& id) { return s.isArchived(id); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = std::make_shared<InMemoryUserDefaults>();
        Uuid target;
        {
            const auto store = launch(dates);
            target = named(*store, "Issue tracking").id;
            ASSERT_FALSE(c.holds(*store, target));
            c.act(*store, target);
            executor.runUntilIdle();  // the turn ends: the action's own save is handed over
            store->flushPersistence();
            executor.runUntilIdle();
            ASSERT_FALSE(store->state().hasUnsavedChanges);
        }
        const auto relaunched = launch(dates);
        ASSERT_TRUE(relaunched->state().didRestorePersistedState);
        EXPECT_TRUE(c.holds(*relaunched, target));
    }
}

// A space started from a template, and the switch back to the first space, survive a relaunch:
// both spaces, the template's channels and the demo ones, and the space the sidebar showed.
TEST_F(Restart, StartedSpacesAndTheActiveSpaceComeBack) {
    const auto* templ = OnboardingTemplateCatalog::find("marketing-agency");
    ASSERT_NE(templ, nullptr);
    WorkspaceSpace started;
    std::size_t channels = 0;
    {
        const auto store = launch(dates);
        started = store->adoptTemplate(*templ);
        channels = store->channels().size();
        store->switchToSpace(WorkspaceSpace::defaultID(), true);
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
    }
    for (const bool backInTheTemplate : {false, true}) {
        const auto store = launch(dates);
        ASSERT_TRUE(store->state().didRestorePersistedState);
        const auto spaces = store->orderedSpaces();
        ASSERT_EQ(spaces.size(), 2u);
        EXPECT_EQ(spaces[1].id, started.id);
        EXPECT_EQ(spaces[1].name, started.name);
        EXPECT_EQ(store->channels().size(), channels);
        const auto shown = backInTheTemplate ? started.id : WorkspaceSpace::defaultID();
        EXPECT_EQ(store->state().activeSpaceID, shown);
        for (const auto& channel : store->visibleChannels())
            EXPECT_EQ(channel.spaceID.value_or(WorkspaceSpace::defaultID()), shown) << channel.name;
        store->switchToSpace(started.id, true);
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
    }
}

// Without the unread-counts feature the fixture badge is the demonstration count whatever is
// read; with it, the channels' own counts, 0 once every channel is read.
TEST_F(Restart, TheInboxBadgeIsTheDemoCountUntilTheFeatureCountsTheChannels) {
    const auto store = makeStore();
    EXPECT_EQ(store->inboxUnreadCount(), 22);
    CapabilitySnapshot snapshot;
    snapshot.entries[FeatureKey::unreadCounts] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    EXPECT_GT(*store->inboxUnreadCount(), 0);
    for (const auto& channel : std::vector(store->channels()))
        store->openChannel(channel.id);
    EXPECT_EQ(store->inboxUnreadCount(), 0);
    EXPECT_EQ(listedUnread(*store), 0);
    store->setCapabilities(CapabilitySnapshot{});
    EXPECT_EQ(store->inboxUnreadCount(), 22);
}

// A launch that only looked leaves the saved file as it found it; one that changed something
// saves, and so does the first launch, which has nothing saved yet.
TEST_F(Restart, TheQuitSavesOnlyWhatTheStoreChanged) {
    {
        const auto store = launch(dates);
        store->insertMessage(message(WorkspaceChannel::productDeliveryPodID(), "kept", 1));
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
    }
    const auto saved = defaults->value(VelnorWorkspacePersistence::launchStateKey);
    ASSERT_TRUE(saved);

    const FixedWorkspaceDateProvider later{kReference + 1h};
    const auto looking = launch(later);
    EXPECT_EQ(looking->persistIfChanged().kind, WorkspacePersistResult::Kind::skipped);
    settle(*looking);
    EXPECT_EQ(defaults->value(VelnorWorkspacePersistence::launchStateKey), saved);

    looking->setSidebarCollapsed(true);
    EXPECT_TRUE(looking->persistIfChanged().succeeded());
    settle(*looking);
    EXPECT_NE(defaults->value(VelnorWorkspacePersistence::launchStateKey), saved);

    // Nothing saved before: the first quit saves the workspace it opened on.
    const auto empty = std::make_shared<InMemoryUserDefaults>();
    const auto fresh = LocalWorkspaceStore::create(
        {empty, nullptr, executor, dates, qaPolicy(), WorkspaceSurface::workspace});
    EXPECT_TRUE(fresh->persistIfChanged().succeeded());
    settle(*fresh);
    EXPECT_TRUE(empty->value(VelnorWorkspacePersistence::launchStateKey));
}

// Once a run has saved, the file holds that save, not what the launch restored: a state changed
// back to the restored one is saved at quit again, so the next launch opens on it rather than on
// the state in between. (The credits change nothing else, the user-state queue included.)
TEST_F(Restart, AStateChangedBackAfterASaveIsSavedAtQuit) {
    const auto key = VelnorWorkspacePersistence::launchStateKey;
    {
        const auto store = launch(dates);
        store->insertMessage(message(WorkspaceChannel::productDeliveryPodID(), "kept", 1));
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
    }
    const auto restored = defaults->data(key);
    {
        const auto store = launch(dates);
        ASSERT_TRUE(store->state().didRestorePersistedState);
        const double credits = store->purchasedCredits();
        store->setPurchasedCredits(credits + 5);
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
        ASSERT_NE(defaults->data(key), restored);
        store->setPurchasedCredits(credits);
        EXPECT_EQ(store->persistIfChanged().kind, WorkspacePersistResult::Kind::accepted);
        settle(*store);
    }
    EXPECT_EQ(defaults->data(key), restored);
}

// A record stored in another layout than a save writes (other key order, whitespace): a quit
// after a change saves it, and one that changed nothing writes nothing, or, where only its message
// list is laid out otherwise, saves once in the layout a save writes, which the next launch leaves.
TEST_F(Restart, ARecordInAnotherLayoutIsSavedAfterAChange) {
    const auto key = VelnorWorkspacePersistence::launchStateKey;
    {
        const auto store = launch(dates);
        store->insertMessage(message(WorkspaceChannel::productDeliveryPodID(), "kept", 1));
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
    }
    const Bytes current = *defaults->data(key);
    const std::string text(current.begin(), current.end());
    const Json parsed = Json::parse(text);
    const auto list = text.find(",\"userMessages\":") + 16;
    const struct {
        std::string name, bytes;
        bool savesUnchanged;
    } layouts[] = {
        {"keys in another order", parsed.dump(), false},
        {"whitespace", parsed.dump(2), false},
        {"message list with whitespace",
         text.substr(0, list) + parsed.at("userMessages").dump(1) + "}", true},
    };
    const FixedWorkspaceDateProvider later{kReference + 1h};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_NE(toBytes(layout.bytes), current);

        defaults->setData(key, toBytes(layout.bytes));
        {
            const auto looking = launch(later);
            ASSERT_TRUE(looking->state().didRestorePersistedState);
            EXPECT_EQ(looking->persistIfChanged().kind,
                      layout.savesUnchanged ? WorkspacePersistResult::Kind::accepted
                                            : WorkspacePersistResult::Kind::skipped);
            settle(*looking);
        }
        EXPECT_EQ(defaults->data(key), layout.savesUnchanged ? current : toBytes(layout.bytes));
        EXPECT_EQ(launch(later)->persistIfChanged().kind, WorkspacePersistResult::Kind::skipped);

        defaults->setData(key, toBytes(layout.bytes));
        {
            const auto changing = launch(later);
            changing->setSidebarCollapsed(true);
            EXPECT_TRUE(changing->persistIfChanged().succeeded());
            settle(*changing);
        }
        EXPECT_TRUE(launch(later)->state().isSidebarCollapsed);
    }
}

// A launch that leaves part of the record out (a production launch has none of the demo channels
// the message was written in) and changes nothing does not write the record without it.
TEST_F(Restart, AQuitNeverSavesWhatTheRestoreLeftOut) {
    {
        const auto store = launch(dates);
        store->insertMessage(message(WorkspaceChannel::productDeliveryPodID(), "kept", 1));
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
    }
    const auto saved = defaults->data(VelnorWorkspacePersistence::launchStateKey);
    const auto production = LocalWorkspaceStore::create({defaults, nullptr, executor, dates,
                                                         EnvironmentPolicy::productionLike(),
                                                         WorkspaceSurface::workspace});
    ASSERT_TRUE(production->state().didRestorePersistedState);
    EXPECT_TRUE(production->messages(WorkspaceChannel::productDeliveryPodID()).empty());
    EXPECT_EQ(production->persistIfChanged().kind, WorkspacePersistResult::Kind::skipped);
    settle(*production);
    EXPECT_EQ(defaults->data(VelnorWorkspacePersistence::launchStateKey), saved);
}

}  // namespace
}  // namespace velnor::testing_workspace
