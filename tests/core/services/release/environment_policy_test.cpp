#include "core/models/environment_policy.h"

#include <gtest/gtest.h>

#include "core/services/auth/auth_configuration.h"

namespace velnor {
namespace {

using Env = EnvironmentPolicy::Environment;
using K = RuntimeDataMode::Kind;

// The policy answers only what it is asked: identifiers are sanitised inside resolve, and the
// client-key question has one name.
template <typename P>
concept SanitizesInPublic = requires(std::string_view raw) { P::sanitizedIdentifier(raw); };
template <typename P>
concept HasDevelopmentOverrides = requires(const P& p) { p.allowsDevelopmentOverrides(); };
static_assert(!SanitizesInPublic<EnvironmentPolicy>);
static_assert(!HasDevelopmentOverrides<EnvironmentPolicy>);

TEST(EnvironmentPolicyTest, ResolvesEachFlavour) {
    const Env both{{"VELNOR_QA_RUN_ID", "Run 7/B"}, {"VELNOR_DEVELOPER_ID", "Ada"}};
    const auto production = EnvironmentPolicy::resolve(AuthBuildFlavor::production, both, true);
    EXPECT_EQ(production.mode, RuntimeDataMode::production("production"));

    const auto qa = EnvironmentPolicy::resolve(AuthBuildFlavor::internalQA, both, true);
    EXPECT_EQ(qa.mode, RuntimeDataMode::qaFixtures("run-7-b"));
    EXPECT_EQ(qa.mode.environmentID(), "qa-run-7-b");
    EXPECT_TRUE(qa.allowsFixtureContent());

    EXPECT_EQ(
        EnvironmentPolicy::resolve(AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", ""}}, true)
            .mode.environmentID(),
        "qa-internal-qa");
    const auto dev = EnvironmentPolicy::resolve(AuthBuildFlavor::development, {}, true);
    EXPECT_EQ(dev.mode.environmentID(), "dev-local");
    EXPECT_FALSE(dev.allowsFixtureContent());
    EXPECT_TRUE(dev.allowsClientModelProviderKeys());
    EXPECT_EQ(EnvironmentPolicy::resolve(AuthBuildFlavor::test, both, false).mode.environmentID(),
              "test-xctest");
}

TEST(EnvironmentPolicyTest, SanitizesTheIdentifiersItReads) {
    const auto developer = [](std::string raw) {
        return EnvironmentPolicy::resolve(AuthBuildFlavor::development,
                                          {{"VELNOR_DEVELOPER_ID", std::move(raw)}}, false)
            .mode.id;
    };
    EXPECT_EQ(developer("Ünïcode Ränge٣"), "ünïcode-ränge٣");
    EXPECT_EQ(developer("//"), "--");  // only punctuation is still an identifier
    EXPECT_EQ(developer(std::string(60, 'x')), std::string(48, 'x'));
    EXPECT_EQ(EnvironmentPolicy::resolve(AuthBuildFlavor::internalQA,
                                         {{"VELNOR_QA_RUN_ID", std::string(50, 'r')}}, true)
                  .mode.id,
              std::string(48, 'r'));
}

TEST(EnvironmentPolicyTest, FixtureRuleByModeAndConfiguration) {
    struct Case {
        RuntimeDataMode mode;
        bool release;
        bool fixtures;
    };
    const Case cases[] = {
        {RuntimeDataMode::production("p"), false, false},
        {RuntimeDataMode::staging("s"), false, false},
        {RuntimeDataMode::qaFixtures("q"), true, true},
        {RuntimeDataMode::localDevelopment("d"), false, true},
        {RuntimeDataMode::localDevelopment("d"), true, false},
        {RuntimeDataMode::unitTest("t"), false, true},
        {RuntimeDataMode::unitTest("t"), true, false},
    };
    for (const auto& c : cases) {
        const EnvironmentPolicy policy{c.mode, c.release};
        EXPECT_EQ(policy.allowsFixtureContent(), c.fixtures) << c.mode.environmentID();
        EXPECT_EQ(policy.allowsSimulatedAgentOutput(), c.fixtures);
    }
    EXPECT_TRUE(EnvironmentPolicy::unitTesting().allowsFixtureContent());
    EXPECT_FALSE(EnvironmentPolicy::productionLike().allowsFixtureContent());
    EXPECT_NE(EnvironmentPolicy({RuntimeDataMode::qaFixtures("a"), true}),
              EnvironmentPolicy({RuntimeDataMode::qaFixtures("b"), true}));
}

}  // namespace
}  // namespace velnor
