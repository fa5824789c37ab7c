#include "core/models/environment_policy.h"

#include <gtest/gtest.h>

#include "core/services/auth/auth_configuration.h"

namespace velnor {
namespace {

using Env = EnvironmentPolicy::Environment;
using K = RuntimeDataMode::Kind;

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

TEST(EnvironmentPolicyTest, SanitizesIdentifiers) {
    EXPECT_EQ(EnvironmentPolicy::sanitizedIdentifier("Ünïcode Ränge٣"), "ünïcode-ränge٣");
    EXPECT_EQ(EnvironmentPolicy::sanitizedIdentifier("//"), "--");
    EXPECT_EQ(EnvironmentPolicy::sanitizedIdentifier(std::string(60, 'a')).size(), 48u);
    EXPECT_EQ(EnvironmentPolicy::resolve(AuthBuildFlavor::development,
                                         {{"VELNOR_DEVELOPER_ID", std::string(60, 'x')}}, false)
                  .mode.id.size(),
              48u);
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
