/*
 * Pins how the store ties a signed-in user to a workspace member and how its settings answer to
 * changes. Sign-in turns the user's key into a stable member identifier, and both member matching
 * and the visibility of direct conversations go by that identifier, not by names. The profile and
 * settings tests read the state, the toast and the sync key stamps together, which tells a refused
 * change from an accepted one. The last tests derive the inbox badge and the working indicator
 * from channels, capabilities and a sent message.
 */
#include <algorithm>

#include "core/services/user_state/account_profile_rules.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using namespace std::chrono_literals;
using Aspect = WorkspaceStoreAspect;

// The role is left blank, which lets the matching cases tell a member that was found from a newly
// made one, whose role reads "Workspace member".
WorkspaceMember person(Uuid id, std::string name) {
    return {id,
            std::move(name),
            "",
            WorkspaceMember::AvatarStyle::blue,
            WorkspaceMember::Presence::online,
            false,
            std::nullopt};
}

TEST(StableMemberID, IsDerivedFromTheKeyAlone) {
    // The literal pins the derivation itself. The two comparisons below would still pass if all
    // identifiers changed together, but members recorded under the earlier ones would no longer be
    // found.
    EXPECT_EQ(WorkspaceStore::stableMemberID("abc"),
              Uuid::fromLiteral("AC0CE808-EDEB-468D-9E1F-C4AC8099471D"));
    EXPECT_EQ(WorkspaceStore::stableMemberID("user-1"), WorkspaceStore::stableMemberID("user-1"));
    EXPECT_NE(WorkspaceStore::stableMemberID("user-1"), WorkspaceStore::stableMemberID("user-2"));
}

