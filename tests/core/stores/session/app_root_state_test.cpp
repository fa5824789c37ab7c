/*
 * Pins down the value types behind the session's root state: the gate that switches workspace
 * tenancy on, state equality, the mount generation counter, and the fence and command result built
 * on them. These are plain values, so the tests compare them directly, with no executor or
 * repository.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "core/stores/session/app_root_state.h"

namespace velnor {
namespace {

// Production is active whatever the variable says, and the test flavour stays off even with "1".
// Development and internal QA need the exact text "1": nothing is trimmed, so " 1" and "1 " do not
// count, and neither does "true".
TEST(WorkspaceTenancyGateTest, FollowsTheFlavourAndAnExactOne) {
    const struct {
        AuthBuildFlavor flavor;
        std::optional<std::string> value;
        bool active;
    } cases[] = {
        {AuthBuildFlavor::production, std::nullopt, true},
        {AuthBuildFlavor::production, "0", true},
        {AuthBuildFlavor::test, "1", false},
        {AuthBuildFlavor::development, "1", true},
        {AuthBuildFlavor::internalQA, "1", true},
        {AuthBuildFlavor::development, "true", false},
        {AuthBuildFlavor::development, " 1", false},
        {AuthBuildFlavor::development, "1 ", false},
        {AuthBuildFlavor::development, "", false},
        {AuthBuildFlavor::internalQA, std::nullopt, false},
    };
    for (const auto& c : cases) {
        Environment environment;
        // A missing value leaves the variable out of the environment altogether instead of setting
        // it to some text.
        if (c.value)
            environment[WorkspaceTenancyGate::environmentKey] = *c.value;
        EXPECT_EQ(WorkspaceTenancyGate::isActive(c.flavor, environment), c.active)
            << static_cast<int>(c.flavor) << " '" << c.value.value_or("<none>") << "'";
    }
}

TEST(AppRootStateTest, EqualityIsStructuralAndOnlyMountedStatesShowContent) {
    using Code = WorkspaceAccessError::Code;
    EXPECT_NE(AppRootState::retryableFailure("a"), AppRootState::retryableFailure("b"));
    // The same kind with a different payload is a different state, so a change of reason alone is
    // a change an observer can see.
    EXPECT_NE(AppRootState::accessUnavailable(Code::accessRevoked),
              AppRootState::accessUnavailable(Code::workspaceUnavailable));
    const auto id = *TenantID<WorkspaceScope>::parse("aaaaaaaa-0000-4000-8000-000000000001");
    WorkspaceSummary one{id, "One", "one", WorkspaceStatus::active, 1};
    EXPECT_FALSE(AppRootState::activatingWorkspace(id).mountsContentView());
    EXPECT_FALSE(AppRootState::selectingWorkspace({one}).mountsContentView());
    EXPECT_FALSE(AppRootState::launching().mountsContentView());
    EXPECT_TRUE(AppRootState::offlineCachedWorkspace(id).mountsContentView());
    EXPECT_TRUE(AppRootState::workspaceReady().mountsContentView());
}

// At the largest value next() returns nothing. Wrapping to 0 would bring back generations that old
// fences may still carry.
TEST(WorkspaceMountGenerationTest, AdvancesByOneAndStopsAtTheLargestValue) {
    EXPECT_EQ(WorkspaceMountGeneration::initial().rawValue, 0u);
    EXPECT_EQ(WorkspaceMountGeneration::initial().next(), WorkspaceMountGeneration{1});
    constexpr auto last = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(WorkspaceMountGeneration{last - 1}.next(), WorkspaceMountGeneration{last});
    EXPECT_EQ(WorkspaceMountGeneration{last}.next(), std::nullopt);
}

// Same workspace and same middle number, yet different mounts. Listing one fence twice also checks
// that the hash agrees with equality: three entries leave two.
TEST(WorkspaceMountFenceTest, FencesDifferingOnlyInGenerationAreDifferent) {
    const auto id = *TenantID<WorkspaceScope>::parse("aaaaaaaa-0000-4000-8000-000000000001");
    const WorkspaceMountFence a{id, 3, {1}};
    const WorkspaceMountFence b{id, 3, {2}};
    EXPECT_NE(a, b);
    std::unordered_set<WorkspaceMountFence> fences{a, b, a};
    EXPECT_EQ(fences.size(), 2u);
}

// A rejection's reason takes part in equality, so tests can compare whole results.
TEST(WorkspaceMountCommandResultTest, ComparesByOutcomeAndReason) {
    using R = WorkspaceMountCommandRejection;
    using Result = WorkspaceMountCommandResult;
    EXPECT_EQ(Result::rejected(R::offline), Result::rejected(R::offline));
    EXPECT_NE(Result::rejected(R::offline), Result::rejected(R::staleMount));
    EXPECT_NE(Result::rejected(R::offline), Result::accepted());
}

}  // namespace
}  // namespace velnor
