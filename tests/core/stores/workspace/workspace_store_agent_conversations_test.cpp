/*
 * Exercises how WorkspaceStore turns a server-confirmed agent conversation into a direct channel,
 * and how it gives agents their e-mail addresses. The fixture mounts a store for one random
 * workspace, and the tests feed conversation() answers to the adoption call, then compare its
 * return value with the channels, sync stamps, queued user state and saved record. Refused
 * adoptions are checked against snapshots taken just before the call, so the order of snapshot,
 * call and comparison matters. Background work runs on the fixture's executor, and tests that look
 * at its results settle the store or run the executor first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using Adoption = WorkspaceStore::AgentConversationAdoption;

// GoogleTest builds a new fixture object for each test, so the random workspace ID and the store
// are not shared between tests. Some tests replace the store or make a second one.
struct AgentConversationsTest : WorkspaceStoreFixture {
    TenantID<WorkspaceScope> workspace{Uuid::random()};
    std::shared_ptr<WorkspaceStore> store = makeStore();

    // Adoption needs this mount: it must name the same workspace that conversation() puts in its
    // answers, or the result is discarded instead of updated.
    void SetUp() override { store->mountTenantPresentation({workspace, 1}); }

    // By default each call names a new channel and a new agent installation. Pass a channel ID to
    // aim the answer at a channel the store already has.
    OpenedAgentConversation conversation(std::string name, Uuid channel = Uuid::random()) const {
        return {TenantID<ChannelScope>(channel),
                workspace,
                TenantID<AgentInstallationScope>(Uuid::random()),
                std::move(name),
                true,
                false};
    }

    // Gives nullptr for an unknown ID. The pointer leads into the store's own list, so look the
    // channel up again after a call that may change that list, and copy it if the old values are
    // needed later.
    const WorkspaceChannel* find(const Uuid& id) const {
        const auto& channels = store->channels();
        const auto it = std::ranges::find(channels, id, &WorkspaceChannel::id);
        return it == channels.end() ? nullptr : &*it;
    }
};

TEST_F(AgentConversationsTest, ANewConversationBecomesASavedDirectChannel) {
    const auto opened = conversation("  Research Lead \n");
    // Three minutes away from kReference, so the time checks below show that the passed time was
    // used and not the fixture's usual one.
    const auto verified = kReference + std::chrono::minutes(3);
    // Taken before the adoption, because only a comparison with the earlier generation shows that
    // this call queued a new sync.
    const auto queuedBefore = store->state().lastUserStateSyncGeneration;
    EXPECT_EQ(store->upsertServerConfirmedAgentConversationChannel(opened, verified),
              Adoption::updated);
    const auto* channel = find(opened.channelID.rawValue);
    ASSERT_NE(channel, nullptr);
    // Whitespace at both ends is trimmed, the newline included, while the space inside the name
    // stays.
    EXPECT_EQ(channel->name, "Research Lead");
    EXPECT_EQ(channel->kind, WorkspaceChannel::Kind::directMessage);
    EXPECT_EQ(channel->createdAt, verified);
    EXPECT_EQ(channel->memberCount, 2);
    EXPECT_EQ(channel->isPublic, false);
    EXPECT_FALSE(channel->isSeeded);
    EXPECT_EQ(channel->spaceID, std::nullopt) << "the default space is named by no ID";
    ASSERT_TRUE(channel->identity);
    EXPECT_EQ(channel->identity->agentInstallationID, opened.agentInstallationID.rawValue);
    EXPECT_EQ(channel->identity->sourceRawValue, "agentInstallation");
    EXPECT_EQ(channel->identity->systemKindRawValue, "privateChannel");
    EXPECT_EQ(channel->identity->verifiedAt, verified);
    EXPECT_TRUE(store->syncKeyStamps().contains("customChannels"));

    // The in-memory checks above need no settling, but the repository's record is read only once
    // the store has settled.
    settle(*store);
    const auto record = repository->record();
    ASSERT_TRUE(record);
    EXPECT_TRUE(std::ranges::any_of(record->customChannels, [&](const WorkspaceChannel& c) {
        return c.id == opened.channelID.rawValue;
    }));
    // The user's channels are queued for the other devices, and the queue is saved with them.
    const auto queued = store->state().lastUserStateSyncGeneration;
    ASSERT_TRUE(queued);
    EXPECT_NE(queued, queuedBefore);
    ASSERT_TRUE(record->pendingUserStateSync);
    EXPECT_EQ(record->pendingUserStateSync->generation, *queued);
}

TEST_F(AgentConversationsTest, UpdatingKeepsLaterActivityAndLargerMembership) {
    // With a created space present, the adopted channel lands in it. In the test above no space
    // was created and spaceID stayed empty.
    const auto space = store->createSpace("Agents");
    const auto opened = conversation("Scout");
    ASSERT_EQ(store->upsertServerConfirmedAgentConversationChannel(opened, kReference),
              Adoption::updated);
    EXPECT_EQ(find(opened.channelID.rawValue)->spaceID, space.id);

    // An earlier verification never moves the activity back.
    auto renamed = opened;
    // The copy keeps the channel and installation IDs, so this is a second answer about the same
    // channel and not a new conversation.
    renamed.name = "Scout II";
    ASSERT_EQ(store->upsertServerConfirmedAgentConversationChannel(
                  renamed, kReference - std::chrono::hours(1)),
              Adoption::updated);
    const auto* channel = find(opened.channelID.rawValue);
    EXPECT_EQ(channel->name, "Scout II");
    EXPECT_EQ(channel->lastActivityAt, kReference);
    EXPECT_EQ(channel->createdAt, kReference);
    // Unlike the activity, the verification time follows the latest answer even backwards: it is
    // now one hour before kReference.
    EXPECT_EQ(channel->identity->verifiedAt, kReference - std::chrono::hours(1));
    EXPECT_EQ(
        std::ranges::count(store->channels(), opened.channelID.rawValue, &WorkspaceChannel::id), 1);
}

TEST_F(AgentConversationsTest, AnExistingChannelBecomesDirectWithAtLeastTwoMembers) {
    // The two values lie on either side of the minimum of two: 1 member is raised to 2, while 5
    // stays 5.
    for (const std::int64_t members : {1, 5}) {
        SCOPED_TRACE(members);
        const auto id = Uuid::random();
        // Starts as an ordinary channel with 3 unread messages. The count and the space must
        // survive the adoption, while the board flag and the parent must end up empty.
        WorkspaceChannel existing(id, "old", WorkspaceChannel::Kind::channel, kReference,
                                  kReference, 3, members, false, true, true, Uuid::random());
        store->installSpace({Uuid::random(), "S", std::nullopt, kReference}, {existing}, {});
        ASSERT_EQ(store->upsertServerConfirmedAgentConversationChannel(conversation("New", id),
                                                                       kReference),
                  Adoption::updated);
        const auto* channel = find(id);
        EXPECT_EQ(channel->memberCount, std::max<std::int64_t>(members, 2));
        EXPECT_EQ(channel->unreadCount, 3);
        EXPECT_EQ(channel->isBoard, std::nullopt);
        EXPECT_EQ(channel->parentID, std::nullopt);
        EXPECT_EQ(channel->spaceID, existing.spaceID);
    }
}

TEST_F(AgentConversationsTest, UnusableAnswersChangeNothing) {
    struct Case {
        const char* name;
        // Takes the fixture so that a case can also change the store's state before it hands back
        // its answer.
        std::function<OpenedAgentConversation(AgentConversationsTest&)> make;
        Adoption expected;
    };
    // The first four answers carry a name or channel ID that cannot be adopted and give
    // rowUnavailable; the last three have a good name but do not fit the store's workspace or
    // state, and give discarded. A tab inside a name is not removed by trimming, so it is refused.
    // The long name is 512 letters plus one accented letter, 513 characters, just one over the
    // limit.
    const std::vector<Case> cases = {
        {"blank name", [](auto& t) { return t.conversation(" \n\t "); }, Adoption::rowUnavailable},
        {"control character inside", [](auto& t) { return t.conversation("a\tb"); },
         Adoption::rowUnavailable},
        {"513 characters", [](auto& t) { return t.conversation(std::string(512, 'a') + "\u00e9"); },
         Adoption::rowUnavailable},
        {"seeded channel's ID",
         [](auto& t) { return t.conversation("Pod", WorkspaceChannel::productDeliveryPodID()); },
         Adoption::rowUnavailable},
        {"another workspace",
         [](auto& t) {
             auto c = t.conversation("Scout");
             c.workspaceID = TenantID<WorkspaceScope>(Uuid::random());
             return c;
         },
         Adoption::discarded},
        {"presentation no longer mounted",
         [](auto& t) {
             t.store->invalidateTenantPresentation();
             return t.conversation("Scout");
         },
         Adoption::discarded},
        {"tenant work ended",
         [](auto& t) {
             t.store->tearDownTenantWork();
             return t.conversation("Scout");
         },
         Adoption::discarded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, since some cases unmount the presentation or end the tenant
        // work and would otherwise spoil the cases after them.
        store = makeStore();
        store->mountTenantPresentation({workspace, 1});
        // Must run before the snapshot, so that whatever the case itself does to the store is not
        // counted as a change made by the adoption.
        auto opened = c.make(*this);
        const auto channels = store->channels();
        EXPECT_EQ(store->upsertServerConfirmedAgentConversationChannel(opened, kReference),
                  c.expected);
        EXPECT_EQ(store->channels(), channels);
    }
}

TEST_F(AgentConversationsTest, ANameOfExactly512CharactersIsTaken) {
    // 512 user-perceived characters of two code points each.
    std::string name;
    // Each round adds a letter and a combining accent, giving 1024 code points and 1536 UTF-8
    // bytes in all. A limit counted in either of those units would refuse this name.
    for (int i = 0; i < 512; ++i)
        name += "e\u0301";
    EXPECT_EQ(store->upsertServerConfirmedAgentConversationChannel(conversation(name), kReference),
              Adoption::updated);
}

TEST_F(AgentConversationsTest, AFailedSaveLeavesTheChannelsAsTheyWere) {
    // The repository is not told to fail here. The only preparation is a message body of 100,001
    // characters, which the insert accepts and after which the adoption is refused.
    ASSERT_TRUE(store->insertMessage(
        message(WorkspaceChannel::productDeliveryPodID(), std::string(100'001, 'x'), 1)));
    const auto channels = store->channels();
    const auto opened = conversation("Scout");
    EXPECT_EQ(store->upsertServerConfirmedAgentConversationChannel(opened, kReference),
              Adoption::rowUnavailable);
    EXPECT_EQ(store->channels(), channels);
    EXPECT_TRUE(store->messages(opened.channelID.rawValue).empty());
    // A successful adoption leaves this stamp, so its absence shows that the refused one did not
    // mark the channels as changed.
    EXPECT_FALSE(store->syncKeyStamps().contains("customChannels"));
}

// The write itself fails, after the save was handed over: the adoption still answers from it.
TEST_F(AgentConversationsTest, AnAdoptionWhoseSaveTheDiskRefusesIsUndone) {
    const auto existingID = Uuid::random();
    WorkspaceChannel existing(existingID, "old", WorkspaceChannel::Kind::channel, kReference,
                              kReference, 3, 1, false, true, true, Uuid::random());
    store->installSpace({Uuid::random(), "S", std::nullopt, kReference}, {existing}, {});
    settle(*store);  // the disk fails only the adoption's own saves
    repository->failSaves(WorkspaceStateRepositoryFailure::writeVerificationFailed);
    // The two answers need different undoing: the first would add a channel, which has to
    // disappear again, and the second would rewrite an existing one, whose old name, kind and
    // member count must come back. The snapshots are taken anew for each.
    for (const auto& opened : {conversation("Scout"), conversation("New", existingID)}) {
        SCOPED_TRACE(opened.name);
        const auto channels = store->channels();
        const auto stamps = store->syncKeyStamps();
        const auto queued = store->state().pendingUserStateSync;
        EXPECT_EQ(store->upsertServerConfirmedAgentConversationChannel(opened, kReference),
                  Adoption::rowUnavailable);
        const auto unchanged = [&] {
            EXPECT_EQ(store->channels(), channels);
            EXPECT_EQ(store->syncKeyStamps(), stamps);
            EXPECT_EQ(store->state().pendingUserStateSync, queued);
        };
        unchanged();
        // The failure itself is not undone with the rest: it stays visible in the state although
        // channels, stamps and queue are back to their old values.
        EXPECT_EQ(store->state().persistenceFailure, WorkspacePersistenceFailure::repository);
        EXPECT_TRUE(store->messages(opened.channelID.rawValue).empty());
        executor.runUntilIdle();  // nothing of the failed save arrives later
        unchanged();
    }
}

// Each field of an existing channel is its own announced change, even when it keeps its value:
// an observer sees the name change before the activity and the identity do.
TEST_F(AgentConversationsTest, UpdatingAnExistingChannelAnnouncesEachField) {
    const auto opened = conversation("Scout");
    ASSERT_EQ(store->upsertServerConfirmedAgentConversationChannel(opened, kReference),
              Adoption::updated);
    auto renamed = opened;
    renamed.name = "Scout II";
    const auto later = kReference + std::chrono::hours(1);
    std::vector<WorkspaceChannel> seen;
    // Registered after the first adoption, so only the update is counted. The callback stores a
    // copy of the channel, because a pointer would show the final values for every announcement.
    const auto token =
        store->observe({WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channels)},
                       [&] { seen.push_back(*find(opened.channelID.rawValue)); });

    ASSERT_EQ(store->upsertServerConfirmedAgentConversationChannel(renamed, later),
              Adoption::updated);
    // Stops the test on a wrong count, since front() and back() must not be called on an empty
    // vector.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen.front().name, "Scout II");
    EXPECT_EQ(seen.front().lastActivityAt, kReference);
    EXPECT_EQ(seen.front().identity->verifiedAt, kReference);
    EXPECT_EQ(seen.back(), *find(opened.channelID.rawValue));
    EXPECT_EQ(seen.back().identity->verifiedAt, later);

    // The same answer again changes no value and is still announced field by field.
    seen.clear();
    ASSERT_EQ(store->upsertServerConfirmedAgentConversationChannel(renamed, later),
              Adoption::updated);
    EXPECT_EQ(seen.size(), 8u);
}

// ---- agent e-mail identities ----------------------------------------------------------------

WorkspaceMember agent(std::string name, Uuid id = Uuid::random()) {
    // The random default ID makes two agents with the same name different members, which the tests
    // for distinct addresses and for the coordinator rely on.
    return {id,
            std::move(name),
            "Agent",
            WorkspaceMember::AvatarStyle::neutral,
            WorkspaceMember::Presence::online,
            true,
            std::nullopt};
}

TEST_F(AgentConversationsTest, AddressesAreMadeFromNamesAndStayDistinct) {
    const auto domain = "@" + WorkspaceStore::kAgentMailDomain;
    // A fixed ID makes the fallback address predictable: its first eight hex digits, in lower
    // case, give agent-abcdef01.
    const auto noLetters =
        agent("!!! ---", Uuid::fromLiteral("ABCDEF01-2345-4678-89AB-CDEF01234567"));
    struct Case {
        WorkspaceMember member;
        std::string expected;
    };
    // Letters are lower-cased, accented ones included, each run of other characters becomes one
    // hyphen, and none is left at the ends. The order matters because all cases share one store:
    // the first takes research-lead-2, so the later names that reduce to the same text get -2 and
    // then -3 appended.
    const std::vector<Case> cases = {
        {agent("Research Lead 2"), "research-lead-2" + domain},
        {agent("  Q.A. -- Agent!! "), "q-a-agent" + domain},
        {agent("Ünïcode Bot"), "ünïcode-bot" + domain},
        // The same name up to case and punctuation: a second, distinct address.
        {agent("research lead, 2"), "research-lead-2-2" + domain},
        {agent("RESEARCH-LEAD-2"), "research-lead-2-3" + domain},
        // No letter or digit: a part derived from the member's ID.
        {noLetters, "agent-abcdef01" + domain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member.name);
        EXPECT_EQ(store->createAgentEmail(c.member), c.expected);
        EXPECT_EQ(store->toastMessage(), "Email ID created: " + c.expected);
    }
    // One entry per case shows that no member replaced another's address.
    EXPECT_EQ(store->agentEmails().size(), cases.size());
}

TEST_F(AgentConversationsTest, AnAddressIsCreatedOnceAndToastedOnce) {
    const auto member = agent("Scout");
    const auto address = store->createAgentEmail(member);
    // With the first toast cleared, a second toast for the same member would show up in the check
    // below.
    executor.advance(std::chrono::seconds(3));  // the toast is gone
    EXPECT_EQ(store->createAgentEmail(member), address);
    EXPECT_EQ(store->toastMessage(), std::nullopt);
}

// The coordinator is found by its identity, whatever it is called now; once any address exists,
// nothing is seeded.
TEST_F(AgentConversationsTest, TheCoordinatorIsSeededByIdentityNotByName) {
    // A copy of the list, so the iterator found in it stays valid when addMembers changes the
    // store's members further down.
    auto members = store->members();
    const auto coordinator =
        std::ranges::find(members, ChiefOfStaffIdentity::stableID(), &WorkspaceMember::id);
    ASSERT_NE(coordinator, members.end());
    ASSERT_TRUE(coordinator->isAgent);

    store->addMembers({agent("Soline")});  // an impostor sharing the default name
    store->seedAgentEmailIfNeeded();
    ASSERT_EQ(store->agentEmails().size(), 1u);
    EXPECT_EQ(store->agentEmails().begin()->first, coordinator->id);
    EXPECT_EQ(store->agentEmails().begin()->second, WorkspaceStore::kCoordinatorEmail);

    // A second store, because the first already has its coordinator address. Here Scout's address
    // exists before seeding, which is enough to keep the coordinator's from being added.
    auto other = makeStore(qaPolicy());
    other->createAgentEmail(agent("Scout"));
    other->seedAgentEmailIfNeeded();
    EXPECT_FALSE(other->agentEmails().contains(coordinator->id));
}

}  // namespace
}  // namespace velnor::testing_workspace
