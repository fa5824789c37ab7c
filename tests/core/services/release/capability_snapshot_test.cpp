/*
 * Checks how feature availability is worked out from launch flags, plan, role, client version and
 * an operator kill switch. The kill switch is parsed from an environment value and the version
 * comparison is tested alone; then one snapshot combines them, with a feature arranged for each
 * outcome. The last test covers the closed state, where no feature is available, and the
 * repository that reports it both directly and through its stream.
 */
#include "core/services/release/capability_snapshot.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

using A = FeatureAvailability;
const Timestamp kAt = timestampFromMillis(1'700'000'000'000);

TEST(CapabilitySnapshotTest, KillSwitchFromEnvironment) {
    using Env = EnvironmentPolicy::Environment;
    const auto fromValue = [](std::string value) {
        return OperatorKillSwitch::fromEnvironment(Env{{"VELNOR_DISABLED_FEATURES", value}});
    };
    // The value is split at commas, and blanks and tabs around a name are dropped. Empty pieces
    // and unknown names are skipped and the repeated board.tasks collapses in the set, leaving two
    // keys.
    EXPECT_EQ(fromValue(" board.tasks ,,\tmemory.policy, not.a.key,board.tasks").disabled,
              (std::set{FeatureKey::boardTasks, FeatureKey::memory}));
    EXPECT_TRUE(fromValue("Board.Tasks").disabled.empty());
    // A newline does not separate names, so this is one unknown name and disables nothing.
    EXPECT_TRUE(fromValue("board.tasks\nmemory.policy").disabled.empty());
    EXPECT_EQ(OperatorKillSwitch::fromEnvironment({}), OperatorKillSwitch::none());
}

TEST(CapabilitySnapshotTest, ClientVersionComparison) {
    EXPECT_FALSE(client_version::isAtLeast("1.9.9", "2.0"));
    // Missing parts count as zero, so "2" equals "2.0.0" and equality is enough.
    EXPECT_TRUE(client_version::isAtLeast("2", "2.0.0"));
    EXPECT_TRUE(client_version::isAtLeast("1.10", "1.9"));
    // A version that can't be parsed fails the check even where its leading number, 2, would pass.
    EXPECT_FALSE(client_version::isAtLeast("2.0-beta", "1"));
    EXPECT_FALSE(client_version::isAtLeast("3", ""));
    EXPECT_FALSE(client_version::isAtLeast("1..2", "1"));
    EXPECT_TRUE(client_version::isAtLeast("+2", "1"));
    // Read as numbers, -2 would be at least -3, so false shows that signed input like this is
    // refused rather than compared.
    EXPECT_FALSE(client_version::isAtLeast("+-2", "-3"));
}

TEST(CapabilitySnapshotTest, MakeAppliesRulesInOrder) {
    using K = FeatureKey;
    const std::map<K, bool> launched{{K::boardTasks, true},   {K::memory, true},
                                     {K::calendar, false},    {K::signals, true},
                                     {K::agentRuntime, true}, {K::shipIt, true}};
    const std::set entitled{K::boardTasks, K::memory, K::calendar, K::agentRuntime, K::shipIt};
    const std::set permitted{K::memory, K::calendar, K::agentRuntime, K::shipIt};
    const std::map<K, std::string> minimum{{K::agentRuntime, "2.0"}};
    const auto snapshot =
        CapabilitySnapshot::make(std::nullopt, 4, kAt, launched, entitled, permitted, minimum,
                                 "1.9.9", OperatorKillSwitch{{K::shipIt}});
    EXPECT_EQ(snapshot.entries.size(), featureKeyCount);
    // shipIt is launched, entitled and permitted, so the kill switch alone closes it.
    EXPECT_EQ(snapshot.availability(K::shipIt),
              A::unavailable(AvailabilityReason::disabledByOperator));
    EXPECT_EQ(snapshot.availability(K::fileList), A::unavailable(AvailabilityReason::notLaunched));
    // A launch flag that is present but false reads as switched off by the operator, while
    // fileList above, missing from the map, reads as not launched.
    EXPECT_EQ(snapshot.availability(K::calendar),
              A::unavailable(AvailabilityReason::disabledByOperator));
    EXPECT_EQ(snapshot.availability(K::agentRuntime),
              A::unavailable(AvailabilityReason::clientUpgradeRequired));
    // signals lacks both entitlement and permission; the plan is checked first, so it is not
    // reported as a role problem.
    EXPECT_EQ(snapshot.availability(K::signals), A::unavailable(AvailabilityReason::notInPlan));
    EXPECT_EQ(snapshot.availability(K::boardTasks),
              A::denied({DenialReason::Code::insufficientRole, "board.tasks"}));
    EXPECT_TRUE(snapshot.isAvailable(K::memory));
    EXPECT_EQ(snapshot.gate(K::memory), FeatureState<std::monostate>::loading());
}

TEST(CapabilitySnapshotTest, FailClosedAndUnlaunchedRepository) {
    const auto workspace = TenantID<WorkspaceScope>(Uuid::random());
    const auto closed = CapabilitySnapshot::failClosed(workspace);
    for (const auto& [key, name] : enumNames(FeatureKey{})) {
        EXPECT_EQ(closed.availability(key), A::unavailable(AvailabilityReason::notLaunched))
            << name;
        EXPECT_FALSE(closed.isAvailable(key));
    }
    EXPECT_EQ(headline(*closed.availability(FeatureKey::memory).reasonWhenClosed()),
              "Not available yet");
    UnlaunchedCapabilityRepository repository(OperatorKillSwitch{{FeatureKey::memory}});
    // The kill switch on memory changes nothing here: an unlaunched feature keeps the notLaunched
    // reason.
    EXPECT_EQ(repository.snapshot(workspace, {}), closed);
    // Its stream says the same once and ends without an error.
    auto updates = repository.updates(workspace);
    EXPECT_EQ(updates.next(), closed);
    EXPECT_EQ(updates.next(), std::nullopt);
    EXPECT_EQ(displayName(FeatureKey::syncHealth), "Sync status");
    EXPECT_EQ(enumFromName<FeatureKey>("board.tasks"), FeatureKey::boardTasks);
}

}  // namespace
}  // namespace velnor
