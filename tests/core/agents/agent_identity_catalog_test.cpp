#include <type_traits>

#include <gtest/gtest.h>

#include "core/agents/agent_identity_catalog.h"
#include "core/agents/agent_identity_validation.h"
#include "core/agents/agent_kind.h"
#include "core/platform/text/text.h"

namespace velnor {
namespace {

const EnvironmentPolicy policy = EnvironmentPolicy::unitTesting();

const AgentIdentityRegistry& registry() {
    return AgentIdentityCatalog::registry(policy);
}

TEST(AgentIdentityCatalog, DerivesOneValidIdentityPerRosterAgent) {
    const auto& all = registry().identities;
    ASSERT_EQ(all.size(), 363u);
    EXPECT_TRUE(
        AgentIdentityValidation::validate(all, AgentIdentityValidation::expectedIdentityCount)
            .empty());
    EXPECT_EQ(all, AgentIdentityCatalog::identities(policy));  // deterministic
    // The roster is the same in every environment.
    for (const EnvironmentPolicy& other :
         {EnvironmentPolicy::productionLike(),
          EnvironmentPolicy{RuntimeDataMode::staging("stage-1"), true},
          EnvironmentPolicy{RuntimeDataMode::qaFixtures("run-7"), true}}) {
        EXPECT_EQ(AgentIdentityCatalog::identities(other), all);
        EXPECT_EQ(AgentIdentityCatalog::registry(other).identities, all);
    }

    const auto& c = all.front();
    EXPECT_EQ(c.rosterName, "Oskel");
    EXPECT_EQ(c.canonicalDisplayName, "Velnor");
    EXPECT_EQ(c.id.uuidString(), "5D986E19-748B-46FC-A1CE-0C98BEF68AC9");
    EXPECT_EQ(c.alternateIDs, std::vector<Uuid>{AgentOrgCatalog::memberID("Oskel")});
    EXPECT_FALSE(c.escalatesTo);
    EXPECT_EQ(c.mayDelegateTo.size(), 362u);
    EXPECT_EQ(c.acceptsWorkFrom, std::vector<std::string>{"*"});
    EXPECT_EQ(c.outputContract.maximumWords, 600);
    EXPECT_TRUE(
        c.requestedCapabilities.empty());  // Coordination requests nothing despite web grants
    EXPECT_EQ(c.coreSkillIDs.size(), 40u);
}

TEST(AgentIdentityCatalog, FindsTheCoordinatorUnderEveryNameAndId) {
    const auto* c = registry().coordinator();
    ASSERT_NE(c, nullptr);
    for (const char* name : {"Velnor", "velnor", "  VELNOR\n", "Oskel"}) {
        ASSERT_NE(registry().identity(std::string_view(name)), nullptr) << name;
        EXPECT_EQ(registry().identity(std::string_view(name))->id, c->id) << name;
    }
    EXPECT_EQ(registry().identity(c->alternateIDs[0])->id, c->id);
    EXPECT_EQ(registry().departments().front(), "Coordination");
    EXPECT_EQ(registry().departments().back(), "Support");
    EXPECT_EQ(registry().departments().size(), 13u);
}

TEST(AgentIdentityCatalog, LevelsFollowTheirDepartmentProfiles) {
    const auto engineering = registry().identitiesInDepartment("Engineering");
    ASSERT_EQ(engineering.size(), 30u);
    const auto& lead = engineering[0];
    const auto& specialist = engineering[5];
    EXPECT_EQ(specialist.escalatesTo, lead.id);
    EXPECT_TRUE(specialist.mayDelegateTo.empty());
    EXPECT_EQ(specialist.acceptsWorkFrom,
              (std::vector<std::string>{"Coordination", "Engineering"}));
    EXPECT_EQ(specialist.acceptedInputs,
              (std::vector<AgentInputType>{AgentInputType::structuredTask,
                                           AgentInputType::threadTranscript,
                                           AgentInputType::codeChange, AgentInputType::document}));
    EXPECT_EQ(specialist.latencyPreference, AgentLatencyPreference::standard);
    EXPECT_EQ(specialist.modelPolicyClass, AgentModelPolicyClass::toolExecution);
    EXPECT_EQ(specialist.retentionClass, AgentRetentionClass::shortTerm);
    EXPECT_EQ(specialist.memoryWriteScope, AgentMemoryVisibility::ownAgent);
    EXPECT_EQ(specialist.outputContract.maximumWords, 400);
    EXPECT_EQ(lead.escalatesTo, registry().coordinator()->id);

    const auto supportLead = registry().identitiesInDepartment("Support")[0];
    EXPECT_EQ(supportLead.acceptedInputs.size(), 4u);  // threadTranscript not repeated
    for (const char* dep : {"Research", "Data", "Legal & Risk"})
        EXPECT_EQ(registry().identitiesInDepartment(dep)[1].latencyPreference,
                  AgentLatencyPreference::batch)
            << dep;
    for (const char* dep : {"Finance", "People", "Legal & Risk"})
        EXPECT_EQ(registry().identitiesInDepartment(dep)[0].retentionClass,
                  AgentRetentionClass::auditWindow)
            << dep;
    const auto coordinationReport = registry().identitiesInDepartment("Coordination")[1];
    EXPECT_EQ(coordinationReport.level, AgentLevel::specialist);
    EXPECT_EQ(coordinationReport.acceptsWorkFrom, std::vector<std::string>{"Coordination"});
    EXPECT_EQ(coordinationReport.retentionClass, AgentRetentionClass::auditWindow);
    EXPECT_EQ(AgentDepartmentProfile::forDepartment("engineering").sensitivityCeiling,
              AgentSensitivityClass::restricted);
    EXPECT_TRUE(
        AgentDepartmentProfile::forDepartment("engineering").requestableCapabilities.empty());
}

TEST(AgentIdentityCatalog, EscalationChainsStopAtCyclesAndUnknownTargets) {
    const auto engineering = registry().identitiesInDepartment("Engineering");
    const auto chain = registry().escalationChain(engineering[3]);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].id, engineering[0].id);
    EXPECT_TRUE(registry().escalationChain(*registry().coordinator()).empty());

