#include "core/services/release/feature_state.h"

#include <gtest/gtest.h>

#include "core/services/release/capability_snapshot.h"

namespace velnor {
namespace {

using S = FeatureState<int>;
const Timestamp kAt = timestampFromMillis(1'700'000'000'000);

TEST(FeatureStateTest, DerivedValuesAndWording) {
    const auto cached = S::ready(3, Freshness::cached(kAt, 2));
    EXPECT_TRUE(cached.isReady());
    EXPECT_FALSE(cached.allowsMutation());
    EXPECT_EQ(cached.accessibilitySummary(), "Showing saved data that may be out of date.");
    EXPECT_EQ(cached.telemetryLabel(), "ready.verifiedCache");

    const auto fixture = S::ready(3, Freshness::fixture(kAt));
    EXPECT_TRUE(fixture.allowsMutation());
    EXPECT_EQ(fixture.accessibilitySummary(), "Up to date.");

    EXPECT_EQ(S::loading().lastKnownValue(), nullptr);
    EXPECT_EQ(S::loading().accessibilitySummary(), "Loading.");
    EXPECT_EQ(*S::offline(4, 0).lastKnownValue(), 4);
    EXPECT_EQ(S::offline(4, 0).accessibilitySummary(), "Offline.");
    EXPECT_EQ(S::offline(4, -2).accessibilitySummary(), "Offline.");
    EXPECT_EQ(S::offline(4, 1).accessibilitySummary(), "Offline. 1 changes waiting to send.");
    EXPECT_EQ(S::degraded(std::nullopt, "i", kAt).accessibilitySummary(),
              "Degraded. Showing saved data that may be out of date.");

    const auto notLaunched = S::unavailable(AvailabilityReason::notLaunched);
    EXPECT_EQ(notLaunched.telemetryLabel(), "unavailable.notLaunched");
    EXPECT_EQ(notLaunched.accessibilitySummary(),
              "Unavailable. Not available yet. This part of Velnor isn't finished. Nothing is "
              "stored yet.");

    const auto missing = S::denied({DenialReason::Code::missingCapability, "board.tasks"});
    const auto role = S::denied({DenialReason::Code::insufficientRole, std::nullopt});
    EXPECT_EQ(missing.accessibilitySummary(), role.accessibilitySummary());
    EXPECT_EQ(missing.telemetryLabel(), "denied.missingCapability");

    const auto failed =
        S::failed({"Sync_Timeout", "The sync timed out.", "ABCDEF0123456789", true}, std::nullopt);
    EXPECT_EQ(failed.telemetryLabel(), "failed.Sync_Timeout");
    EXPECT_EQ(failed.accessibilitySummary(),
              "Failed. The sync timed out. Reference ABCDEF0123456789.");
}

TEST(FeatureStateTest, EqualityIsCaseAndPayload) {
    EXPECT_EQ(S::ready(1, Freshness::live(kAt, 1)), S::ready(1, Freshness::live(kAt, 1)));
    EXPECT_NE(S::ready(1, Freshness::live(kAt, 1)), S::ready(1, Freshness::live(kAt, 2)));
    EXPECT_NE(S::loading(1), S::loading());
    EXPECT_NE(S::unavailable(AvailabilityReason::notInPlan),
              S::unavailable(AvailabilityReason::notLaunched));
}

TEST(FeatureStateTest, FixtureRulesFollowThePolicy) {
    int evaluated = 0;
    auto value = [&] {
        ++evaluated;
        return 7;
    };
    const EnvironmentPolicy staging{RuntimeDataMode::staging("s"), true};
    const EnvironmentPolicy qa{RuntimeDataMode::qaFixtures("q"), true};
    const EnvironmentPolicy production = EnvironmentPolicy::productionLike();
    EXPECT_EQ(S::fixture(value, staging, kAt), S::unavailable(AvailabilityReason::notLaunched));
    EXPECT_EQ(evaluated, 0);
    EXPECT_EQ(S::fixture(value, qa, kAt), S::ready(7, Freshness::fixture(kAt)));

    const auto denied = FeatureAvailability::denied({DenialReason::Code::notAMember, {}});
    EXPECT_EQ(S::gatedFixture(value, denied, qa, kAt), S::denied(denied.denial));
    const auto notInPlan = FeatureAvailability::unavailable(AvailabilityReason::notInPlan);
    EXPECT_TRUE(S::gatedFixture(value, notInPlan, qa, kAt).isReady());
    EXPECT_EQ(S::gatedFixture(value, notInPlan, production, kAt),
              S::unavailable(AvailabilityReason::notInPlan));
    EXPECT_EQ(denied.reasonWhenClosed(), AvailabilityReason::workspacePolicy);
    EXPECT_EQ(FeatureAvailability::available().reasonWhenClosed(), std::nullopt);
}

TEST(FeatureStateTest, DenialReasonJsonIsExact) {
    EXPECT_EQ(Json(DenialReason{DenialReason::Code::notAMember, std::nullopt}).dump(),
              R"({"code":"notAMember"})");
    EXPECT_EQ(
        Json::parse(R"({"code":"insufficientRole","requiredCapability":null})").get<DenialReason>(),
        (DenialReason{DenialReason::Code::insufficientRole, std::nullopt}));
    EXPECT_THROW((void)Json::parse(R"({"code":"NotAMember"})").get<DenialReason>(), DecodingError);
    EXPECT_THROW((void)Json::parse(R"({})").get<DenialReason>(), DecodingError);
}

TEST(FeatureStateTest, CorrelationIDsAreSixteenUpperHexDigits) {
    const auto a = UserFacingError::makeCorrelationID();
    const auto b = UserFacingError::makeCorrelationID();
    EXPECT_NE(a, b);
    ASSERT_EQ(a.size(), 16u);
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

}  // namespace
}  // namespace velnor
