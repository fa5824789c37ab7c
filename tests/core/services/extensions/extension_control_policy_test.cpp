/*
 * Pins down three linked steps: turning a loaded feature's state into a surface state, turning
 * that surface state into user-facing copy, and deciding which controls a workspace role may use
 * in that state. The surface state is the shared value, since the first test produces it, the
 * second reads its text and the third feeds it to the policy. The last test fixes the exact
 * strings that the policy's enums read and write. Most checks are table driven, and the tests
 * share no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "core/services/extensions/extension_control_policy.h"

namespace velnor {
namespace {

using S = ExtensionSurfaceState;
using Simple = ExtensionSurfaceState::Simple;
using D = ExtensionMissingDimension;

TEST(ExtensionSurfaceState, FeatureStatesMapToSurfaceStates) {
    using F = FeatureState<int>;
    // Completeness is a separate input because the feature state alone can't tell partial from
    // stale. The same degraded value becomes Partial with `counts` when paired with this, and
    // stale when paired with `complete`.
    const auto partial = ExtensionCompleteness({D::counts});
    const auto complete = ExtensionCompleteness::complete();
    struct Case {
        F state;
        ExtensionCompleteness completeness;
        S expected;
    };
    // The ready row deliberately carries the partial completeness: ready still maps to live, so
    // missing dimensions matter for degraded but not for ready. The three failed rows cover the
    // retry choice. A retryable failure without a descriptor starts at attempt 1, a descriptor
    // holding 4 gives attempt 4, and a non-retryable failure is terminal.
    const std::vector<Case> cases = {
        {F::degraded(1, std::nullopt, std::nullopt), partial, S::Partial{{D::counts}}},
        {F::ready(1, {}), partial, Simple::live},
        {F::degraded(1, std::nullopt, std::nullopt), complete, Simple::stale},
        {F::unavailable(AvailabilityReason::notInPlan), complete,
         S::Unavailable{AvailabilityReason::notInPlan}},
        {F::loading(), complete, Simple::loading},
        {F::empty({}), complete, Simple::empty},
        {F::offline(std::nullopt, 0), complete, Simple::offline},
        {F::denied({DenialReason::Code::notAMember, std::nullopt}), complete,
         S::Forbidden{{DenialReason::Code::notAMember, std::nullopt}}},
        {F::failed({"c", "m", "i", true}, std::nullopt), complete,
         S::Error{ExtensionErrorRetry::retryable(1)}},
        {F::failed({"c", "m", "i", true}, RetryDescriptor{4, std::nullopt}), complete,
         S::Error{ExtensionErrorRetry::retryable(4)}},
        {F::failed({"c", "m", "i", false}, std::nullopt), complete,
         S::Error{ExtensionErrorRetry::terminal()}},
    };
    // The expected headline is streamed so that a failure names its row. EXPECT_EQ doesn't stop
    // the loop, so later rows still run.
    for (const auto& c : cases)
        EXPECT_EQ(S::from(c.state, c.completeness), c.expected) << c.expected.headline();
}

TEST(ExtensionSurfaceState, CopyAndNextActions) {
    struct Case {
        S state;
        std::string headline;
        std::string detail;
        std::optional<std::string> action;
    };
    // The wording is compared in full, so any copy change has to be made here too. In the Partial
    // row, the input counts, evidence, counts reads back as "counts, counts, evidence": the
    // dimensions are put in order and duplicates are kept. The missingCapability row passes
    // "extensions.read", which must not appear in the text.
    const std::vector<Case> cases = {
        {S::Unavailable{AvailabilityReason::notLaunched}, "Not available yet",
         "This isn't available in this configuration. This part of Velnor isn't finished. "
         "Nothing is stored yet.",
         std::nullopt},
        {S::Forbidden{{DenialReason::Code::requiresReauthentication, std::nullopt}},
         "Sign in again to continue", "Your session needs to be re-verified.", "Sign in again"},
        {S::Forbidden{{DenialReason::Code::missingCapability, "extensions.read"}},
         "You don't have permission for this", "Ask a workspace owner or admin.", std::nullopt},
        {S::Partial{{D::counts, D::evidence, D::counts}}, "Incomplete",
         "Part of this answer is missing: counts, counts, evidence. Totals are incomplete.",
         std::nullopt},
        {S::Error{ExtensionErrorRetry::retryable(1)}, "Something went wrong",
         "Velnor couldn't finish that. You can try again.", "Try again (attempt 1)"},
        {S::Error{ExtensionErrorRetry::terminal()}, "Something went wrong",
         "Velnor couldn't finish that.", std::nullopt},
        {S::Retrying{3}, "Retrying", "Trying again. Attempt 3.", "Stop trying"},
        {Simple::live, "Up to date", "Verified just now.", std::nullopt},
        {Simple::loading, "Loading", "Velnor is reading the library.", std::nullopt},
        {Simple::empty, "Nothing here yet", "The library answered, and there was nothing to show.",
         std::nullopt},
        {Simple::offline, "Offline",
         "Velnor can't reach the library. Anything shown is saved data.",
         "Try again when you're back online"},
        {Simple::stale, "Saved",
         "This is saved data. It was verified earlier and may be out of date.", std::nullopt},
        {Simple::pending, "Pending", "Queued. Nothing has been applied yet.",
         "Cancel the queued change"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.state.headline(), c.headline);
        EXPECT_EQ(c.state.detail(), c.detail);
        const auto action = c.state.nextAction();
        // Compares labels rather than action objects. Both sides become optional strings, so a
        // state with no action has to match nullopt and not an empty label.
        EXPECT_EQ(action ? std::optional(action->label()) : std::nullopt, c.action) << c.headline;
        // The summary is assembled from the other three parts, with the action added as its own
        // sentence only when there is one. Retrying at attempt 3 gives "Retrying. Trying again.
        // Attempt 3. Stop trying."
        EXPECT_EQ(c.state.accessibleSummary(),
                  c.headline + ". " + c.detail + (c.action ? " " + *c.action + "." : ""));
    }
    EXPECT_EQ(S(Simple::live).mutationStanding(), ExtensionMutationStanding::live);
    EXPECT_EQ(S(Simple::stale).mutationStanding(), ExtensionMutationStanding::notLive);
    // A block for an unavailable reason drops the configuration sentence.
    const auto block = ExtensionControlBlock::unavailable(AvailabilityReason::disabledByOperator);
    EXPECT_EQ(block.headline(), "Turned off for this workspace");
    EXPECT_EQ(block.detail(), "A workspace owner can turn this back on.");
}

// Marks every control as implemented, so that a closed control in the tests below must be
// explained by tenant, role or state instead of support.
ExtensionOperationSupport everything() {
    ExtensionOperationSupport all;
    for (const auto control : kAllExtensionControls)
        all.implemented.insert(control);
    return all;
}

// Each step closes controls for one reason while the earlier reasons are out of the way, or sets
// two reasons against each other to show which is reported.
TEST(ExtensionControlPolicy, ResolutionFollowsTenantSupportRoleThenState) {
    using K = ExtensionControlAvailability::Kind;
    using R = ExtensionControlRationale::Kind;
    const auto mounted = ExtensionTenantStanding::mounted;

    // Nothing ships today: every control absent, whatever the role and state.
    const auto today = ExtensionControlPolicy::resolveControls(
        WorkspaceRole::owner, ExtensionOperationSupport::shippedToday(), Simple::live, mounted);
    EXPECT_TRUE(today.presentControls().empty());
    EXPECT_TRUE(today.offeredControls().empty());
    for (const auto control : kAllExtensionControls)
        EXPECT_EQ(today.resolution(control).rationale.kind, R::operationNotImplemented);

    // Role, support and state would all allow these controls, which leaves the retired tenant as
    // the sole cause.
    const auto retired = ExtensionControlPolicy::resolveControls(
        WorkspaceRole::owner, everything(), Simple::live, ExtensionTenantStanding::retired);
    for (const auto control : kAllExtensionControls)
        EXPECT_EQ(retired.resolution(control).rationale.kind, R::tenantRetired);

    // A stale state would also block install, yet the rationale must name the role, so role is
    // decided before state. Composer use stays offered to a member even on stale data.
    const auto member = ExtensionControlPolicy::resolveControls(WorkspaceRole::member, everything(),
                                                                Simple::stale, mounted);
    EXPECT_EQ(member.offeredControls(), std::vector{ExtensionControl::useInComposer});
    EXPECT_EQ(member.resolution(ExtensionControl::install).rationale.kind, R::roleDoesNotPermit);
    for (const auto role : {WorkspaceRole::guest, WorkspaceRole::unknown})
        EXPECT_TRUE(
            ExtensionControlPolicy::resolveControls(role, everything(), Simple::live, mounted)
                .presentControls()
                .empty());

    // A guest lacks the role for rollback and rollback is also unsupported here. Reporting
    // operationNotImplemented shows that support is decided before role.
    auto partialSupport = everything();
    partialSupport.implemented.erase(ExtensionControl::rollback);
    EXPECT_EQ(ExtensionControlPolicy::resolveControls(WorkspaceRole::guest, partialSupport,
                                                      Simple::live, mounted)
                  .resolution(ExtensionControl::rollback)
                  .rationale.kind,
              R::operationNotImplemented);

    // The decision table for an owner.
    const DenialReason denial{DenialReason::Code::membershipRevoked, std::nullopt};
    struct Case {
        S state;
        K mutation;
        K composer;
        std::optional<ExtensionControlBlock> block;
    };
    // Install stands for changes and useInComposer for reading. Offline and partial states close
    // the first but keep the second, while loading, unavailable and forbidden close both. A
    // notLive block carries the whole surface state, including the missing dimensions of a
    // Partial.
    const std::vector<Case> cases = {
        {S::Unavailable{AvailabilityReason::workspacePolicy}, K::disabled, K::disabled,
         ExtensionControlBlock::unavailable(AvailabilityReason::workspacePolicy)},
        {S::Forbidden{denial}, K::disabled, K::disabled, ExtensionControlBlock::denied(denial)},
        {Simple::live, K::offered, K::offered, std::nullopt},
        {Simple::loading, K::disabled, K::disabled,
         ExtensionControlBlock::notLive(Simple::loading)},
        {Simple::offline, K::disabled, K::offered, ExtensionControlBlock::notLive(Simple::offline)},
        {S::Partial{{D::counts}}, K::disabled, K::offered,
         ExtensionControlBlock::notLive(S::Partial{{D::counts}})},
    };
    for (const auto& c : cases) {
        const auto set = ExtensionControlPolicy::resolveControls(WorkspaceRole::owner, everything(),
                                                                 c.state, mounted);
        // State may disable a control for an owner but doesn't remove it, so the count is the same
        // in every row. Adding a control that owners can see means updating this number.
        EXPECT_EQ(set.presentControls().size(), 10u);
        const auto install = set.availability(ExtensionControl::install);
        EXPECT_EQ(install.kind, c.mutation) << c.state.headline();
        EXPECT_EQ(set.availability(ExtensionControl::useInComposer).kind, c.composer)
            << c.state.headline();
        // An offered control has no closing reason, which is why the live row expects nullopt.
        EXPECT_EQ(install.reasonWhenClosed(), c.block) << c.state.headline();
    }
    // A set that was never resolved fails closed: asking for a control it doesn't hold gives
    // absent, not offered.
    EXPECT_EQ(ExtensionControlSet{}.availability(ExtensionControl::enable).kind, K::absent);
    EXPECT_EQ(effect(ExtensionControl::useInComposer), ExtensionControlEffect::readOnly);
    EXPECT_EQ(effect(ExtensionControl::revoke), ExtensionControlEffect::durableMutation);
}

// These names are snake case while the enumerators are camel case, so renaming an enumerator must
// not alter its string.
TEST(ExtensionControlPolicy, StandingsAndEffectsReadTheirExactRawValues) {
    EXPECT_EQ(enumName(ExtensionControlEffect::readOnly), "read_only");
    EXPECT_EQ(enumName(ExtensionControlEffect::durableMutation), "durable_mutation");
    EXPECT_EQ(enumName(ExtensionSupportStanding::notImplemented), "not_implemented");
    EXPECT_EQ(enumName(ExtensionTenantStanding::retired), "retired");
    EXPECT_EQ(enumName(ExtensionMutationStanding::notLive), "not_live");
    EXPECT_EQ(enumName(ExtensionRoleStanding::permitted), "permitted");
    EXPECT_EQ(enumFromName<ExtensionMutationStanding>("live"), ExtensionMutationStanding::live);
    EXPECT_EQ(enumFromName<ExtensionSupportStanding>("implemented"),
              ExtensionSupportStanding::implemented);
    // Exact: no case folding, no camel-case spelling.
    EXPECT_FALSE(enumFromName<ExtensionMutationStanding>("notLive"));
    // Parsing neither folds case nor trims: a capital R or one trailing space is enough to yield
    // no value.
    EXPECT_FALSE(enumFromName<ExtensionControlEffect>("Read_only"));
    EXPECT_FALSE(enumFromName<ExtensionTenantStanding>("mounted "));
}

}  // namespace
}  // namespace velnor