TEST(MemberMatching, TheMemberIsFoundByTheIdentifierOfTheUserNeverByName) {
    // The picture comes with the identity, so each case below expects it, even where an existing
    // member without one is found.
    const SignedInIdentity identity{"user-1", "ana@example.com", "Ana", "https://a/ana.png"};
    const auto id = WorkspaceStore::stableMemberID("user-1");
    const auto namesake = person(Uuid::random(), "ana");   // same name, another person
    const auto localPart = person(Uuid::random(), "Ana");  // matches the e-mail's local part
    // The agent carries the user's own identifier, so only its isAgent flag can rule it out.
    auto agent = person(id, "Ana");
    agent.isAgent = true;
    const auto self = person(id, "Ana Lima");

    struct Case {
        const char* name;
        std::vector<WorkspaceMember> members;
        Uuid expectedID;
        std::string expectedName;
        std::string expectedRole;
    };
    // In the first case the right member stands behind two namesakes and is still found, keeping
    // the name "Ana Lima" and its blank role. In the others nobody qualifies, so a new member
    // takes the name "Ana" from the identity. The identifier comes out the same either way.
    const std::vector<Case> cases{
        {"by identifier, among namesakes", {namesake, localPart, self}, id, "Ana Lima", ""},
        {"namesakes only: a new member", {namesake, localPart}, id, "Ana", "Workspace member"},
        {"an agent is never the user", {agent}, id, "Ana", "Workspace member"},
        {"nobody", {}, id, "Ana", "Workspace member"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto member = WorkspaceStore::memberMatching(identity, c.members);
        EXPECT_EQ(member.id, c.expectedID);
        EXPECT_EQ(member.name, c.expectedName);
        EXPECT_EQ(member.role, c.expectedRole);
        EXPECT_FALSE(member.isAgent);
        EXPECT_EQ(member.avatarURL, "https://a/ana.png");
    }
}

struct Identity : WorkspaceStoreFixture {
    // The name is only a label here. Who the conversation is with is recorded only when `with` is
    // given; without it the channel has no identity record at all.
    static WorkspaceChannel directMessage(std::optional<Uuid> with, std::string name = "Teku") {
        WorkspaceChannel channel(Uuid::random(), std::move(name),
                                 WorkspaceChannel::Kind::directMessage, kReference, kReference, 0,
                                 2, false);
        if (with) {
            // A member recorded by the direct conversation itself, as the server confirms it.
            channel.identity = WorkspaceChannel::IdentityRecord{};
            channel.identity->directMemberID = with;
            channel.identity->sourceRawValue = "directMessage";
            channel.identity->verifiedAt = kReference;
        }
        return channel;
    }
};

TEST_F(Identity, WhoSeesADirectConversation) {
    const SignedInIdentity ana{"user-ana", "ana@example.com", "Ana", std::nullopt};
    const auto anaID = WorkspaceStore::stableMemberID("user-ana");
    // Built with nobody recorded, then given a record by hand that names an agent installation in
    // place of a member.
    WorkspaceChannel withAgent = directMessage(std::nullopt, "Scout");
    withAgent.identity = WorkspaceChannel::IdentityRecord{};
    withAgent.identity->agentInstallationID = Uuid::random();
    withAgent.identity->sourceRawValue = "agentInstallation";
    withAgent.identity->verifiedAt = kReference;
    WorkspaceChannel plain(Uuid::random(), "general", WorkspaceChannel::Kind::channel, kReference,
                           kReference, 0, 2, false);

    struct Case {
        const char* name;
        EnvironmentPolicy policy;
        std::optional<SignedInIdentity> identity;
        WorkspaceChannel channel;
        bool visible;
    };
    // The rows set name against identifier. With Ana signed in, a conversation recorded with her
    // identifier is visible though it is called "Someone else", while one called "Ana" but
    // recorded with a random member is hidden. The last two rows have no sign-in, so the policy
    // decides: a conversation with a random member shows under the QA policy and not in
    // production.
    const std::vector<Case> cases{
        {"a channel", EnvironmentPolicy::productionLike(), ana, plain, true},
        {"with the signed-in member", EnvironmentPolicy::productionLike(), ana,
         directMessage(anaID, "Someone else"), true},
        {"named like the user, with someone else", EnvironmentPolicy::productionLike(), ana,
         directMessage(Uuid::random(), "Ana"), false},
        {"named like the user, with nobody recorded", EnvironmentPolicy::productionLike(), ana,
         directMessage(std::nullopt, "ana"), false},
        {"with an installed agent", EnvironmentPolicy::productionLike(), ana, withAgent, true},
        {"the fixture user where fixtures are allowed", qaPolicy(), std::nullopt,
         directMessage(Uuid::random()), true},
        {"the placeholder user in production", EnvironmentPolicy::productionLike(), std::nullopt,
         directMessage(Uuid::random()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto store = makeStore(c.policy);
        // Cases without an identity skip the sign-in and keep the user the store starts with.
        if (c.identity)
            store->signIn(*c.identity);
        EXPECT_EQ(store->canView(c.channel), c.visible);
    }
}

TEST_F(Identity, SigningInEmptiesAttachmentsAndSigningOutKeepsTheProfile) {
    const auto store = makeStore();
    // Whichever agent comes first will do; the test only needs an open profile that the sign-in
    // can close.
    const auto agent = std::ranges::find_if(store->members(), &WorkspaceMember::isAgent);
    ASSERT_NE(agent, store->members().end());
    store->setPresentedAgentProfile(*agent);
    store->signIn({"user-ana", "ana.lima@example.com", "Ana", std::nullopt});
    EXPECT_EQ(store->presentedAgentProfile(), std::nullopt);  // the overlay closes
    EXPECT_EQ(store->signedInMember()->id, WorkspaceStore::stableMemberID("user-ana"));
    EXPECT_EQ(store->signedInAuthUserID(), "user-ana");
    // No username has been saved yet, so this one is derived from the e-mail address: the local
    // part "ana.lima" with its dot turned into a hyphen.
    EXPECT_EQ(store->resolvedAccountUsername(), "ana-lima");
    EXPECT_EQ(store->selectedChannelID(), WorkspaceChannel::productDeliveryPodID());

    // An empty result means there was no validation error. Both values are trimmed before they are
    // stored, so the spaces around them do not reach the state.
    EXPECT_EQ(store->saveAccountProfile("  ana-lima  ", "  Ana Lima "), std::nullopt);
    EXPECT_EQ(store->state().accountUsername, "ana-lima");
    EXPECT_EQ(store->state().accountProfileDisplayName, "Ana Lima");
    EXPECT_EQ(store->toastMessage(), "Account profile saved");
    EXPECT_TRUE(store->syncKeyStamps().contains("accountUsername"));

    store->signOutIdentity();
    EXPECT_EQ(store->signedInMember(), std::nullopt);
    EXPECT_EQ(store->state().accountUsername, "ana-lima");
}

TEST(AccountProfileRules, ValidationAndDerivedUsernames) {
    using E = AccountProfileValidationError;
    struct Case {
        std::string username, displayName;
        std::optional<E> error;
    };
    // Each failing row breaks one rule. Two characters are too few for a username, and 65 are too
    // many for a display name. Upper case is refused, not converted, and a hyphen may not be
    // doubled, lead or trail.
    const std::vector<Case> cases{
        {"ana-lima", "Ana", std::nullopt},
        {"an", "Ana", E::usernameLength},
        {"Ana-lima", "Ana", E::usernameCharacters},
        {"ana--lima", "Ana", E::usernameCharacters},
        {"-analima", "Ana", E::usernameCharacters},
        {"analima-", "Ana", E::usernameCharacters},
        {"analima", "", E::displayNameEmpty},
        {"analima", std::string(65, 'a'), E::displayNameLength},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountProfileRules::validate(c.username, c.displayName), c.error) << c.username;
    // Unlike validation, derivation lowers the case itself. A short result gets a suffix: "jo"
    // becomes "jo-user". Without an e-mail address the second argument is the base, so "You" gives
    // "you-user", and when that is empty too the base is "velnor".
    EXPECT_EQ(AccountProfileRules::derivedUsername("Ana.Lima@example.com", "x"), "ana-lima");
    EXPECT_EQ(AccountProfileRules::derivedUsername("jo@example.com", "x"), "jo-user");
    EXPECT_EQ(AccountProfileRules::derivedUsername(std::nullopt, "You"), "you-user");
    EXPECT_EQ(AccountProfileRules::derivedUsername(std::nullopt, ""), "velnor-user");
}

TEST_F(Identity, FailedProfileSavesChangeNothing) {
    const auto store = makeStore();
    EXPECT_EQ(store->saveAccountProfile("ab", "Ana"),
              AccountProfileValidationError::usernameLength);
    // Spaces alone count as empty, because the store trims the values before it validates them.
    EXPECT_EQ(store->saveAccountProfile("analima", "   "),
              AccountProfileValidationError::displayNameEmpty);
    // A refused save keeps neither half: "analima" was a valid username, yet it was not stored
    // once the display name failed.
    EXPECT_EQ(store->state().accountUsername, "");
    EXPECT_FALSE(store->syncKeyStamps().contains("accountUsername"));
    // Personalization has no such check: empty values are accepted, stamped and confirmed with a
    // toast.
    store->savePersonalization("", "");
    EXPECT_TRUE(store->syncKeyStamps().contains("nickname"));
    EXPECT_EQ(store->toastMessage(), "Personalization saved");
}

// ---- settings and indicators ---------------------------------------------------------------

using Settings = WorkspaceStoreFixture;

TEST_F(Settings, MemoryNeedsTheFeatureToSwitchOn) {
    const auto store = makeStore();
    // No capabilities were set, so the memory feature is unavailable and the call is refused. The
    // setting stays off, no stamp is written, and the user gets a toast in the ordinary
    // confirmation tone.
    store->setMemoryEnabled(true);
    EXPECT_FALSE(store->state().memoryEnabled);
    EXPECT_EQ(store->toastMessage(), "Memory isn't available yet");
    EXPECT_EQ(store->toastTone(), ToastTone::confirmation);
    EXPECT_FALSE(store->syncKeyStamps().contains("memoryEnabled"));
    // Switching off needs no feature. It writes a stamp although the setting was off already,
    // unlike the sidebar, which stamps only on a change.
    store->setMemoryEnabled(false);
    EXPECT_TRUE(store->syncKeyStamps().contains("memoryEnabled"));
}

TEST_F(Settings, SwatchesOutOfRangeTakeTheDefaultAndTheSidebarStampsOnlyOnChange) {
    const auto store = makeStore();
    EXPECT_EQ(store->state().backgroundSwatchIndex, WorkspaceBackgroundTheme::defaultThemeIndex());
    // These are the nearest values outside the range: one below the first index, and the count
    // itself, one past the last. The suffix gives both elements one type, which the list needs for
    // deduction.
    for (const std::int64_t index : {-1L, WorkspaceStore::kBackgroundThemeCount}) {
        // Set first to tell a fall back to the default from a bad index that is merely ignored;
        // this works as long as the default is not 3.
        store->setBackgroundSwatch(3);
        store->setBackgroundSwatch(index);
        EXPECT_EQ(store->state().backgroundSwatchIndex, WorkspaceBackgroundTheme::defaultThemeIndex());
    }
    // The sidebar is already open, so this changes nothing and leaves no stamp.
    store->setSidebarCollapsed(false);
    EXPECT_FALSE(store->syncKeyStamps().contains("sidebarCollapsed"));
    // Two toggles end where they began, but each was a change. The stamp therefore appears even
    // though the final value equals the first.
    store->toggleSidebar();
    store->toggleSidebar();
    EXPECT_FALSE(store->state().isSidebarCollapsed);
    EXPECT_TRUE(store->syncKeyStamps().contains("sidebarCollapsed"));
}

TEST_F(Settings, InboxBadgeAndMotion) {
    // Without the feature: the demonstration badge where fixtures are allowed, else none.
    const auto store = makeStore();
    EXPECT_EQ(store->inboxUnreadCount(), 22);
    EXPECT_EQ(makeStore(EnvironmentPolicy::productionLike())->inboxUnreadCount(), std::nullopt);

    // With it: every channel's count, an archived channel's too.
    const TenantID<WorkspaceScope> workspace(Uuid::random());
    // Starts from the fail-closed snapshot and then opens unreadCounts alone, the feature that
    // moves the badge from the demonstration number to real counts.
    auto snapshot = CapabilitySnapshot::failClosed(workspace);
    snapshot.revision = 1;
    snapshot.verifiedAt = kReference;
    snapshot.entries[FeatureKey::unreadCounts] = FeatureAvailability::available();
    store->setCapabilities(snapshot);
    // The channel to archive must have unread messages; with none, leaving it out of the badge
    // would not show in the total.
    const auto unread =
        std::ranges::find_if(store->channels(), [](const auto& c) { return c.unreadCount > 0; });
    ASSERT_NE(unread, store->channels().end());
    store->archiveChannel(unread->id);
    std::int64_t sum = 0;
    for (const auto& channel : store->channels())
        sum += channel.unreadCount;
    // Keeps the comparison below from passing as zero against zero.
    ASSERT_GT(sum, 0);
    EXPECT_EQ(store->inboxUnreadCount(), sum);
    // Built directly because makeStore has no parameter for suppressing motion.
    const auto golden = WorkspaceStore::create({.stateRepository = repository,
                                                .executor = executor,
                                                .dateProvider = dates,
                                                .environmentPolicy = qaPolicy(),
                                                .initialSurface = WorkspaceSurface::workspace,
                                                .toastDuration = WorkspaceStore::kToastDuration,
                                                .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
                                                .suppressesMotion = true});
    // Suppression leaves the user's setting as it is and changes only the effective answer, so
    // code that animates has to ask motionEffectsActive.
    EXPECT_TRUE(golden->state().motionEffectsEnabled);
    EXPECT_FALSE(golden->motionEffectsActive());
}

TEST_F(Settings, TheWorkingIndicatorShowsOnlyWhereTheAgentAnswers) {
    // Production: no reply pending, no indicator, whatever the presence of the agents.
    const auto store = makeStore(EnvironmentPolicy::productionLike());
    WorkspaceChannel a(Uuid::random(), "a", WorkspaceChannel::Kind::channel, kReference, kReference,
                       0, 2, false);
    EXPECT_FALSE(store->channelHasWorkingAgent(a));

    // In the fixture workspace a channel whose only member is the user shows nobody at work.
    const auto fixture = makeStore();
    WorkspaceChannel solo(Uuid::random(), "solo", WorkspaceChannel::Kind::channel, kReference,
                          kReference, 0, 1, false);
    EXPECT_FALSE(fixture->channelHasWorkingAgent(solo));
    const auto* pod = fixture->selectedChannel();
    ASSERT_TRUE(pod);
    // Picks a channel with nobody at work before the message is sent. If it is still quiet
    // afterwards, the indicator belongs to the channel that got the message and not to the whole
    // workspace.
    const auto other = std::ranges::find_if(fixture->channels(), [&](const auto& c) {
        return c.id != pod->id && !fixture->channelHasWorkingAgent(c);
    });
    ASSERT_NE(other, fixture->channels().end());
    int wakes = 0;
    // Observes the runs of this one channel and must be in place before the send, or the wake it
    // causes would go uncounted.
    auto token = fixture->observe({Aspect::agentRuns(pod->id)}, [&] { ++wakes; });
    fixture->sendMessage("hello");
    EXPECT_GT(wakes, 0);
    // The executor has not been run since the send, so the delayed stub reply is still pending and
    // the indicator shows.
    EXPECT_TRUE(fixture->channelHasWorkingAgent(*fixture->selectedChannel()));
    EXPECT_FALSE(fixture->channelHasWorkingAgent(*other));
}

}  // namespace
}  // namespace velnor::testing_workspace
