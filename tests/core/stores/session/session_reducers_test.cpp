/*
 * Feeds hand-built values straight to the session reducers and checks what comes back. Small
 * builders turn a digit into ids, memberships and bootstraps, so two calls with the same digit
 * give equal values and an expectation can simply rebuild the id it looks for. The refusal tests
 * start from a value that the reducers accept and spoil one detail per case, which ties a failure
 * to a single rule. The tests cover routing a bootstrap, reacting to activation errors, describing
 * a mount, judging activate and create answers, and keeping the membership list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/stores/session/session_reducers.h"

namespace velnor {
namespace {

using namespace session_reducers;
using DecisionKind = RoutingDecision::Kind;

TenantID<UserScope> user() {
    return *TenantID<UserScope>::parse("11111111-1111-4111-8111-111111111111");
}
// n must be a single digit: ws(3) ends in 000000000003, a full twelve-digit last group, while 10
// would make thirteen digits, and the parse result is dereferenced unchecked.
TenantID<WorkspaceScope> ws(int n) {
    return *TenantID<WorkspaceScope>::parse("aaaaaaaa-0000-4000-8000-00000000000" +
                                            std::to_string(n));
}

// The membership's status and the workspace's status are set apart, because either one alone can
// rule a workspace out. The same digit goes into the workspace id and the membership id, which
// lets other fixtures match a membership without looking it up.
WorkspaceMembership member(int n,
                           WorkspaceMembershipStatus status = WorkspaceMembershipStatus::active,
                           WorkspaceStatus workspaceStatus = WorkspaceStatus::active) {
    WorkspaceMembership m;
    m.workspace = {ws(n), "W" + std::to_string(n), "", workspaceStatus, 1};
    m.membershipID = *TenantID<MembershipScope>::parse("bbbbbbbb-0000-4000-8000-00000000000" +
                                                       std::to_string(n));
    m.userID = user();
    m.role = WorkspaceRole::member;
    m.status = status;
    // Both versions start at 1, since the tests below expect an answer with a 0 in either of them
    // to be refused.
    m.membershipVersion = 1;
    return m;
}

// The two preferences are digits that are not checked against the list, so a case can prefer a
// workspace the user has no membership in, as boot({member(2), member(3)}, 1) does.
WorkspaceBootstrap boot(std::vector<WorkspaceMembership> memberships,
                        std::optional<int> active = std::nullopt,
                        std::optional<int> recommended = std::nullopt) {
    WorkspaceBootstrap b;
    b.memberships = std::move(memberships);
    if (active)
        b.activeWorkspaceID = ws(*active);
    if (recommended)
        b.recommendedWorkspaceID = ws(*recommended);
    return b;
}

TEST(SessionRoutingTest, RoutesABootstrapAnswer) {
    using S = WorkspaceMembershipStatus;
    // An active membership in a suspended workspace. With 1 preferred as active and 3 as
    // recommended, routing has to pass over 1 and take 3, even though 2 is usable as well.
    const auto suspended = member(1, S::active, WorkspaceStatus::suspended);
    const struct {
        const char* name;
        WorkspaceBootstrap boot;
        std::optional<WorkspaceRoute> pending;
        BootstrapRouting routing;
        DecisionKind kind;
        // Digit of the workspace that should be activated; when empty, the decision's membership
        // is not looked at.
        std::optional<int> activated;
        // Number of workspaces offered for choice. It is above 0 only in the select cases: even a
        // single membership is listed when an explicit selection is required.
        std::size_t listed;
    } cases[] = {
        {"one, automatic",
         boot({member(1)}),
         {},
         BootstrapRouting::automatic,
         DecisionKind::activate,
         1,
         0},
        {"one, explicit",
         boot({member(1)}),
         {},
         BootstrapRouting::requireExplicitSelection,
         DecisionKind::select,
         {},
         1},
        {"active names a suspended workspace, recommended usable",
         boot({suspended, member(2), member(3)}, 1, 3),
         {},
         BootstrapRouting::automatic,
         DecisionKind::activate,
         3,
         0},
        {"two, no usable preference",
         boot({member(2), member(3)}, 1),
         {},
         BootstrapRouting::automatic,
         DecisionKind::select,
         {},
         2},
        {"none active",
         boot({member(1, S::invited), member(2, S::suspended)}),
         {},
         BootstrapRouting::automatic,
         DecisionKind::noWorkspace,
         {},
         0},
        {"route to a left workspace",
         boot({member(1)}),
         WorkspaceRoute::openWorkspace(ws(4)),
         BootstrapRouting::automatic,
         DecisionKind::workspaceUnavailable,
         {},
         0},
        {"route wins over the preference", boot({member(1), member(2)}, 1),
         WorkspaceRoute::openWorkspace(ws(2)), BootstrapRouting::automatic, DecisionKind::activate,
         2, 0},
        {"explicit selection drops the route",
         boot({member(1), member(2)}),
         WorkspaceRoute::openWorkspace(ws(2)),
         BootstrapRouting::requireExplicitSelection,
         DecisionKind::select,
         {},
         2},
    };
    for (const auto& c : cases) {
        const auto decision = route(c.boot, c.pending, c.routing);
        EXPECT_EQ(decision.kind, c.kind) << c.name;
        if (c.activated) {
            // ASSERT leaves the test here, because the next line would dereference an empty
            // membership.
            ASSERT_TRUE(decision.membership) << c.name;
            EXPECT_EQ(decision.membership->workspace.id, ws(*c.activated)) << c.name;
        }
        EXPECT_EQ(decision.workspaces.size(), c.listed) << c.name;
    }
}

// Each variant differs from member(1) in one field, and the closing check shows that the unspoiled
// member(1) passes, so the refusals come from that field alone.
TEST(SessionRoutingTest, UnusableMembershipsAreRefused) {
    auto unknownRole = member(1);
    unknownRole.role = WorkspaceRole::unknown;
    auto versionZero = member(1);
    versionZero.workspace.version = 0;
    auto invited = member(1, WorkspaceMembershipStatus::invited);
    auto otherUser = member(1);
    // A well-formed id, so the refusal is about the mismatch with the expected user and not about
    // a malformed value.
    otherUser.userID = *TenantID<UserScope>::parse("22222222-2222-4222-8222-222222222222");
    for (const auto& m : {unknownRole, versionZero, invited, otherUser})
        EXPECT_FALSE(isUsableMembership(m, user()));
    EXPECT_TRUE(isUsableMembership(member(1), user()));
}

// Seven error codes map to four actions. Purging is the one that loses local data, so it must stay
// tied to revoked access; an unavailable or inactive workspace blocks but keeps the cache, and a
// passing failure such as offline still mounts from it.
TEST(SessionActivationTest, OnlyRevokedAccessDeletesTheCache) {
    using Code = WorkspaceAccessError::Code;
    EXPECT_EQ(activationFailureAction(Code::accessRevoked),
              ActivationFailureAction::purgeCacheAndBlock);
    EXPECT_EQ(activationFailureAction(Code::workspaceUnavailable),
              ActivationFailureAction::blockKeepingCache);
    EXPECT_EQ(activationFailureAction(Code::workspaceNotActive),
              ActivationFailureAction::blockKeepingCache);
    EXPECT_EQ(activationFailureAction(Code::unauthenticated),
              ActivationFailureAction::signOutKeepingCache);
    for (const auto code : {Code::internalError, Code::backendUnavailable, Code::offline})
        EXPECT_EQ(activationFailureAction(code), ActivationFailureAction::mountFromCache);
}

// The inputs of navigationSnapshot(), which agree with each other by default: state, tenant and
// first bootstrap entry all fit workspace 1. The fields are open so that a case can break one of
// them before calling snapshot().
struct Mount {
    AppRootState state = AppRootState::workspaceReady();
    // Role and version are written out here and not read from member(1), so a change to that
    // builder's defaults has to be repeated here or the default mount stops being consistent.
    std::optional<TenantContext> tenant =
        TenantContext(user(), ws(1), member(1).membershipID, WorkspaceRole::member, 1, 0);
    std::optional<WorkspaceBootstrap> bootstrap = boot({member(1), member(2)});
    std::optional<WorkspaceAccessError> error;

    std::optional<WorkspaceTenantNavigationSnapshot> snapshot() {
        return navigationSnapshot({state, true, tenant, bootstrap, {5}, false, error});
    }
};

TEST(NavigationSnapshotTest, DescribesAConsistentMount) {
    Mount m;
    const auto s = m.snapshot();
    ASSERT_TRUE(s);
    // The fence pins the snapshot to workspace 1 and to the 5 that Mount::snapshot() passes in.
    EXPECT_EQ(s->fence, (WorkspaceMountFence{ws(1), 1, {5}}));
    ASSERT_EQ(s->availableWorkspaces.size(), 2u);
    EXPECT_EQ(s->availableWorkspaces[0].workspace.id, ws(1));
    EXPECT_EQ(s->mode, WorkspaceTenantNavigationMode::online);
}

TEST(NavigationSnapshotTest, IsAbsentWheneverTheMountIsInconsistent) {
    const std::vector<std::pair<const char*, std::function<void(Mount&)>>> cases{
        {"activating", [](auto& t) { t.state = AppRootState::activatingWorkspace(ws(1)); }},
        {"no bootstrap", [](auto& t) { t.bootstrap.reset(); }},
        {"offline for another workspace",
         [](auto& t) { t.state = AppRootState::offlineCachedWorkspace(ws(2)); }},
        {"profile of another user",
         [](auto& t) {
             // boot() sets no profile and the default mount is still accepted, so a profile
             // matters only when it names a user other than the tenant's.
             t.bootstrap->profile = WorkspaceProfile{
                 *TenantID<UserScope>::parse("22222222-2222-4222-8222-222222222222"), "", {}};
         }},
        {"membership version moved on",
         [](auto& t) { t.bootstrap->memberships[0].membershipVersion = 4; }},
        {"mounted workspace listed twice",
         [](auto& t) { t.bootstrap->memberships.push_back(member(1)); }},
    };
    for (const auto& [name, mutate] : cases) {
        // A new Mount per case keeps one mutation from leaking into the next, where it could hide
        // a rule that no longer works.
        Mount fresh;
        mutate(fresh);
        EXPECT_FALSE(fresh.snapshot()) << name;
    }
}

// The list becomes 1, 2, 2 and the snapshot offers only 1: both copies of the ambiguous workspace
// go, not just the second. A duplicate of the mounted workspace is stricter and removes the whole
// snapshot, as the test above shows.
TEST(NavigationSnapshotTest, AnotherWorkspaceListedTwiceIsLeftOut) {
    Mount m;
    m.bootstrap->memberships.push_back(member(2));
    const auto s = m.snapshot();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->availableWorkspaces.size(), 1u);
    EXPECT_EQ(s->availableWorkspaces[0].workspace.id, ws(1));
}

// A complete answer for workspace 3 with the user as owner, agreeing in all three places that name
// the workspace or its state: the workspace, the membership and the active id. Only the name
// varies, since creation compares it with what was submitted.
ActiveWorkspaceContext created(const std::string& name) {
    ActiveWorkspaceContext answer;
    answer.requestID = "req_0123456789abcdef0123456789abcdef";
    answer.workspace = {ws(3), name, "", WorkspaceStatus::active, 1};
    answer.membership = {*TenantID<MembershipScope>::parse("bbbbbbbb-0000-4000-8000-000000000003"),
                         user(), WorkspaceRole::owner, WorkspaceMembershipStatus::active, 1};
    answer.activeWorkspaceID = ws(3);
    answer.replayed = false;
    return answer;
}

TEST(SessionActivationTest, AnActivationAnswerIsAcceptedOnlyForTheWorkspaceAndUserAskedFor) {
    EXPECT_TRUE(isAcceptedActivation(created("S"), ws(3), user()));
    const std::pair<const char*, std::function<void(ActiveWorkspaceContext&)>> broken[] = {
        {"another workspace", [](auto& a) { a.workspace.id = ws(4); }},
        {"no active workspace", [](auto& a) { a.activeWorkspaceID.reset(); }},
        {"another active workspace", [](auto& a) { a.activeWorkspaceID = ws(4); }},
        {"another user",
         [](auto& a) {
             a.membership.userID =
                 *TenantID<UserScope>::parse("cccccccc-0000-4000-8000-000000000009");
         }},
        {"an unknown role", [](auto& a) { a.membership.role = WorkspaceRole::unknown; }},
        {"an invited membership",
         [](auto& a) { a.membership.status = WorkspaceMembershipStatus::invited; }},
        {"a suspended workspace", [](auto& a) { a.workspace.status = WorkspaceStatus::suspended; }},
        {"workspace version 0", [](auto& a) { a.workspace.version = 0; }},
        {"membership version 0", [](auto& a) { a.membership.membershipVersion = 0; }},
    };
    for (const auto& [name, breakIt] : broken) {
        // Rebuilt for each case, so exactly one thing is wrong with the answer when it is judged.
        auto answer = created("S");
        breakIt(answer);
        EXPECT_FALSE(isAcceptedActivation(answer, ws(3), user())) << name;
    }
}

TEST(ValidatedCreateMembershipTest, AcceptsOnlyTheWorkspaceThatWasAskedFor) {
    // Reduces the result to accepted or refused. The submitted name and the answer's name are
    // separate arguments because the cases turn on how the two compare.
    const auto ok = [](const ActiveWorkspaceContext& a, const std::string& submitted,
                       std::optional<WorkspaceBootstrap> b = std::nullopt) {
        return validatedCreateMembership(a, {submitted, std::nullopt}, user(), b, std::nullopt)
            .has_value();
    };
    // The submitted name is trimmed before comparing, so "  Studio\n" matches "Studio". The
    // answer's name is taken as it stands, which is why "  Studio" is refused in the next line.
    EXPECT_TRUE(ok(created("Studio"), "  Studio\n"));
    EXPECT_FALSE(ok(created("  Studio"), "  Studio"));
    // The blanks trim to an empty name. It equals the answer's name, yet an empty name is refused
    // in its own right.
    EXPECT_FALSE(ok(created(""), "   "));
    // 80 characters is the longest accepted name; at 81 the answer is refused even though both
    // names agree.
    EXPECT_FALSE(ok(created(std::string(81, 'x')), std::string(81, 'x')));
    EXPECT_TRUE(ok(created(std::string(80, 'x')), std::string(80, 'x')));
    auto admin = created("S");
    admin.membership.role = WorkspaceRole::admin;
    EXPECT_FALSE(ok(admin, "S"));
    auto noReplay = created("S");
    // The flag has to be present, even if false: without it a first creation can't be told from a
    // replay.
    noReplay.replayed.reset();
    EXPECT_FALSE(ok(noReplay, "S"));
    auto noActive = created("S");
    noActive.activeWorkspaceID.reset();
    EXPECT_FALSE(ok(noActive, "S"));

    // A replay may find its own membership already recorded, but only as a replay.
    auto replay = created("S");
    replay.replayed = true;
    const auto recorded = boot({replay.membershipEntry()});
    EXPECT_TRUE(ok(replay, "S", recorded));
    auto firstTime = created("S");
    // The same recorded membership as above, but replayed is false: a new workspace can't already
    // be in the list.
    EXPECT_FALSE(ok(firstTime, "S", boot({firstTime.membershipEntry()})));
}

TEST(MembershipBookkeepingTest, MergeAppendsAndRemoveClearsPreferences) {
    std::optional<WorkspaceBootstrap> b = boot({member(1), member(2)}, 2, 2);
    // Workspace 2 is already listed, so merging it again leaves two entries and not three, with 2
    // at the end.
    mergeMembership(b, member(2));
    EXPECT_EQ(b->memberships.back().workspace.id, ws(2));
    EXPECT_EQ(b->memberships.size(), 2u);
    // Both preferences named workspace 2, so both must be cleared along with the entry; otherwise
    // they would point at a workspace no longer in the list.
    removeMembership(b, ws(2));
    EXPECT_EQ(b->memberships.size(), 1u);
    EXPECT_FALSE(b->activeWorkspaceID);
    EXPECT_FALSE(b->recommendedWorkspaceID);

    std::optional<WorkspaceBootstrap> none;
    // Merging into an empty optional creates the bootstrap, at version 1 with one entry. It
    // doesn't mark the workspace as active.
    mergeMembership(none, member(3));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->version, 1);
    EXPECT_EQ(none->memberships.size(), 1u);
    EXPECT_FALSE(none->activeWorkspaceID);
}

}  // namespace
}  // namespace velnor