    auto a = engineering[1], b = engineering[2];
    a.escalatesTo = b.id;
    b.escalatesTo = a.id;
    const AgentIdentityRegistry loop({a, b});
    ASSERT_EQ(loop.escalationChain(a).size(), 1u);
    EXPECT_EQ(loop.escalationChain(a)[0].id, b.id);
    a.escalatesTo = a.id;
    EXPECT_TRUE(AgentIdentityRegistry({a}).escalationChain(a).empty());
    a.escalatesTo = Uuid::random();
    EXPECT_TRUE(AgentIdentityRegistry({a}).escalationChain(a).empty());

    // Without a Coordination department there is nothing to derive.
    auto departments = AgentOrgCatalog::departments();
    departments.erase(departments.begin());
    EXPECT_TRUE(AgentIdentityCatalog::identities(departments, policy).empty());
}

TEST(AgentIdentityRegistry, EarlierIdentitiesKeepSharedIdsAndNames) {
    auto first = registry().identitiesInDepartment("Design")[1];
    auto second = registry().identitiesInDepartment("Design")[2];
    second.id = first.id;
    second.canonicalDisplayName = first.canonicalDisplayName;
    const AgentIdentityRegistry r({first, second});
    EXPECT_EQ(r.identity(first.id)->rosterName, first.rosterName);
    EXPECT_EQ(r.identity(std::string_view(first.canonicalDisplayName))->rosterName,
              first.rosterName);
    EXPECT_EQ(r.identitiesInDepartment("Design").size(), 2u);
    // The indexes themselves hold the first claimant; the department list keeps both.
    EXPECT_EQ(r.byID.size(), 1u);
    EXPECT_EQ(r.byID.at(first.id), first);
    EXPECT_EQ(r.byLoweredName.at(text::lowercased(first.canonicalDisplayName)), first);
    EXPECT_EQ(r.byDepartment.at("Design"), (std::vector<AgentIdentity>{first, second}));
}

TEST(AgentIdentityRegistry, IsAPlainValueOfItsIdentitiesAndIndexes) {
    static_assert(
        std::is_same_v<decltype(AgentIdentityRegistry::identities), std::vector<AgentIdentity>>);
    static_assert(
        std::is_same_v<decltype(AgentIdentityRegistry::byID)::mapped_type, AgentIdentity>);
    static_assert(
        std::is_same_v<decltype(AgentIdentityRegistry::byLoweredName)::key_type, std::string>);
    static_assert(
        std::is_same_v<decltype(AgentIdentityRegistry::byLoweredName)::mapped_type, AgentIdentity>);
    static_assert(std::is_same_v<decltype(AgentIdentityRegistry::byDepartment)::mapped_type,
                                 std::vector<AgentIdentity>>);

    const AgentIdentity coordinator = *registry().coordinator();
    const AgentIdentity designer = registry().identitiesInDepartment("Design")[1];
    // A copy made after the original is gone still answers from its own indexes.
    const AgentIdentityRegistry r = [&] {
        const AgentIdentityRegistry original({designer, coordinator});
        return AgentIdentityRegistry(original);
    }();
    EXPECT_EQ(r.identities, (std::vector<AgentIdentity>{designer, coordinator}));
    ASSERT_EQ(r.byID.size(), 3u);
    EXPECT_EQ(r.byID.at(coordinator.alternateIDs[0]), coordinator);
    EXPECT_EQ(r.byID.at(designer.id), designer);
    ASSERT_EQ(r.byLoweredName.size(), 3u);
    EXPECT_EQ(r.byLoweredName.at("velnor"), coordinator);
    EXPECT_EQ(r.byLoweredName.at("oskel"), coordinator);
    EXPECT_EQ(r.byLoweredName.at(text::lowercased(designer.rosterName)), designer);
    ASSERT_EQ(r.byDepartment.size(), 2u);
    EXPECT_EQ(r.byDepartment.at("Coordination"), std::vector<AgentIdentity>{coordinator});
    EXPECT_EQ(r.identity(std::string_view(" OSKEL\n")), &r.byLoweredName.at("oskel"));
    EXPECT_EQ(r.identity(coordinator.id)->rosterName, "Oskel");
    EXPECT_EQ(r.coordinator(), &r.identities[1]);
}

TEST(AgentIdentity, AddressableNamesDropARosterNameThatDiffersOnlyInCase) {
    AgentIdentity a =
        *AgentIdentityCatalog::registry(EnvironmentPolicy::unitTesting()).coordinator();
    a.rosterName = "Oskel";
    a.canonicalDisplayName = "oskel";
    EXPECT_EQ(a.addressableNames(), std::vector<std::string>{"oskel"});
    a.canonicalDisplayName = "Velnor";
    EXPECT_EQ(a.addressableNames(), (std::vector<std::string>{"Velnor", "Oskel"}));
}

}  // namespace
}  // namespace velnor
