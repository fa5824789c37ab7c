/*
 * Exercises the workspace store's channels and spaces: who may see a conversation, how the sidebar
 * filters, searches and nests, how archive, pin and selection affect each other, and how pulled
 * messages and remote records merge. Most tests build a production-like store through the fixture,
 * act on it through public calls and compare channel names, toasts, timestamps or observer
 * notifications. The fixture holds one store and one `now`, and each rebuild replaces both, so
 * channels whose age matters are made after a first, empty build and installed by a second. Names
 * serve as readable expectations, while lookups go by ID.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include <unicode/locid.h>

#include "core/platform/text/search_fold.h"
#include "core/platform/text/text.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using Kind = WorkspaceChannel::Kind;

// The two people get IDs derived from account strings, the agent a fixed literal. `kMe` is the ID
// that `makeProduction` signs in, so "with me" in these tests means a record that carries `kMe`.
const Uuid kMe = WorkspaceStore::stableMemberID("user-me");
const Uuid kOther = WorkspaceStore::stableMemberID("user-other");
const Uuid kAgent = Uuid::fromLiteral("11111111-2222-4333-8444-555555555555");

// Builds an ordinary member from the two values that vary. Tests that need an agent set `isAgent`
// on the result, as the membership test does before it records an event.
WorkspaceMember person(const Uuid& id, std::string name) {
    return {id,
            std::move(name),
            "",
            WorkspaceMember::AvatarStyle::neutral,
            WorkspaceMember::Presence::online,
            false,
            std::nullopt};
}

// A record that passes the visibility check for a direct conversation when the member is the
// signed-in one. The timestamp matters as much as the ID: the visibility table clears `verifiedAt`
// on an otherwise matching record and expects the conversation to be hidden.
WorkspaceChannel::IdentityRecord directRecord(const Uuid& member) {
    WorkspaceChannel::IdentityRecord r;
    r.directMemberID = member;
    r.sourceRawValue = "directMessage";
    r.verifiedAt = kReference;
    return r;
}

// The counterpart for an agent, with `directMemberID` left unset. The source string takes part in
// the decision: the visibility table swaps it for another value to turn the same agent from
// visible to hidden.
WorkspaceChannel::IdentityRecord agentRecord(const Uuid& installation) {
    WorkspaceChannel::IdentityRecord r;
    r.agentInstallationID = installation;
    r.sourceRawValue = "agentInstallation";
    r.verifiedAt = kReference;
    return r;
}

// `channel` reads `now`, so ages are meaningful only after the store has been built once. Tests
// therefore call `makeProduction({})`, create their channels, then call it again with them; the
// second call installs them in a new store, and anything done to the first one is gone.
struct ChannelsFixture : WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store;
    Timestamp now;

    // A production store with the given channels in the default space, signed in as kMe.
    void makeProduction(std::vector<WorkspaceChannel> channels) {
        store = makeStore(EnvironmentPolicy::productionLike());
        // Time comes from the fixture's executor, not the system clock, so channel ages and the
        // timestamps compared with them share one base.
        now = executor.clock().now();
        store->setSignedInMember(person(kMe, "Ada"), "ada@example.com");
        // The random "Scratch" space is only the means of handing over the channel list. The
        // channels belong to the default space, so the switch that follows is what brings them
        // into the sidebar.
        store->installSpace({Uuid::random(), "Scratch", std::nullopt, kReference},
                            std::move(channels), {});
        store->switchToSpace(WorkspaceSpace::defaultID(), false);
    }

    // `age` is taken off `now` for both timestamps, so a larger age means an older channel.
    // Channels made with the default age tie at 60 seconds, which suits tests where stored order
    // decides. The parent isn't checked here, so a random ID makes an orphan.
    WorkspaceChannel channel(std::string name, Kind kind = Kind::channel,
                             std::optional<Uuid> parent = std::nullopt,
                             std::chrono::seconds age = std::chrono::seconds(60)) {
        return WorkspaceChannel(Uuid::random(), std::move(name), kind, now - age, now - age, 0, 3,
                                false, std::nullopt, std::nullopt, parent);
    }

    // Flattens the tree to names in display order. The result depends on the filter and search
    // text currently set in the store, so tests set those first.
    std::vector<std::string> treeNames() {
        std::vector<std::string> names;
        for (const auto& c : store->sidebarChannelTree())
            names.push_back(c.name);
        return names;
    }
};

// Comparing two calls alone would still pass if the derivation changed. The literal catches that:
// a different result for "abc" would mean that IDs derived earlier no longer name the same
// members.
TEST(WorkspaceStoreStableMemberID, MatchesTheKnownVectorAndIsStable) {
    EXPECT_EQ(WorkspaceStore::stableMemberID("abc").uuidString(),
              "AC0CE808-EDEB-468D-9E1F-C4AC8099471D");
    EXPECT_EQ(WorkspaceStore::stableMemberID("x"), WorkspaceStore::stableMemberID("x"));
}

TEST(SearchFold, FoldsCaseAccentsAndWidthLikeTheLocalizedSearch) {
    struct Case {
        const char* haystack;
        const char* needle;
        bool found;
    } cases[] = {
        {"the CAF\u00c9", "cafe", true},  {"Caf\u00e9", "CAF\u00c9", true},
        {"Stra\u00dfe", "strasse", true}, {"\uff21\uff22\uff23", "abc", true},
        {"design", "sign", true},         {"design", "gn ", false},
        {"anything", "", false},          {"\u0915\u0941", "\u0915\u093f", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.haystack) + " / " + c.needle);
        EXPECT_EQ(
            text::foldedContains(text::searchFolded(c.haystack), text::searchFolded(c.needle)),
            c.found);
        // `localizedContains` is checked only on the rows that match, so a `false` in the table
        // makes no statement about it.
        if (c.found) {
            EXPECT_TRUE(text::localizedContains(c.haystack, c.needle));
        }
    }
}

// Who sees a direct conversation: matched by member ID, never by name.
TEST_F(ChannelsFixture, VisibilityOfDirectConversationsFollowsTheMemberID) {
    // Each row changes one thing about the record. A missing record or a cleared `verifiedAt`
    // hides the conversation. With a verified record the member ID decides, so "Ada" with `kOther`
    // stays hidden although the signed-in user is called Ada. For an agent the source must also be
    // one that may vouch for it: "agentInstallation" and "serverProjection" pass, "directMessage"
    // doesn't.
    struct Case {
        const char* label;
        std::string name;
        std::optional<WorkspaceChannel::IdentityRecord> identity;
        bool visible;
    } cases[] = {
        {"with me by ID", "Someone else", directRecord(kMe), true},
        {"named like me, with another member", "Ada", directRecord(kOther), false},
        {"named like me, no record", "Ada", std::nullopt, false},
        {"with an agent", "Helper", agentRecord(kAgent), true},
        {"with an agent the server confirmed", "Helper",
         [] {
             auto r = agentRecord(kAgent);
             r.sourceRawValue = "serverProjection";
             return r;
         }(),
         true},
        {"an agent a direct message may not vouch for", "Helper",
         [] {
             auto r = agentRecord(kAgent);
             r.sourceRawValue = "directMessage";
             return r;
         }(),
         false},
        {"an agent never verified", "Helper",
         [] {
             auto r = agentRecord(kAgent);
             r.verifiedAt.reset();
             return r;
         }(),
         false},
        {"an agent beside my direct member: the agent answers", "Helper",
         [] {
             // With `kOther` alone this conversation would be hidden, as in the second row.
             // Expecting it to be visible proves that the agent is consulted first when a record
             // holds both IDs.
             auto r = directRecord(kOther);
             r.agentInstallationID = kAgent;
             r.sourceRawValue = "serverProjection";
             return r;
         }(),
         true},
        {"record not verified", "Ada",
         [] {
             auto r = directRecord(kMe);
             r.verifiedAt.reset();
             return r;
         }(),
         false},
    };
    // The conversations are never installed: `canView` judges the channel it is handed, so an
    // empty store with a signed-in member is enough.
    makeProduction({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto dm = channel(c.name, Kind::directMessage);
        dm.identity = c.identity;
        EXPECT_EQ(store->canView(dm), c.visible);
    }
    // An ordinary channel needs no identity record to be visible; the ID rules above apply to
    // direct conversations.
    EXPECT_TRUE(store->canView(channel("general")));
    // Only a direct conversation is with an agent.
    auto general = channel("general");
    // The same record that makes a direct conversation visible yields no agent subject here,
    // because the channel's kind is looked at as well as its record.
    general.identity = agentRecord(kAgent);
    EXPECT_FALSE(store->directMessageAgentSubject(general));
}

TEST_F(ChannelsFixture, TheFixtureUserSeesEveryConversationOnlyWhereFixturesAreAllowed) {
    store = makeStore();  // QA fixtures, nobody signed in: the fixture user acts
    now = executor.clock().now();
    auto dm = channel("Someone", Kind::directMessage);
    dm.identity = directRecord(kOther);
    EXPECT_TRUE(store->canView(dm));

    // Signing in the seed's own current user shows that the identity isn't what opens other
    // people's conversations. Under the production-like policy the same conversation with `kOther`
    // is refused.
    auto production = makeStore(EnvironmentPolicy::productionLike());
    production->setSignedInMember(WorkspaceSeed::currentUser(), std::nullopt);
    EXPECT_FALSE(production->canView(dm));
}

// The ages are deliberately out of step with the list order: 20 days, 1 hour, 30 days, 2 hours.
// The `all` filter must return stored order, so sorting by activity there would fail the first
// row.
TEST_F(ChannelsFixture, FiltersListTheRightChannelsInTheRightOrder) {
    makeProduction({});
    auto old = channel("old", Kind::channel, std::nullopt, std::chrono::hours(24 * 20));
    auto fresh = channel("fresh", Kind::channel, std::nullopt, std::chrono::hours(1));
    auto revived = channel("revived", Kind::channel, std::nullopt, std::chrono::hours(24 * 30));
    auto unread = channel("unread", Kind::channel, std::nullopt, std::chrono::hours(2));
    unread.unreadCount = 1;
    auto archived = channel("archived", Kind::channel, std::nullopt, std::chrono::minutes(5));
    makeProduction({old, fresh, revived, unread, archived});
    // At five minutes old this is the most recently active channel, so only its archived state can
    // explain why `all` leaves it out.
    store->archiveChannel(archived.id);

    struct Case {
        SidebarFilter filter;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases{
        {SidebarFilter::all, {"old", "fresh", "revived", "unread"}},
        {SidebarFilter::unread, {"unread"}},
        {SidebarFilter::archived, {"archived"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(title(c.filter));
        store->setSidebarFilter(c.filter);
        EXPECT_EQ(treeNames(), c.names);
    }
}

// Channel b starts as the oldest at 30 days and is lifted to the top by one message, which shows
// that merged messages count towards activity. The equal ages of a and d check that the sort is
// stable.
TEST_F(ChannelsFixture, RecentListsByLatestActivityIncludingMessages) {
    makeProduction({});
    auto a = channel("a", Kind::channel, std::nullopt, std::chrono::hours(3));
    auto b = channel("b", Kind::channel, std::nullopt, std::chrono::hours(24 * 30));
    auto c = channel("c", Kind::channel, std::nullopt, std::chrono::hours(1));
    auto d = channel("d", Kind::channel, std::nullopt, std::chrono::hours(3));
    makeProduction({a, b, c, d});
    auto m = message(b.id, "new", 0);
    // The message is timed against `now`, the same base as the channel ages. Five minutes ago
    // beats c's one hour, so b must come first.
    m.timestamp = now - std::chrono::minutes(5);
    store->mergeRemoteMessages({m}, b.id);
    store->setSidebarFilter(SidebarFilter::recent);
    // b by its message; a and d tie and keep their stored order.
    EXPECT_EQ(treeNames(), (std::vector<std::string>{"b", "c", "a", "d"}));
}

// Nesting is one level deep. "alpha kid" follows its parent, but "grand kid", whose parent is
// itself a sub-channel, goes to the trailing group with "orphan". It precedes "orphan" there
// because it comes first in the installed list.
TEST_F(ChannelsFixture, TreePutsPinnedRootsFirstChildrenUnderParentsAndOrphansLast) {
    makeProduction({});
    auto alpha = channel("alpha");
    auto beta = channel("beta");
    auto alphaKid = channel("alpha kid", Kind::channel, alpha.id);
    auto grandKid = channel("grand kid", Kind::channel, alphaKid.id);
    auto betaKid = channel("beta kid", Kind::channel, beta.id);
    auto orphan = channel("orphan", Kind::channel, Uuid::random());
    // Children are installed ahead of their parents on purpose, so a tree built in one forward
    // pass that expects parents first would misplace them.
    makeProduction({grandKid, alpha, orphan, alphaKid, beta, betaKid});
    store->togglePin(beta.id);
    store->togglePin(betaKid.id);  // pinning orders roots only
    EXPECT_EQ(treeNames(), (std::vector<std::string>{"beta", "beta kid", "alpha", "alpha kid",
                                                     "grand kid", "orphan"}));
}

// The tree against the plain form of its rule, over workspaces of mixed shapes under each
// filter and a search: pinned roots first, in list order; each root's children right after it, in
// list order; the rest (deeper descendants, sub-channels of an unlisted parent) last, in list order.
TEST_F(ChannelsFixture, TreeFollowsItsRuleOverMixedWorkspaces) {
    // A slow restatement of the rule, used as the expected value. It works from the channels that
    // remain after filter and search, so a child whose parent was filtered out counts as having an
    // unlisted parent. The pointers refer into `listed`, which outlives the call.
    const auto byRule = [&](const std::vector<WorkspaceChannel>& listed) {
        std::vector<const WorkspaceChannel*> roots;
        std::vector<const WorkspaceChannel*> unpinned;
        for (const auto& c : listed)
            if (!c.parentID)
                (store->isPinned(c.id) ? roots : unpinned).push_back(&c);
        // Appending the unpinned roots to the pinned ones keeps list order inside each group,
        // which a sort by pinned state would guarantee only if it were stable.
        roots.insert(roots.end(), unpinned.begin(), unpinned.end());
        std::set<Uuid> placed;
        std::vector<std::string> out;
        const auto place = [&](const WorkspaceChannel& c) {
            out.push_back(c.name);
            placed.insert(c.id);
        };
        for (const auto* root : roots) {
            place(*root);
            for (const auto& c : listed)
                if (c.parentID == root->id)
                    place(c);
        }
        // Whatever was not placed as a root or a root's child lands here once, in list order;
        // without the `placed` check, every channel would be listed again.
        for (const auto& c : listed)
            if (!placed.contains(c.id))
                out.push_back(c.name);
        return out;
    };
    // The fixed seed gives the same workspaces on each run with the same standard library, so a
    // failure can be repeated from the round number in the trace.
    std::mt19937 random(105);
    // True for about one draw in `in`; `chance(2)` is an even split and `chance(8)` one in eight.
    const auto chance = [&](unsigned in) { return random() % in == 0; };
    makeProduction({});
    for (int round = 0; round < 16; ++round) {
        // Round 0 covers the empty workspace; the others hold 1 to 60 channels.
        const auto size = round == 0 ? 0 : 1 + random() % 60;
        std::vector<WorkspaceChannel> channels;
        for (std::size_t i = 0; i < size; ++i) {
            std::optional<Uuid> parent;
            // The emptiness test must come first, because the modulo below would otherwise divide
            // by zero. A parent is picked from the channels made so far, which may be sub-channels
            // themselves, so chains of several levels arise and cycles can't.
            if (!channels.empty() && chance(2))
                parent = channels[random() % channels.size()].id;  // a root or a sub-channel
            else if (chance(8))
                parent = Uuid::random();  // not in the workspace
            auto c = channel("c" + std::to_string(i), Kind::channel, parent,
                             std::chrono::hours(random() % 600));
            c.unreadCount = chance(3) ? 2 : 0;
            channels.push_back(std::move(c));
        }
        std::shuffle(channels.begin(), channels.end(), random);  // parents after children too
        makeProduction(channels);
        for (const auto& c : channels) {
            // A channel is archived or pinned in a round, not both, since toggling a pin on an
            // archived channel would restore it and undo the setup.
            if (chance(6))
                store->archiveChannel(c.id);
            else if (chance(3))
                store->togglePin(c.id);  // roots and sub-channels
        }
        for (const auto filter : kAllSidebarFilters) {
            // Searching for "1" keeps names such as c1, c10 and c21. If c10 is a child of c2, its
            // parent drops out of the list and c10 must move to the trailing group.
            for (const std::string search : {"", "1"}) {
                SCOPED_TRACE(std::to_string(round) + " " + title(filter) + " '" + search + "'");
                store->setSidebarFilter(filter);
                store->setSearchText(search);
                EXPECT_EQ(treeNames(), byRule(store->visibleChannels()));
            }
        }
    }
}

TEST_F(ChannelsFixture, SearchFoldsCaseAndAccentsAndIgnoresBlankText) {
    makeProduction({});
    makeProduction({channel("Caf\u00e9 Design"), channel("roadmap"), channel("DESIGN review")});
    // Blank text means no search and lists everything. Surrounding spaces are trimmed before
    // matching: " design " finds both names, though neither contains the word with a space on each
    // side.
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"   ", {"Caf\u00e9 Design", "roadmap", "DESIGN review"}},
        {"cafe", {"Caf\u00e9 Design"}},
        {" design ", {"Caf\u00e9 Design", "DESIGN review"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        store->setSearchText(c.text);
        EXPECT_EQ(treeNames(), c.names);
    }
}

// The search follows the case rules of the user's locale: in Turkish "I" is the capital of the
// dotless "ı" and "İ" that of "i", elsewhere "I" is that of "i" and "ı" a letter of its own.
// Accents and letter case are ignored under both. The same names are searched again under the
// other locale, so a name folded under one locale's rules is not matched under the other's.
TEST_F(ChannelsFixture, SearchFollowsTheCaseRulesOfTheUsersLocale) {
    // ICU's default locale is shared by the whole process, so later tests would inherit the last
    // row's locale. The destructor restores it even when `ASSERT_TRUE` below returns from the test
    // early.
    struct RestoredLocale {
        icu::Locale saved = icu::Locale::getDefault();
        ~RestoredLocale() {
            UErrorCode status = U_ZERO_ERROR;
            icu::Locale::setDefault(saved, status);
        }
    } restored;
    makeProduction({});
    makeProduction({channel("IRMAK notes"), channel("\u0131rmak"), channel("irmak"),
                    channel("\u0130zmir office"), channel("Caf\u00e9 \u015eubat"),
                    channel("\uff29\uff32 wide")});
    struct Case {
        const char* locale;
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"tr_TR", "\u0131rmak", {"IRMAK notes", "\u0131rmak"}},
        {"tr_TR", "irmak", {"irmak"}},
        {"tr_TR", "IRMAK", {"IRMAK notes", "\u0131rmak"}},
        {"tr_TR", "izmir", {"\u0130zmir office"}},
        {"tr_TR", "\u0130ZM\u0130R", {"\u0130zmir office"}},
        {"tr_TR", "\u0131r", {"IRMAK notes", "\u0131rmak", "\uff29\uff32 wide"}},
        {"az_AZ", "\u0131rmak", {"IRMAK notes", "\u0131rmak"}},
        {"tr_TR", "cafe subat", {"Caf\u00e9 \u015eubat"}},
        {"en_US", "irmak", {"IRMAK notes", "irmak"}},
        {"en_US", "\u0131rmak", {"\u0131rmak"}},
        {"en_US", "izmir", {"\u0130zmir office"}},
        {"en_US", "ir", {"IRMAK notes", "irmak", "\u0130zmir office", "\uff29\uff32 wide"}},
        {"en_US", "CAFE SUBAT", {"Caf\u00e9 \u015eubat"}},
        {"de_DE", "\u0131rmak", {"\u0131rmak"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " / " + c.text);
        UErrorCode status = U_ZERO_ERROR;
        // The locale changes before the text is set, and the store and its channels stay the same
        // across rows. Folded names kept from an earlier row would give wrong matches as soon as
        // the language changes.
        icu::Locale::setDefault(icu::Locale(c.locale), status);
        ASSERT_TRUE(U_SUCCESS(status));
        store->setSearchText(c.text);
        EXPECT_EQ(treeNames(), c.names);
    }
}

// Archived and pinned exclude each other, whichever action comes last: archiving removes the pin,
// and pinning takes the channel out of the archive.
TEST_F(ChannelsFixture, ArchiveAndPinKeepEachOtherConsistent) {
    makeProduction({});
    auto general = channel("general");
    auto random = channel("random");
    makeProduction({general, random});
    // Opening the channel first makes it the selection, so archiving it has to move the user to
    // another channel.
    store->openChannel(random.id);
    store->togglePin(random.id);
    store->archiveChannel(random.id);
    EXPECT_TRUE(store->isArchived(random.id));
    EXPECT_FALSE(store->isPinned(random.id));
    EXPECT_EQ(store->selectedChannelID(), general.id);  // home of the space
    EXPECT_EQ(store->toastMessage(), "Archived #random \u00b7 restore from the Archived filter");
    EXPECT_TRUE(store->syncKeyStamps().contains("pinnedChannelIDs"));

    store->togglePin(random.id);  // pinning restores
    EXPECT_FALSE(store->isArchived(random.id));
    EXPECT_TRUE(store->isPinned(random.id));

    // The toast left by the pin is the baseline. An unarchive that does nothing must leave it in
    // place instead of announcing a restore.
    const auto toastBefore = store->toastMessage();
    store->unarchiveChannel(random.id);  // not archived: no toast
    EXPECT_EQ(store->toastMessage(), toastBefore);
}

// The actions find a channel by ID where it is now: after a merged record puts the user's
// channels in another order and renames them, each acts on the channel it names.
TEST_F(ChannelsFixture, ChannelActionsFindTheirChannelAfterTheListIsReordered) {
    makeProduction({});
    auto a = channel("a");
    auto b = channel("b");
    auto c = channel("c");
    makeProduction({a, b, c});
    store->togglePin(a.id);  // each found once where it was
    store->togglePin(c.id);
    store->openChannel(b.id);

    // The merged order x, c, b, a puts each old channel at a new index: a goes from 0 to 3, b from
    // 1 to 2, c from 2 to 1. A position remembered from before would hit the wrong channel, for
    // example x for a, and the new names make that show in the toasts.
    auto x = channel("x");
    a.name = "a2";
    b.name = "b2";
    c.name = "c2";
    RemoteUserState record;
    // The entry is stamped an hour past `now` so that it counts as newer than the store's own
    // state and is taken over.
    record.customChannels = RemoteUserState::Entry<SharedVector<WorkspaceChannel>>{
        SharedVector<WorkspaceChannel>({x, c, b, a}), now + std::chrono::hours(1)};
    store->applyRemoteUserState(record);

    // The toggle unpins because the pin set before the merge still holds: pins follow the
    // channel's ID and survive the replaced list.
    store->togglePin(a.id);
    EXPECT_EQ(store->toastMessage(), "Unpinned #a2");
    store->archiveChannel(c.id);
    EXPECT_EQ(store->toastMessage(), "Archived #c2 \u00b7 restore from the Archived filter");
    store->unarchiveChannel(c.id);
    EXPECT_EQ(store->toastMessage(), "Restored #c2");
    store->openChannel(b.id);
    ASSERT_NE(store->selectedChannel(), nullptr);
    EXPECT_EQ(store->selectedChannel()->name, "b2");
    store->openChannel(x.id);
    ASSERT_NE(store->selectedChannel(), nullptr);
    EXPECT_EQ(store->selectedChannel()->name, "x");
    EXPECT_FALSE(store->isPinned(a.id));
    EXPECT_FALSE(store->isPinned(c.id));  // the restore leaves it unpinned
}

// An archived channel can be open while the archived filter is on. Under `all` it is no longer
// listed, so the selection must not stay on it.
TEST_F(ChannelsFixture, LeavingTheArchivedFilterMovesAnArchivedSelectionHome) {
    makeProduction({});
    auto general = channel("general");
    auto old = channel("old");
    makeProduction({general, old});
    store->archiveChannel(old.id);
    store->setSidebarFilter(SidebarFilter::archived);
    store->openChannel(old.id);
    ASSERT_EQ(store->selectedChannelID(), old.id);
    store->setSidebarFilter(SidebarFilter::all);
    EXPECT_EQ(store->selectedChannelID(), general.id);
}

TEST_F(ChannelsFixture, OpeningAChannelOfAnotherSpaceSwitchesAndAConversationOfOthersIsRefused) {
    makeProduction({});
    const auto space = store->createSpace("Design");
    // Creating a space activates it and selects a channel in it, which is how the test gets the ID
    // of a channel outside the default space.
    const auto designGeneral = *store->selectedChannelID();
    store->switchToSpace(WorkspaceSpace::defaultID(), false);
    store->openChannel(designGeneral);
    EXPECT_EQ(store->state().activeSpaceID, space.id);
    EXPECT_EQ(store->selectedChannelID(), designGeneral);

    // The conversation bears the signed-in user's name but another member's ID. Opening it must
    // change nothing: the selection stays as it was and no messages are exposed.
    auto hidden = channel("Ada", Kind::directMessage);
    hidden.identity = directRecord(kOther);
    makeProduction({hidden});
    const auto before = store->selectedChannelID();
    store->openChannel(hidden.id);
    EXPECT_EQ(store->selectedChannelID(), before);
    EXPECT_TRUE(store->selectedMessages().empty());
}

TEST_F(ChannelsFixture, MembershipEventNeverMovesLastActivityBackwards) {
    makeProduction({});
    auto general = channel("general");
    makeProduction({general});
    auto agent = person(kAgent, "Helper");
    agent.isAgent = true;
    const auto before = store->channels().back().lastActivityAt;
    // The agent is passed twice and the event is five hours older than the channel's activity. The
    // event must name the agent once and leave the activity time alone; the later event, an hour
    // ahead, does move it.
    const auto message = store->recordChannelMembershipEvent(
        ChannelMembershipEvent::Action::added, person(kMe, "Ada"), {agent, agent}, general.id,
        before - std::chrono::hours(5));
    ASSERT_TRUE(message);
    ASSERT_EQ(message->channelMembershipEvent->agents.size(), 1u);
    EXPECT_EQ(store->channels().back().lastActivityAt, before);

    const auto later = before + std::chrono::hours(1);
    store->recordChannelMembershipEvent(ChannelMembershipEvent::Action::removed, person(kMe, "Ada"),
                                        {agent}, general.id, later);
    EXPECT_EQ(store->channels().back().lastActivityAt, later);
    // A list with no agent in it produces no event, so the call returns nothing.
    EXPECT_FALSE(store->recordChannelMembershipEvent(ChannelMembershipEvent::Action::added,
                                                     person(kMe, "Ada"), {person(kOther, "Bo")},
                                                     general.id));
}

TEST_F(ChannelsFixture, MergingPulledMessagesKeepsLocalCopiesAndNeverMovesActivityBack) {
    makeProduction({});
    auto general = channel("general");
    makeProduction({general});
    auto local = message(general.id, "local edit", 10);
    local.attachments.push_back(
        {.id = Uuid::random(), .url = "file:///tmp/plan.pdf", .name = "plan.pdf"});
    // An engaged but empty list is different from no list. The merge must keep that difference,
    // which the check on `mentions` further down relies on.
    local.mentions = std::vector<MessageMention>{};
    store->mergeRemoteMessages({local}, general.id);
    const auto activity = store->channels().back().lastActivityAt;
    EXPECT_EQ(activity, local.timestamp);

    // A message sent from here comes back from the server under its own ID with only what the
    // server keeps (no attachments, mentions or membership event, the server's time): the
    // local copy stays whole.
    auto remoteCopy = local;
    // The copy keeps the local ID and differs in each field that could be overwritten. Its time is
    // two seconds later, so accepting it would shift both the message and the channel's last
    // activity.
    remoteCopy.attachments.clear();
    remoteCopy.mentions.reset();
    remoteCopy.text = "server copy";
    remoteCopy.timestamp = local.timestamp + std::chrono::seconds(2);
    // An unknown ID with an earlier time: it must be added, sorted ahead of the local message, and
    // must not pull the channel's activity back.
    auto older = message(general.id, "older", -3600);
    store->mergeRemoteMessages({remoteCopy, older}, general.id);
    const auto& messages = store->messages(general.id);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "older");
    EXPECT_EQ(messages[1].text, "local edit");
    EXPECT_EQ(messages[1].timestamp, local.timestamp);
    ASSERT_EQ(messages[1].attachments.size(), 1u);
    EXPECT_EQ(messages[1].attachments[0].name, "plan.pdf");
    EXPECT_TRUE(messages[1].mentions);
    EXPECT_EQ(store->channels().back().lastActivityAt, activity);

    int notified = 0;
    auto token = store->observe([&](WorkspaceStoreAspect) { ++notified; });
    // The ID is already held and the list is already in order, so the merge has no change to
    // report and observers stay silent.
    store->mergeRemoteMessages({older}, general.id);  // nothing new
    EXPECT_EQ(notified, 0);
}

// A message sent here is stamped with this device's time and goes last, even when a pulled one
// carries a later server time: the next merge stores the list in time order and raises the
// channel's last activity to its newest message, though nothing new arrived.
TEST_F(ChannelsFixture, MergingNothingNewStillStoresTheListInTimeOrder) {
    makeProduction({});
    auto general = channel("general");
    makeProduction({general});
    store->openChannel(general.id);
    auto pulled = message(general.id, "from the server", 0);
    // One minute past `now` puts the server's message ahead of the device's clock, so the message
    // sent next has the earlier timestamp although it is appended last.
    pulled.timestamp = now + std::chrono::minutes(1);
    store->mergeRemoteMessages({pulled}, general.id);
    const auto sent = store->sendMessage("sent here");
    ASSERT_TRUE(sent);
    ASSERT_LT(sent->timestamp, pulled.timestamp);
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& m : store->messages(general.id))
            out.push_back(m.text);
        return out;
    };
    ASSERT_EQ(texts(), (std::vector<std::string>{"from the server", "sent here"}));
    ASSERT_LT(store->channels().back().lastActivityAt, pulled.timestamp);

    int notified = 0;
    auto token = store->observe([&](WorkspaceStoreAspect) { ++notified; });
    store->mergeRemoteMessages({pulled}, general.id);  // a held ID only
    EXPECT_EQ(texts(), (std::vector<std::string>{"sent here", "from the server"}));
    EXPECT_EQ(store->channels().back().lastActivityAt, pulled.timestamp);
    EXPECT_GT(notified, 0);

    // The previous merge left the list sorted and the activity current, so an empty merge finds
    // nothing to repair and must not notify.
    notified = 0;
    store->mergeRemoteMessages({}, general.id);
    EXPECT_EQ(notified, 0);
}

// The channels, members and selection take plain writes: a changed value tells observers, the
// same value tells nobody, an in-place change always tells; nothing is saved or stamped.
TEST_F(ChannelsFixture, ChannelsMembersAndSelectionTakePlainWrites) {
    auto general = channel("general");
    makeProduction({general});
    // Stamps and the unsaved flag are captured before the first write and compared after the last
    // one, so a write in between that saved or stamped anything would show.
    const auto stamps = store->syncKeyStamps();
    const bool unsaved = store->state().hasUnsavedChanges;
    int notified = 0;
    auto token = store->observe([&](WorkspaceStoreAspect) { ++notified; });
    // Resets the counter before each write, so notifications from an earlier step can't be taken
    // for this one. It reports whether observers were told, not how often.
    const auto told = [&](auto write) {
        notified = 0;
        write();
        return notified > 0;
    };

    auto channels = store->channels();
    EXPECT_FALSE(told([&] { store->setChannels(channels); }));
    auto later = channel("later");
    channels.push_back(later);
    EXPECT_TRUE(told([&] { store->setChannels(channels); }));
    EXPECT_TRUE(told([&] { store->modifyChannels([](auto&) {}); }));
    // The new list is the one looked up and listed.
    EXPECT_TRUE(told([&] { store->setSelectedChannelID(later.id); }));
    EXPECT_FALSE(told([&] { store->setSelectedChannelID(later.id); }));
    ASSERT_TRUE(store->selectedChannel());
    EXPECT_EQ(store->selectedChannel()->name, "later");
    EXPECT_TRUE(told([&] { store->modifySelectedChannelID([](auto&) {}); }));
    // The selected channel is looked up by ID in the current list, so an in-place rename is
    // visible through it without selecting again.
    store->modifyChannels([](auto& list) { list.back().name = "renamed"; });
    EXPECT_EQ(store->selectedChannel()->name, "renamed");
    const auto names = treeNames();
    EXPECT_NE(std::ranges::find(names, "renamed"), names.end());

    auto members = store->members();
    EXPECT_FALSE(told([&] { store->setMembers(members); }));
    members.push_back(person(kOther, "Bo"));
    EXPECT_TRUE(told([&] { store->setMembers(members); }));
    EXPECT_EQ(store->members().back().id, kOther);
    EXPECT_TRUE(told([&] { store->modifyMembers([](auto&) {}); }));

    EXPECT_EQ(store->syncKeyStamps(), stamps);
    EXPECT_EQ(store->state().hasUnsavedChanges, unsaved);
}

TEST_F(ChannelsFixture, AddChannelTrimsCutsNestsOneLevelAndSelects) {
    makeProduction({});
    const auto parent = store->addChannel("  parent  ");
    EXPECT_EQ(parent.name, "parent");
    EXPECT_FALSE(parent.spaceID);  // the default space
    const auto child = store->addChannel("child", parent.id);
    EXPECT_EQ(child.parentID, parent.id);
    // The intended parent is itself a sub-channel, so the new channel becomes a root instead of a
    // third level. This is the rule that keeps channels added here within the one level the
    // sidebar nests.
    const auto grandchild = store->addChannel("grandchild", child.id);
    EXPECT_FALSE(grandchild.parentID);
    EXPECT_EQ(store->addChannel(" \n ").name, "Untitled channel");
    EXPECT_EQ(store->toastMessage(), "Created #Untitled channel");

    // The woman, the joiner and the laptop are three code points that display as one character. A
    // cut inside them would leave a broken sequence, so the whole emoji is dropped and the name
    // ends after 79 letters.
    const std::string longName = std::string(79, 'x') + "\U0001F469\u200D\U0001F4BB";
    const auto cut = store->addChannel(longName);
    EXPECT_EQ(cut.name, std::string(79, 'x'));  // the emoji sequence would pass the limit
    EXPECT_EQ(store->selectedChannelID(), cut.id);
    EXPECT_EQ(store->channelIdentity(cut).kind, ChannelIdentity::Kind::system);
}

TEST_F(ChannelsFixture, SpaceNamesAreUniqueIgnoringCase) {
    makeProduction({});
    // The rows share one store and build on each other. "DESIGN" collides with the earlier
    // "Design" and becomes "DESIGN 2"; "design" then collides with both and becomes "design 3".
    // The user's own letter case is kept, and a blank name falls back to "New space" before the
    // uniqueness check.
    struct Case {
        const char* proposed;
        const char* created;
    } cases[] = {
        {"  ", "New space"},    {"new SPACE", "new SPACE 2"}, {"Design", "Design"},
        {"DESIGN", "DESIGN 2"}, {"design", "design 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposed);
        const auto space = store->createSpace(c.proposed);
        EXPECT_EQ(space.name, c.created);
        EXPECT_EQ(store->state().activeSpaceID, space.id);
        EXPECT_EQ(store->toastMessage(), std::string("Created space ") + c.created);
    }
    const auto ordered = store->orderedSpaces();
    EXPECT_EQ(ordered.front().id, WorkspaceSpace::defaultID());
    store->switchToSpace(WorkspaceSpace::defaultID(), true);
    EXPECT_EQ(store->toastMessage(), "Switched to space Main space");
}

// The active space and the space list take plain writes: only a changed value tells observers,
// and the selection, the sync stamps and the saved state stay as they were.
TEST_F(ChannelsFixture, ActiveSpaceAndSpaceListTakePlainWrites) {
    makeProduction({channel("lobby")});
    const auto design = store->createSpace("Design");
    // Creating a space activates it. Going back to the default space first makes the plain write
    // of `design.id` a real change, and the selection captured here belongs to a different space
    // than the one written.
    store->switchToSpace(WorkspaceSpace::defaultID(), false);
    const auto selected = store->selectedChannelID();
    const auto stamps = store->syncKeyStamps();
    const bool unsaved = store->state().hasUnsavedChanges;
    std::vector<WorkspaceStoreAspect::Kind> told;
    auto token = store->observe([&](WorkspaceStoreAspect aspect) { told.push_back(aspect.kind); });
    // Returns the kinds told during one write, so a comparison checks both that `spaces` was
    // reported exactly once and that no other aspect was.
    const auto tells = [&](auto write) {
        told.clear();
        write();
        return told;
    };
    using Kinds = std::vector<WorkspaceStoreAspect::Kind>;
    const Kinds spaces{WorkspaceStoreAspect::Kind::spaces};

    EXPECT_EQ(tells([&] { store->setActiveSpaceID(design.id); }), spaces);
    EXPECT_EQ(store->activeSpaceID(), design.id);
    EXPECT_EQ(store->activeSpace().name, "Design");
    EXPECT_EQ(tells([&] { store->setActiveSpaceID(design.id); }), Kinds{});
    // Unlike `switchToSpace`, the plain setter doesn't move the selection to the new space's home
    // channel.
    EXPECT_EQ(store->selectedChannelID(), selected);

    auto list = store->workspaceSpaces();
    EXPECT_EQ(tells([&] { store->setWorkspaceSpaces(list); }), Kinds{});
    // The last entry is the space created above, which is also the active one. The rename shows up
    // in `activeSpace()` because the active space is held as an ID and looked up in the list.
    list.back().name = "Studio";
    EXPECT_EQ(tells([&] { store->setWorkspaceSpaces(list); }), spaces);
    EXPECT_EQ(store->activeSpace().name, "Studio");

    EXPECT_EQ(store->selectedChannelID(), selected);
    EXPECT_EQ(store->syncKeyStamps(), stamps);
    EXPECT_EQ(store->state().hasUnsavedChanges, unsaved);
}

// A switch shows the new space's home channel in the channel tab, with no page left over it.
TEST_F(ChannelsFixture, SwitchingASpaceShowsItsHomeChannelAndClosesThePagesOverIt) {
    makeProduction({channel("lobby")});
    const auto space = store->createSpace("Design");
    const auto general = store->selectedChannelID();
    ASSERT_TRUE(general);
    store->switchToSpace(WorkspaceSpace::defaultID(), false);
    // The calendar tab and all four pages are opened while another space is active, so the switch
    // has both a tab to change and pages to close.
    store->selectTab(WorkspaceTab::calendar);
    for (auto overlay : {WorkspaceOverlay::people, WorkspaceOverlay::marketplace,
                         WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery})
        store->setOverlayPresented(overlay, true);

    store->switchToSpace(space.id, false);
    EXPECT_EQ(store->state().activeSpaceID, space.id);
    EXPECT_EQ(store->state().selectedTab, WorkspaceTab::channel);
    EXPECT_EQ(store->selectedChannelID(), general);
    for (auto overlay : {WorkspaceOverlay::people, WorkspaceOverlay::marketplace,
                         WorkspaceOverlay::agentDirectory, WorkspaceOverlay::avatarGallery})
        EXPECT_FALSE(store->isOverlayPresented(overlay)) << static_cast<int>(overlay);
}

TEST_F(ChannelsFixture, HomeChannelPrefersTheSeededPodAndSkipsArchivedAndHidden) {
    store = makeStore();
    EXPECT_EQ(store->homeChannelID(WorkspaceSpace::defaultID()),
              WorkspaceChannel::productDeliveryPodID());
    makeProduction({});
    // The parent ID matches no channel, so this is a sub-channel without a listed parent.
    // Installed first, it would win if list order alone decided, but a root is preferred; it
    // becomes home only once the root is archived. With both archived there is no home channel.
    auto kid = channel("kid", Kind::channel, Uuid::random());
    auto root = channel("root");
    makeProduction({kid, root});
    EXPECT_EQ(store->homeChannelID(WorkspaceSpace::defaultID()), root.id);
    store->archiveChannel(root.id);
    EXPECT_EQ(store->homeChannelID(WorkspaceSpace::defaultID()), kid.id);
    store->archiveChannel(kid.id);
    EXPECT_EQ(store->homeChannelID(WorkspaceSpace::defaultID()), std::nullopt);
}

TEST_F(ChannelsFixture, SelectionProjections) {
    makeProduction({});
    auto general = channel("general");
    makeProduction({general});
    store->openChannel(general.id);
    EXPECT_EQ(store->headerTitle(), "general");
    EXPECT_EQ(store->selectedChannelShareSummary(),
              "Velnor channel invite summary\nChannel: #general\nMembers: 1\n"
              "Open Velnor and select \u201cgeneral\u201d from the sidebar.");
    // Composing a new message replaces the channel's name in the header, although the channel was
    // open just before.
    store->showNewMessage();
    EXPECT_EQ(store->headerTitle(), "new-message");
}

}  // namespace
}  // namespace velnor::testing_workspace
